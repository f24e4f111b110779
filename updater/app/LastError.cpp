#include "updater/app/LastError.h"

#include <cerrno>
#include <cstring>

QString GetLastErrorText() {
    const int code = errno;
    // glibc's strerror keeps unknown codes in a per-thread buffer, so it is safe on any thread.
    return QString::fromLocal8Bit(std::strerror(code));
}
