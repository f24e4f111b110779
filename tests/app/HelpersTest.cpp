/*
 * Tests of the updater's small platform helpers on Linux: module and argument paths, process
 * launching, errno text, creating parent directories, whole-file reading and UTF-8/UTF-16
 * conversion. Tests that change the working directory set it back within the test. The launched
 * report script writes under a temporary name and renames the file, so WaitFor only sees finished
 * output. Parameterised tables list the edge cases of directory creation and text conversion.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cstring>

#include "WaitFor.h"
#include "updater/app/FileBytes.h"
#include "updater/app/LastError.h"
#include "updater/app/ModulePaths.h"
#include "updater/app/PathDirectories.h"
#include "updater/app/Processes.h"
#include "updater/app/SelfReplacement.h"
#include "updater/app/TextConversion.h"

namespace {

// /proc/self/exe with symlinks resolved is the path the running test binary really has, which the
// module-path helpers must match.
QString SelfPath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(ModulePaths, DirectoryAndNameFormTheExecutablesPath) {
    const QString expected = SelfPath();
    // Without and with an application object.
    EXPECT_TRUE(GetModuleDir().endsWith('/'));
    EXPECT_EQ(GetModuleDir() + GetModuleName(), expected);
    // The expected name is the test binary's own, so this line depends on the build target being
    // called app_tests.
    EXPECT_EQ(GetModuleName(), QStringLiteral("app_tests"));

    // argv is null-terminated like a real main's. The third argument contains a blank to show it
    // stays a single argument.
    int argc = 3;
    char a0[] = "app_tests", a1[] = "-u", a2[] = "http://h/a b";
    char* argv[] = {a0, a1, a2, nullptr};
    QCoreApplication application(argc, argv);
    EXPECT_EQ(GetModuleDir() + GetModuleName(), expected);
    // ProgramArguments drops the program name. JoinArguments puts a blank after every argument,
    // the last one included, and adds no quoting.
    EXPECT_EQ(ProgramArguments(), (QStringList{"-u", "http://h/a b"}));
    EXPECT_EQ(JoinArguments(), QStringLiteral("-u http://h/a b "));
    // The name is fixed, with the .exe suffix, even on Linux.
    EXPECT_EQ(GetTempUpdaterName(), QStringLiteral("TempUpdater.exe"));
    // The program's own arguments, followed by -replace and this program's file name.
    EXPECT_EQ(HandOverArguments(), (QStringList{"-u", "http://h/a b", "-replace", "app_tests"}));
}

TEST(ModulePaths, CurrentDirFollowsTheProcess) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The temporary directory's path may pass through a symlink, so both sides are compared in
    // canonical form.
    EXPECT_EQ(GetCurrentDir(), QFileInfo(dir.path()).canonicalFilePath());
    QDir::setCurrent(before);
}

TEST(LaunchProcess, PassesArgumentsAsAListInTheCurrentDirectory) {
    QTemporaryDir dir;
    const QString script = dir.filePath("report.sh");
    // Writes its working directory and one argument per line.
    WriteFile(script,
              "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > out.tmp\n"
              "mv out.tmp out.txt\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    // The arguments carry shell metacharacters. The script's echoed lines and the missing pwned
    // file show that each reached the program as one argument, with no shell interpreting it.
    LaunchProcess(script, {"-u", "http://h/a b;touch pwned", "$(touch pwned)"});

    QDir::setCurrent(before);
    // LaunchProcess does not wait for the child, so the test polls. The script's mv makes out.txt
    // appear only once its contents are complete.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(dir.filePath("out.txt")); }));
    QFile out(dir.filePath("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()),
              QFileInfo(dir.path()).canonicalFilePath() +
                  "\n-u\nhttp://h/a b;touch pwned\n$(touch pwned)\n");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pwned")));
}

TEST(LaunchProcess, RelativeNameIsAFileOfTheCurrentDirectoryNotOfPath) {
    QTemporaryDir dir;
    // "true" exists in PATH; the one meant is the script in the current directory.
    const QString script = dir.filePath("true");
    WriteFile(script, "#!/bin/sh\ntouch ran.txt\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Called while the temporary directory is current: the relative name must resolve against it,
    // and running the PATH's true would leave no ran.txt behind.
    LaunchProcess("true", {});
    QDir::setCurrent(before);
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(dir.filePath("ran.txt")); }));
}

TEST(LaunchProcess, MissingFileIsIgnored) {
    // Only the return is checked; the result is discarded.
    LaunchProcess("/nonexistent/program", {"x"});  // returns normally
}

TEST(LastError, IsTheSystemTextOfErrno) {
    // errno is set by hand so the expected text is known. The helper's text must equal strerror's,
    // decoded from the local 8-bit encoding.
    errno = ENOENT;
    EXPECT_EQ(GetLastErrorText(), QString::fromLocal8Bit(std::strerror(ENOENT)));
}

struct DirectoryCase {
    const char* name;
    QString relativePath;    // joined to the temporary directory with '/'
    QStringList expectDirs;  // relative directories that must exist afterwards
};

class CreatePathDirectoriesTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(CreatePathDirectoriesTest, CreatesEveryLevel) {
    QTemporaryDir dir;
    const DirectoryCase& c = GetParam();
    // The path ends in a file name; only the levels before the last separator are to be created.
    EXPECT_TRUE(CreatePathDirectories(dir.path() + "/" + c.relativePath));
    for (const QString& expected : c.expectDirs) {
        EXPECT_TRUE(QFileInfo(dir.filePath(expected)).isDir()) << expected.toStdString();
    }
    // The file itself is never made.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

// Backslashes count as separators, and the empty components left by doubled or mixed separators
// are skipped. So each of the first three rows gives a, a/b and a/b/c.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreatePathDirectoriesTest,
    ::testing::Values(DirectoryCase{"ForwardSlashes", "a/b/c/file.txt", {"a", "a/b", "a/b/c"}},
                      DirectoryCase{"Backslashes", "a\\b\\c\\file.txt", {"a", "a/b", "a/b/c"}},
                      DirectoryCase{
                          "MixedAndDoubled", "a//b\\\\\\c/\\/file.txt", {"a", "a/b", "a/b/c"}},
                      DirectoryCase{"FileInExistingDirectory", "file.txt", {}}),
    [](const auto& info) { return info.param.name; });

TEST(CreatePathDirectories, ExistingDirectoriesAreKept) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("x/y"));
    WriteFile(dir.filePath("x/y/keep.txt"), "keep");
    EXPECT_TRUE(CreatePathDirectories(dir.filePath("x/y/z.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("x/y/keep.txt")));
    // A file right under / has only the root as its parent, and the root exists, so nothing is
    // made and the result is true.
    EXPECT_TRUE(CreatePathDirectories("/quorvix-file-in-the-root.txt")) << "the root exists";
}

TEST(CreatePathDirectories, FailsWhereALevelCannotBeMade) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("plain"), "a file in the way");
    // A level that already exists as a plain file cannot become a directory, so the call fails.
    EXPECT_FALSE(CreatePathDirectories(dir.filePath("plain/sub/f.txt")));
    // A name with no separator at all is refused.
    EXPECT_FALSE(CreatePathDirectories(QStringLiteral("no-separator.txt")));
}

TEST(ReadFileBytes, ReadsWholeFilesAroundTheChunkSize) {
    QTemporaryDir dir;
    // Zero, the sizes either side of 1024, and a size spanning several blocks of 1024.
    for (int size : {0, 1, 1023, 1024, 1025, 5000}) {
        QByteArray bytes(size, '\0');
        // The pattern differs from byte to byte (i=0 gives 3, i=1 gives 10), so a lost or
        // reordered chunk changes the result.
        for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        const QString path = dir.filePath(QString::number(size));
        WriteFile(path, bytes);
        EXPECT_EQ(ReadFileBytes(path), bytes) << size;
    }
    // Both failures give an empty array, not an error.
    EXPECT_TRUE(ReadFileBytes(dir.filePath("missing")).isEmpty());
    EXPECT_TRUE(ReadFileBytes(dir.path()).isEmpty());  // a directory cannot be opened
}

struct Utf8Case {
    const char* name;
    QString wide;
    QByteArray utf8;
};

class WideToUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(WideToUtf8Test, Converts) {
    // out starts non-empty, so passing shows the function replaces its contents rather than
    // appending.
    QByteArray out = "unchanged?";
    EXPECT_TRUE(WideToUtf8(GetParam().wide, out));
    EXPECT_EQ(out, GetParam().utf8);
}

// Conversion stops at the first NUL, and each unpaired surrogate becomes U+FFFD (EF BF BD), while
// a proper pair gives one four-byte sequence. Success is reported in every row.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideToUtf8Test,
    ::testing::Values(
        Utf8Case{"Empty", "", ""}, Utf8Case{"Ascii", "files/a b.txt", "files/a b.txt"},
        Utf8Case{"Letters", QString::fromUtf8("日本語é"),
                 "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xC3\xA9"},
        Utf8Case{"SurrogatePair", QString::fromUcs4(U"\U0001F600"), "\xF0\x9F\x98\x80"},
        Utf8Case{"StopsAtNul", QString("ab") + QChar(0) + "cd", "ab"},
        Utf8Case{"LoneHighSurrogate", QString("a") + QChar(0xD800) + "b",
                 "a\xEF\xBF\xBD"
                 "b"},
        Utf8Case{"LoneLowSurrogate", QString(QChar(0xDC00)), "\xEF\xBF\xBD"},
        Utf8Case{"HighSurrogateAtEnd", QString("z") + QChar(0xDBFF), "z\xEF\xBF\xBD"}),
    [](const auto& info) { return info.param.name; });

TEST(Utf8ToWide, StopsAtNulAndReplacesMalformedBytes) {
    QString out = "unchanged";
    // An empty input gives an empty string, replacing what out held.
    EXPECT_TRUE(Utf8ToWide(QByteArray(), out));
    EXPECT_EQ(out, QString());

    EXPECT_TRUE(Utf8ToWide(QByteArray("ab\0cd", 5), out));
    EXPECT_EQ(out, QStringLiteral("ab"));

    EXPECT_TRUE(Utf8ToWide("\xE6\x97\xA5\xF0\x9F\x98\x80", out));
    EXPECT_EQ(out, QString::fromUtf8("日") + QString::fromUcs4(U"\U0001F600"));

    EXPECT_TRUE(
        Utf8ToWide("a\xFF"
                   "b",
                   out));
    EXPECT_EQ(out, QString("a") + QChar(0xFFFD) + "b");

    EXPECT_TRUE(Utf8ToWide("\xEF\xBB\xBF{}", out));  // a byte-order mark is kept, not dropped
    EXPECT_EQ(out, QString(QChar(0xFEFF)) + "{}");

    // A three-byte lead with only one continuation byte left. Only the presence of U+FFFD is
    // checked, not how many replacements appear.
    EXPECT_TRUE(Utf8ToWide("x\xE6\x97", out));  // cut sequence at the end
    EXPECT_TRUE(out.startsWith('x'));
    EXPECT_TRUE(out.contains(QChar(0xFFFD)));
}

}  // namespace
