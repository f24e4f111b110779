#pragma once
// CRC-32 content hash (reflected polynomial 0xEDB88320, zlib/ZIP convention) and its hash text.
//
// All functions are safe to call from any thread; they keep their state on the stack.
// Crc32TableUpdate and FastCrc32 give identical values; FastCrc32 is the one to use for bulk
// data (libdeflate, many times faster), the table version is the plain reference.
//
//   uint32_t crc = FastCrc32(0, data, size);          // one CRC-32 over the bytes
//   crc = FastCrc32(crc, more, moreSize);              // continues it
//   QString text = FormatHashText(crc);                // "CBF43926"

#include <QString>

#include <cstddef>
#include <cstdint>

// One entry per byte value; filled by InitCrc32Table, read-only afterwards.
extern uint32_t Crc32Table[256];

// Fills Crc32Table. Idempotent and thread-safe (the table is built exactly once).
void InitCrc32Table();

// Byte-at-a-time CRC-32 through Crc32Table. Same convention as zlib's crc32(crc, buf, len):
// start with 0, pass the previous result to continue. Builds the table if needed.
uint32_t Crc32TableUpdate(uint32_t crc, const void* data, size_t size);

// Same values as Crc32TableUpdate, computed by libdeflate.
uint32_t FastCrc32(uint32_t crc, const void* data, size_t size);

// The hash text: the value as exactly eight upper-case hexadecimal digits ("%08X").
QString FormatHashText(uint32_t value);

// Hash text of the text's UTF-16LE code units (no terminator, no normalisation).
QString GetTextCrc32(const QString& text);

// Hash text of a file's whole content, read front to back in fixed blocks (never held whole in
// memory). Returns "" when the path cannot be opened for reading as a regular file (missing,
// a directory or other non-regular file, no permission); *opened (when given) tells whether it
// could be opened. A read error part way counts as the end of the file.
QString GetFileCrc32(const QString& path, bool* opened = nullptr);
