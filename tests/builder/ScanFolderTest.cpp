// The scan of a release directory: names, order, hashes, and the trees that go wrong.

#include "ReleaseTree.h"
#include "builder/core/ScanFolder.h"
#include "shared/Crc32.h"
#include "shared/JsonReader.h"
#include "shared/JsonWriter.h"

#include <QDirIterator>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

struct Scan {
    ScanResult result;
    std::vector<FileEntry> rows;
};

// Appends each batch to rows as it is handed over, so rows keep the order in which the batches
// arrived. The thread count is passed through unchanged, and nullptr goes in as the third
// argument.
Scan RunScan(const QString& root, int threads = 0) {
    Scan scan;
    scan.result = ScanFolder(
        root,
        [&](std::vector<FileEntry>&& batch) {
            scan.rows.insert(scan.rows.end(), batch.begin(), batch.end());
        },
        nullptr, threads);
    return scan;
}

// Keys the rows by name so comparisons ignore listing order. With a duplicate name, only the last
// row's hash survives, so comparing maps cannot show a name listed twice.
std::map<QString, QString> AsMap(const std::vector<FileEntry>& rows) {
    std::map<QString, QString> map;
    for (const FileEntry& row : rows) {
        map[row.name] = row.hash;
    }
    return map;
}

// The depth-first order, computed independently: each directory in the order the file system
// enumerates it, a subdirectory's files where the subdirectory is met.
void ExpectedOrder(const QString& root, const QString& prefix, QStringList& names) {
    // The Hidden and System flags bring in dot files, fifos and dangling links, the same kinds the
    // scan lists. NoDotAndDotDot keeps the recursion out of "." and "..".
    QDirIterator it(root + u'/' + prefix,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = prefix + it.fileName();
        // isDir() follows symbolic links, so a link to a directory would be entered here like a
        // plain directory.
        if (it.fileInfo().isDir()) {
            ExpectedOrder(root, name + u'/', names);
        } else {
            names.append(name);
        }
    }
}

// Keeps the rows' order, unlike AsMap, for the tests that check the listing sequence.
QStringList Names(const std::vector<FileEntry>& rows) {
    QStringList names;
    for (const FileEntry& row : rows) {
        names.append(row.name);
    }
    return names;
}

// a.txt holds the three bytes "abc" and bin/e.dat is empty, so one row carries a nonzero CRC32 and
// the other eight zeros. The expected text has each entry's keys sorted, hash before name, with no
// spaces.
TEST(ScanFolder, WritesTheTwoFileExampleByteForByte) {
    ReleaseTree tree;
    tree.File("a.txt", "abc");
    tree.File("bin/e.dat");
    const Scan scan = RunScan(tree.Root());
    ASSERT_EQ(scan.rows.size(), 2u);
    // The file system decides which of the two it enumerates first.
    const QByteArray expected =
        scan.rows[0].name == u"a.txt"
            ? R"({"files":[{"hash":"352441C2","name":"a.txt"},{"hash":"00000000","name":"bin/e.dat"}]})"
            : R"({"files":[{"hash":"00000000","name":"bin/e.dat"},{"hash":"352441C2","name":"a.txt"}]})";
    EXPECT_EQ(WriteFileList(scan.rows), expected);
}

// The root's own name contains the byte 0xFF, so it is made with std::filesystem and RawFile, and
// the scan is handed the raw byte path. RawFile with dir "." places abc.txt and empty inside that
// directory.
TEST(ScanFolder, Sha256OnlyWhenAskedFromARootThatIsNotUtf8) {
    ReleaseTree tree;
    const QByteArray root = QFile::encodeName(tree.Root()) + "/r\xFFx";
    ASSERT_TRUE(std::filesystem::create_directory(root.toStdString()));
    ASSERT_TRUE(tree.RawFile(".", "r\xFFx/abc.txt", "abc"));
    ASSERT_TRUE(tree.RawFile(".", "r\xFFx/empty", ""));
    ::mkfifo((root + "/pipe").constData(), 0644);
    // With Crc32Only every sha256 stays empty. With WithSha256 the two regular files get digests,
    // but the fifo still gets none, since it is not read.
    struct Case {
        DigestSet digests;
        std::map<QString, QString> sha256;
    };
    const std::vector<Case> cases = {
        {DigestSet::Crc32Only, {{"abc.txt", ""}, {"empty", ""}, {"pipe", ""}}},
        {DigestSet::WithSha256,
         {{"abc.txt", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
          {"empty", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
          {"pipe", ""}}},
    };
    for (const Case& c : cases) {
        std::vector<FileEntry> rows;
        const ScanResult result = ScanFolder(root, c.digests, [&](std::vector<FileEntry>&& batch) {
            rows.insert(rows.end(), batch.begin(), batch.end());
        });
        EXPECT_TRUE(result.rootIsDirectory);
        std::map<QString, QString> sha256;
        for (const FileEntry& row : rows) {
            sha256[row.name] = row.sha256;
        }
        EXPECT_EQ(sha256, c.sha256);
        // Both cases must give the same CRC32 column, so asking for SHA-256 adds a digest without
        // changing the CRC32 values; the fifo's hash is empty in both.
        EXPECT_EQ(AsMap(rows), (std::map<QString, QString>{
                                   {"abc.txt", "352441C2"}, {"empty", "00000000"}, {"pipe", ""}}));
    }
}

// An existing empty directory still counts as a directory, and its list is written with files set
// to null rather than an empty array. An empty path, a missing path and a regular file each report
// no directory and deliver no rows.
TEST(ScanFolder, EmptyDirectoryAndNoDirectoryListNothing) {
    ReleaseTree tree;
    tree.Directory("empty");
    tree.File("plain.txt", "x");
    const Scan empty = RunScan(tree.Path("empty"));
    EXPECT_TRUE(empty.result.rootIsDirectory);
    EXPECT_EQ(WriteFileList(empty.rows), QByteArray(R"({"files":null})"));
    for (const QString& root : {QString(), tree.Path("missing"), tree.Path("plain.txt")}) {
        const Scan none = RunScan(root);
        EXPECT_FALSE(none.result.rootIsDirectory) << root.toStdString();
        EXPECT_TRUE(none.rows.empty());
    }
}

// Files sit beside subdirectories at several depths, so an order that listed a directory's files
// before or after all of its subdirectories would differ from ExpectedOrder. The empty d7/empty
// adds no row.
TEST(ScanFolder, ListsDepthFirstWithSubdirectoriesWhereTheyAreMet) {
    ReleaseTree tree;
    for (const char* name : {"r1", "r2", "d1/f1", "d1/f2", "d1/d2/g1", "d1/d2/d3/h1", "d1/z",
                             "d4/k", "r3", "d5/d6/m", "d5/n"}) {
        tree.File(name, name);
    }
    tree.Directory("d7/empty");
    QStringList expected;
    ExpectedOrder(tree.Root(), QString(), expected);
    // The scan runs on three threads, yet its rows must match the order computed one directory at
    // a time.
    const Scan scan = RunScan(tree.Root(), 3);
    EXPECT_EQ(Names(scan.rows), expected);
    EXPECT_EQ(scan.result.files, 11);
}

TEST(ScanFolder, NamesAndHashesOfEveryKindOfEntry) {
    ReleaseTree tree;
    tree.File(".hidden", "h");
    tree.File(".config/settings.ini", "s");
    tree.File("empty.bin");
    tree.File("数据/文件.txt", "中文");
    tree.File("name with blanks & quotes\".txt", "q");
    tree.File("big.dat", QByteArray(600 * 1024 + 17, 'x'));  // several reading blocks
    // link-to-file points at the empty file, so it is listed under its own name with the target's
    // all-zero hash. The dangling link is still listed, with an empty hash.
    tree.Link("link-to-file", "empty.bin");
    tree.Link("dangling", "does-not-exist");
    tree.Fifo("pipe");
    // The reference for big.dat is one Crc32TableUpdate call over the whole buffer, starting from
    // 0, so reading it block by block must give the same value.
    const std::map<QString, QString> expected = {
        {".hidden", GetFileCrc32(tree.Path(".hidden"))},
        {".config/settings.ini", GetFileCrc32(tree.Path(".config/settings.ini"))},
        {"empty.bin", "00000000"},
        {"数据/文件.txt", GetFileCrc32(tree.Path("数据/文件.txt"))},
        {"name with blanks & quotes\".txt",
         GetFileCrc32(tree.Path("name with blanks & quotes\".txt"))},
        {"big.dat", FormatHashText(Crc32TableUpdate(0, QByteArray(600 * 1024 + 17, 'x').constData(),
                                                    600 * 1024 + 17))},
        {"link-to-file", "00000000"},
        {"dangling", ""},  // cannot be opened
        {"pipe", ""},      // never opened: reading it would block the scan
    };
    const Scan scan = RunScan(tree.Root());
    EXPECT_EQ(AsMap(scan.rows), expected);
    // Written as raw UTF-8, never as \u escapes; '/' unescaped.
    EXPECT_TRUE(WriteFileList(scan.rows).contains("\"name\":\"数据/文件.txt\""));
}

// The root is given with zero, one and two trailing slashes. Each time the single row must be
// exactly sub/f.ext, with no leading slash or leftover piece of the root.
TEST(ScanFolder, TrailingSlashesOnTheRootKeepNamesRelative) {
    ReleaseTree tree;
    tree.File("sub/f.ext", "f");
    for (const char* suffix : {"", "/", "//"}) {
        const Scan scan = RunScan(tree.Root() + suffix);
        ASSERT_EQ(scan.rows.size(), 1u);
        EXPECT_EQ(scan.rows[0].name, "sub/f.ext") << suffix;
    }
}

// "..", "." and "../.." lead back to the tree root or to a itself, while outside points at a
// second temporary tree. Each of the three cyclic links must be reported as DirectoryLinkCycle,
// while the outside link is entered, so its file appears as outside/shared.txt.
TEST(ScanFolder, LinkCyclesEndAtOnceAndLinksElsewhereAreEntered) {
    ReleaseTree tree;
    ReleaseTree outside;
    outside.File("shared.txt", "o");
    tree.File("a/file", "1");
    tree.Link("a/back-to-root", "..");
    tree.Link("a/self", ".");
    tree.Link("a/b/up", "../..");
    tree.File("a/b/file", "2");
    tree.Link("outside", outside.Root());
    const Scan scan = RunScan(tree.Root());
    std::map<QString, QString> names = AsMap(scan.rows);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(names.count("a/file") && names.count("a/b/file") &&
                names.count("outside/shared.txt"));
    std::set<QString> cycles;
    for (const ScanProblem& problem : scan.result.problems) {
        EXPECT_EQ(problem.kind, ScanProblem::Kind::DirectoryLinkCycle);
        cycles.insert(problem.name);
    }
    EXPECT_EQ(cycles, (std::set<QString>{"a/back-to-root", "a/self", "a/b/up"}));
}

// Each name with invalid bytes is left out of the rows. It is reported with each undecodable byte
// written as a backslash, x and two uppercase hex digits, while the readable part of its path,
// such as sub/, stays as it is.
TEST(ScanFolder, NamesThatAreNotUtf8AreLeftOutAndReported) {
    ReleaseTree tree;
    tree.File("good.txt", "g");
    ASSERT_TRUE(tree.RawFile("sub", "bad\xFF.bin", "b"));
    ASSERT_TRUE(tree.RawFile("sub", "\xED\xA0\x80surrogate", "s"));  // encoded surrogate
    ASSERT_TRUE(tree.RawFile(".", "dir\xC0\xAF", ""));               // overlong '/'
    const Scan scan = RunScan(tree.Root());
    EXPECT_EQ(Names(scan.rows), QStringList{"good.txt"});
    std::set<QString> reported;
    for (const ScanProblem& problem : scan.result.problems) {
        EXPECT_EQ(problem.kind, ScanProblem::Kind::UndecodableName);
        reported.insert(problem.name);
    }
    EXPECT_EQ(reported, (std::set<QString>{"sub/bad\\xFF.bin", "sub/\\xED\\xA0\\x80surrogate",
                                           "dir\\xC0\\xAF"}));
}

// File i goes to d(i % 7) and holds i * 97 copies of the byte i. For example, i = 10 gives
// d3/f10.bin with 970 bytes of value 10, and i = 0 is empty.
TEST(ScanFolder, ListReadBackGivesEveryFilesOwnHash) {
    ReleaseTree tree;
    for (int i = 0; i < 300; ++i) {
        tree.File(QStringLiteral("d%1/f%2.bin").arg(i % 7).arg(i), QByteArray(i * 97, char(i)));
    }
    const Scan scan = RunScan(tree.Root(), 4);
    const std::optional<JsonValue> document =
        ParseJsonText(QString::fromUtf8(WriteFileList(scan.rows)));
    ASSERT_TRUE(document);
    const std::optional<std::vector<FileEntry>> entries = ReadFileEntries(*document);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 300u);
    // Each entry read back from the written list is checked against a fresh CRC32 of the file it
    // names, so a hash paired with the wrong name under four threads would fail here.
    for (const FileEntry& entry : *entries) {
        EXPECT_EQ(entry.hash, GetFileCrc32(tree.Path(entry.name))) << entry.name.toStdString();
    }
    QStringList expected;
    ExpectedOrder(tree.Root(), QString(), expected);
    EXPECT_EQ(Names(scan.rows), expected);
}

}  // namespace
