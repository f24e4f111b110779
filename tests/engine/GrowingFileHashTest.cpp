// The hash taken while a file is written equals the hash of the finished file.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "shared/Crc32.h"
#include "updater/engine/GrowingFileHash.h"

TEST(GrowingFileHash, FollowsAWriterToTheEnd) {
    InitCrc32Table();
    QTemporaryDir dir;
    struct Case {
        int pieces;  // -1: the file never appears
        int pieceSize;
    } cases[] = {{-1, 0}, {0, 0}, {1, 10}, {40, 300000}, {3, 5}};
    GrowingFileHash hash;  // one follower for file after file
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString("f%1").arg(c.pieces));
        hash.Begin(path, true);
        if (c.pieces >= 0) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            for (int i = 0; i < c.pieces; ++i) {
                file.write(QByteArray(c.pieceSize, char('a' + i % 26)));
                if (i % 8 == 0) {
                    QThread::msleep(2);  // let the follower catch up mid-file
                }
            }
        }
        EXPECT_EQ(hash.Finish(), GetFileCrc32(path)) << c.pieces;
        QFile written(path);
        const QString sha256 =
            written.open(QIODevice::ReadOnly)
                ? QString::fromLatin1(
                      QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha256).toHex())
                : QString();
        EXPECT_EQ(hash.Sha256(), sha256) << c.pieces;
    }
}
