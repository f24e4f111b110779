/*
 * Checks the CRC-32 helpers against the table-driven routine: the table contents, the check value,
 * chaining of a running value, agreement of FastCrc32 with Crc32TableUpdate over many lengths and
 * start offsets, and the eight-digit upper-case text forms for strings and files. The helpers
 * below make repeatable pseudo-random data and write it to temporary files, which the file tests
 * then hash through GetFileCrc32. Every expected hash that is not a fixed literal is computed with
 * the table routine, so the table routine is the reference throughout.
 */
#include "shared/Crc32.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reference result for the other checks: the byte-by-byte table routine, started from a
// running value of zero.
uint32_t ReferenceCrc(const QByteArray& bytes) {
    return Crc32TableUpdate(0, bytes.constData(), size_t(bytes.size()));
}

// mt19937 is deterministic, so the same size and seed always give the same bytes; the "1025" file
// case relies on this when it calls RandomBytes(1025, 5) a second time to compute its expected
// hash.
QByteArray RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (auto& byte : bytes) {
        // Only the low 8 bits of each 32-bit draw are kept, one draw per byte.
        byte = char(generator() & 0xFF);
    }
    return bytes;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
// returning void. A failed open or short write is therefore reported, but the path is still
// returned and the caller carries on.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(content), content.size());
    return path;
}

TEST(Crc32Table, HoldsTheReflectedTable) {
    InitCrc32Table();
    InitCrc32Table();  // idempotent
    // Spot checks at the first, second, middle and last of the 256 entries.
    EXPECT_EQ(Crc32Table[0], 0u);
    EXPECT_EQ(Crc32Table[1], 0x77073096u);
    EXPECT_EQ(Crc32Table[128], 0xEDB88320u);
    EXPECT_EQ(Crc32Table[255], 0x2D02EF8Du);
}

TEST(Crc32, CheckValueAndChaining) {
    const QByteArray check("123456789");
    EXPECT_EQ(ReferenceCrc(check), 0xCBF43926u);
    // The length is passed explicitly: 9 is the size of "123456789".
    EXPECT_EQ(FastCrc32(0, check.constData(), 9), 0xCBF43926u);
    // Continuing from a previous value equals one CRC over everything.
    EXPECT_EQ(FastCrc32(Crc32TableUpdate(0, "1234", 4), "56789", 5), 0xCBF43926u);
    // The same split in the other order: the fast routine first, then the table routine continues
    // from its result.
    EXPECT_EQ(Crc32TableUpdate(FastCrc32(0, "12345", 5), "6789", 4), 0xCBF43926u);
    // A zero-length input must return the running value unchanged and must accept a null pointer.
    EXPECT_EQ(FastCrc32(0x1234u, nullptr, 0), 0x1234u);
}

TEST(Crc32, FastEqualsTableOnRandomDataOfManyLengthsAndAlignments) {
    // 70000 bytes covers the largest case, length 69000 at offset 15, and the random rounds below,
    // whose largest is offset 63 plus length 4999 = 5062.
    const QByteArray data = RandomBytes(70000, 7);
    const std::vector<size_t> lengths = {
        0,  1,   2,   3,   4,   7,   8,    15,   16,   17,   31,   32,   33,    63,    64,
        65, 127, 128, 255, 256, 511, 1023, 1024, 1025, 4095, 4096, 4097, 65535, 65536, 69000};
    // Sixteen consecutive start addresses combined with lengths at and around powers of two vary
    // both where the input begins and how much is left over at its end.
    for (size_t offset = 0; offset < 16; ++offset) {
        for (const size_t length : lengths) {
            const char* start = data.constData() + offset;
            // ASSERT stops at the first mismatch, and the streamed text names the failing offset
            // and length.
            ASSERT_EQ(FastCrc32(0, start, length), Crc32TableUpdate(0, start, length))
                << "offset " << offset << " length " << length;
        }
    }
    // Random split points and random seeds for the running value.
    std::mt19937 generator(11);
    for (int round = 0; round < 200; ++round) {
        const size_t offset = generator() % 64;
        const size_t length = generator() % 5000;
        // A random 32-bit running value, so agreement is checked for continuations as well as for
        // a fresh start at zero.
        const uint32_t seed = generator();
        const char* start = data.constData() + offset;
        ASSERT_EQ(FastCrc32(seed, start, length), Crc32TableUpdate(seed, start, length));
    }
}

// FormatHashText pads with leading zeros to eight digits: 0xABCDEF becomes "00ABCDEF", and 0
// becomes "00000000".
TEST(HashText, FormatsEightUpperCaseDigits) {
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {{0, "00000000"},
                 {0xABCDEFu, "00ABCDEF"},
                 {0xCBF43926u, "CBF43926"},
                 {0xFFFFFFFFu, "FFFFFFFF"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatHashText(c.value), QString::fromLatin1(c.text));
    }
}

TEST(HashText, OfTextIsOverUtf16LittleEndianCodeUnits) {
    // An empty string hashes no bytes, so its text is the zero CRC.
    EXPECT_EQ(GetTextCrc32(QString()), "00000000");
    EXPECT_EQ(GetTextCrc32(QStringLiteral("a")), "3D3F4819");
    // U+00E9 and U+1F600 (a surrogate pair), low byte first.
    const QString text = QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80");
    const unsigned char bytes[] = {0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
    // The expected value hashes the three UTF-16 code units, each written low byte first, with the
    // table routine, and formats it the same way.
    EXPECT_EQ(GetTextCrc32(text), FormatHashText(Crc32TableUpdate(0, bytes, sizeof bytes)));
    // Nothing is normalised: case and blanks count.
    EXPECT_NE(GetTextCrc32(QStringLiteral("A")), GetTextCrc32(QStringLiteral("a")));
    EXPECT_NE(GetTextCrc32(QStringLiteral("a ")), GetTextCrc32(QStringLiteral("a")));
}

TEST(HashText, OfFileIsOneCrcOverAllItsBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 2 × 262144 + 17 = 524305 bytes, so the file does not end on a 256 KiB boundary and leaves a
    // short tail.
    const QByteArray big = RandomBytes(2 * 256 * 1024 + 17, 3);  // several read blocks
    const struct {
        const char* name;
        QByteArray content;
        QString expected;
    } cases[] = {
        {"empty", QByteArray(), "00000000"},
        {"a", QByteArray("a"), "E8B7BE43"},
        {"check", QByteArray("123456789"), "CBF43926"},
        {"1025", RandomBytes(1025, 5), FormatHashText(ReferenceCrc(RandomBytes(1025, 5)))},
        {"big", big, FormatHashText(ReferenceCrc(big))},
    };
    for (const auto& c : cases) {
        const QString path = WriteFile(dir, QString::fromLatin1(c.name), c.content);
        // Starts false so that a passing test shows GetFileCrc32 set the flag to true.
        bool opened = false;
        EXPECT_EQ(GetFileCrc32(path, &opened), c.expected) << c.name;
        EXPECT_TRUE(opened) << c.name;
    }
}

// A missing file, a directory, a FIFO and an empty path: none is a readable regular file, and each
// must give an empty string with the flag cleared.
TEST(HashText, OfUnopenablePathIsEmpty) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString cases[] = {dir.filePath("missing"), dir.path(), fifo, QString()};
    for (const QString& path : cases) {
        // Starts true so that a passing test shows the flag was cleared.
        bool opened = true;
        EXPECT_EQ(GetFileCrc32(path, &opened), QString()) << path.toStdString();
        EXPECT_FALSE(opened) << path.toStdString();
    }
    // The flag pointer is optional; without it the result is still the empty string.
    EXPECT_EQ(GetFileCrc32(dir.filePath("missing")), QString());  // without the flag
}

TEST(HashText, OfFileWithoutReadPermissionIsEmpty) {
    // The effective user id 0 bypasses permission bits, so the unreadable file would be read and
    // the test is skipped.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = WriteFile(dir, "secret", QByteArray("a"));
    // Mode 0200 leaves only write permission for the owner, so opening for reading fails.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0200), 0);
    bool opened = true;
    EXPECT_EQ(GetFileCrc32(path, &opened), QString());
    EXPECT_FALSE(opened);
}

}  // namespace
