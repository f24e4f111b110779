#include "shared/Crc32.h"

#include <libdeflate.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <bit>
#include <mutex>
#include <vector>

uint32_t Crc32Table[256];

namespace {

// Large blocks keep the per-read overhead negligible; the value does not depend on the size.
constexpr qint64 kFileBlockSize = 256 * 1024;

std::once_flag tableOnce;

}  // namespace

void InitCrc32Table() {
    std::call_once(tableOnce, [] {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            Crc32Table[n] = c;
        }
    });
}

uint32_t Crc32TableUpdate(uint32_t crc, const void* data, size_t size) {
    InitCrc32Table();
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint32_t state = ~crc;
    for (size_t i = 0; i < size; ++i) {
        state = Crc32Table[(state ^ bytes[i]) & 0xFF] ^ (state >> 8);
    }
    return ~state;
}

uint32_t FastCrc32(uint32_t crc, const void* data, size_t size) {
    if (size == 0) {
        return crc;
    }
    return libdeflate_crc32(crc, data, size);
}

QString FormatHashText(uint32_t value) {
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString GetTextCrc32(const QString& text) {
    const size_t bytes = static_cast<size_t>(text.size()) * sizeof(char16_t);
    if constexpr (std::endian::native == std::endian::little) {
        return FormatHashText(FastCrc32(0, text.utf16(), bytes));
    } else {
        std::vector<char16_t> units(static_cast<size_t>(text.size()));
        qToLittleEndian<char16_t>(text.utf16(), units.size(), units.data());
        return FormatHashText(FastCrc32(0, units.data(), bytes));
    }
}

QString GetFileCrc32(const QString& path, bool* opened) {
    if (opened) {
        *opened = false;
    }
    // Only regular files: opening a FIFO would block, a device could be endless.
    const QFileInfo info(path);
    if (!info.isFile()) {
        return QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return QString();
    }
    if (opened) {
        *opened = true;
    }
    // One block per thread: scans hash thousands of files, and a fresh 256 KiB buffer per file
    // costs a map and unmap each time.
    thread_local std::vector<char> block(kFileBlockSize);
    uint32_t crc = 0;
    for (;;) {
        const qint64 got = file.read(block.data(), kFileBlockSize);
        if (got <= 0) {
            break;  // end of file, or a read error: the value covers what was read
        }
        crc = FastCrc32(crc, block.data(), static_cast<size_t>(got));
    }
    return FormatHashText(crc);
}
