#pragma once

#include <QString>
#include <QStringList>

// The hash text (GetFileCrc32) of every path, in the order given; "" for a file that cannot be
// read. Files are read on up to two threads at once; the result keeps the given order.
// Blocks the calling thread until every file is hashed.
QStringList HashLocalFiles(const QStringList& paths);
