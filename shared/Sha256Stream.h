#pragma once
// The SHA-256 of bytes that arrive in pieces, as 64 lower-case hex digits (the form file lists
// carry). Backed by OpenSSL, which uses the CPU's SHA instructions: several times faster than
// Qt's own implementation.
//
//   Sha256Stream sha;
//   sha.Add(block, size);            // as often as needed
//   QString hex = sha.HexResult();   // "" when no context could be made
//
// One object per stream, used on one thread at a time. Not copyable.

#include <QString>
#include <cstddef>
#include <memory>

class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    // False when OpenSSL could not make a context (no memory); Add then does nothing.
    bool IsValid() const;
    void Add(const void* data, size_t size);
    // Ends the stream; call once.
    QString HexResult();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};
