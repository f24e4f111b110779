// The pure rules of a download: address, local path, temporary name, staying inside.
#include <gtest/gtest.h>

#include "updater/engine/DownloadPlan.h"

TEST(DownloadPlan, AddressEscapesTheNameAndCollapsesEveryDoubleSlashOnce) {
    struct Case {
        const char* mirror;
        const char* name;
        const char* address;
    } cases[] = {
        {"http://h/r", "a.txt", "http:/h/r/a.txt"},
        {"http://h/r/", "bin/a.dll", "http:/h/r/bin/a.dll"},
        {"https://h/r", "/lead.txt", "https:/h/r/lead.txt"},
        {"http://h/r", "x///y", "http:/h/r/x//y"},  // one pass: "///" leaves "//"
        {"", "a b#c%d.txt", "/a%20b%23c%25d.txt"},
        {"http://h/r", "%20", "http:/h/r/%2520"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DownloadAddress(QString::fromUtf8(c.mirror), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.address))
            << c.mirror << " + " << c.name;
    }
}

// Both kinds of slash split the name, and "." and ".." are resolved on the text. LocalPath by
// itself lets a name leave /app: "../outside.txt" gives "/outside.txt".
TEST(DownloadPlan, LocalPathSeparatesOnBothSlashesAndCleansUp) {
    struct Case {
        const char* name;
        const char* local;
    } cases[] = {
        {"bin/lang//en.dat", "/app/bin/lang/en.dat"},
        {"bin\\a.dll", "/app/bin/a.dll"},
        {"/bin/a.dll", "/app/bin/a.dll"},
        {"./x/../y.txt", "/app/y.txt"},
        {"../outside.txt", "/outside.txt"},
        {"ü ñ/é.txt", "/app/ü ñ/é.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocalPath("/app", QString::fromUtf8(c.name)), QString::fromUtf8(c.local))
            << c.name;
    }
}

TEST(DownloadPlan, TempNameIsMd5OfUtf16Path) {
    // MD5 of "a" as UTF-16LE (61 00).
    EXPECT_EQ(TempFileName("a"), "4144e195f46de78a3623da7364d04f11.dat");
    // Same target, different joined paths: different temporary files.
    EXPECT_NE(TempFileName(JoinedPath("/app", "bin/a.dll")),
              TempFileName(JoinedPath("/app", "bin\\a.dll")));
    // The 32 hex digits of an MD5 plus the four characters of ".dat" give 36.
    EXPECT_EQ(TempFileName("/app/x").size(), 36);
}

// Judged on the text alone. The folder itself is not inside it, with or without a trailing slash,
// and /apple shares a prefix but not a path part. A name that merely starts with two dots, such as
// ..hidden, is an ordinary child.
TEST(DownloadPlan, InsideDirectoryIsLexical) {
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"/app/a.txt", true},    {"/app/sub/../a.txt", true}, {"/app", false},
        {"/app/", false},        {"/app/../a.txt", false},    {"/apple/a.txt", false},
        {"/outside.txt", false}, {"/app/..hidden", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInsideDirectory(c.path, "/app"), c.inside) << c.path;
    }
}
