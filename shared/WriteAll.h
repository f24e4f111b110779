#pragma once
// Writes all of `bytes` to an open file descriptor, going on after short writes and
// interruptions by signals. False at the first write that fails (disk full, file size limit,
// I/O error); errno then tells why. Callable from any thread.

#include <QByteArray>

bool WriteAll(int fd, const QByteArray& bytes);
