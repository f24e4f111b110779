// The command line as a release pipeline runs it: a real process, its exit code, its output.

#include "ReleaseTree.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

struct Outcome {
    // -1 stays when the process timed out or did not exit normally, so such a run fails any
    // exit-code expectation.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the checker with no display at all: the command line must not need one.
Outcome RunChecker(const QStringList& arguments, const QString& workingDirectory = QString(),
                   const QStringList& prefix = {}) {
    QProcess process;
    // The environment is copied from the test's own and changed only in the display variables, so
    // the checker sees the same paths and locale.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // With the xcb platform and no DISPLAY, any attempt to create a window makes the process
    // abort, and the test then sees an abnormal exit instead of a window that waits forever.
    environment.insert("QT_QPA_PLATFORM", "xcb");  // would abort if a window were attempted
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    // Without a prefix the checker is started directly with the arguments as given.
    if (prefix.isEmpty()) {
        process.start(QUORVIX_CHECKER_PATH, arguments);
    } else {
        // With a prefix, its first element is the program and the checker path becomes one of its
        // arguments; for kBytesThroughShell the path lands in $0 of the sh -c script, which
        // decodes the remaining arguments with printf '%b', drops the originals with shift and
        // then execs $0 with the decoded ones.
        process.start(prefix.first(),
                      prefix.mid(1) + QStringList{QUORVIX_CHECKER_PATH} + arguments);
    }
    Outcome outcome;
    // The process is waited on for at most 60 seconds; a hung or crashed checker is killed, and
    // the Outcome returned keeps exit code -1 with empty output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return outcome;
    }
    // Both streams are read only after the process has ended, so all of its output is included.
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

// A file that cannot be opened reads as "<missing>", which no expected document equals.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A file by its raw name (Qt cannot open one that is not UTF-8).
QByteArray ReadRaw(const QByteArray& path) {
    // The path is handed to open(2) as raw bytes, and the descriptor is then wrapped in a QFile
    // that closes it when the QFile goes away.
    const int fd = ::open(path.constData(), O_RDONLY);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return "<missing>";
    }
    return file.readAll();
}

// The names are collected as raw bytes through std::filesystem, so entries that are not UTF-8
// compare exactly against byte strings.
std::set<std::string> EntriesOf(const QString& directory) {
    std::set<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(QFile::encodeName(directory).toStdString())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Runs the checker through the shell, which turns "\0377" in an argument into the byte 0xFF:
// QProcess itself passes arguments as UTF-8 and cannot hand over other bytes.
const QStringList kBytesThroughShell = {
    "/bin/sh", "-c",
    R"sh(n=$#; for a in "$@"; do set -- "$@" "$(printf '%b' "$a")"; done; shift $n; exec "$0" "$@")sh"};

// setpriv sets the real and effective user and group ids to 65534 and drops the supplementary
// groups before running the checker, so file permissions apply to it as to an unprivileged user.
const QStringList kAsNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                               "--clear-groups"};

// Owner may read, write and search; others may read and search but not write; the group gets
// nothing.
constexpr auto kEveryoneMayEnter = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                   QFileDevice::ExeOther;

// The expected scan of the fixture, a.txt holding "abc" and an empty bin/e.dat, with a.txt listed
// first and each entry's "hash" member written before "name".
constexpr char kExample[] =
    R"({"files":[{"hash":"352441C2","name":"a.txt"},{"hash":"00000000","name":"bin/e.dat"}]})";

// Each test gets a fresh fixture tree, a separate work tree for baselines and outputs, and the
// enumeration order found by a probe scan.
class CommandLine : public ::testing::Test {
protected:
    // The probe runs before every test because scan lists files in the order the file system
    // returns them, and the byte-exact expectations depend on that order.
    void SetUp() override {
        release.File("a.txt", "abc");
        release.File("bin/e.dat");
        // Fix the order for byte-exact checks: the file system may enumerate either first.
        const Outcome probe = RunChecker({"scan", release.Root(), "-o", "-"});
        ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
        // The assertion above guarantees a successful scan, so both names are present and neither
        // indexOf returns -1.
        aFirst = probe.out.indexOf("a.txt") < probe.out.indexOf("bin/e.dat");
    }
    // Gives the same two entries as kExample in the order the probe found them.
    QByteArray ExampleList() const {
        return aFirst ? QByteArray(kExample)
                      : QByteArray(R"({"files":[{"hash":"00000000","name":"bin/e.dat"},)"
                                   R"({"hash":"352441C2","name":"a.txt"}]})");
    }
    ReleaseTree release;
    ReleaseTree work;  // baselines and outputs
    bool aFirst = true;
};

TEST_F(CommandLine, ScanWritesTheListToStandardOutputAndToFiles) {
    // A trailing slash on the root must not change the listed names.
    const Outcome out = RunChecker({"scan", release.Root() + "/", "-o", "-"});
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.out, ExampleList());
    EXPECT_TRUE(out.err.isEmpty()) << out.err.toStdString();

    struct Case {
        QString chosen;
        QString written;
    };
    // A ".json" suffix is appended unless the name already ends in one, and that test ignores
    // letter case, so "list.JSON" is kept as it is.
    for (const Case& c : {Case{"list", "list.json"}, Case{"list.txt", "list.txt.json"},
                          Case{"list.JSON", "list.JSON"}}) {
        // The existing file is 1000 bytes long, far longer than the list, so leftover bytes would
        // show if the file were overwritten without being truncated.
        work.File(c.written, QByteArray(1000, 'x'));  // an older, longer file is replaced
        const Outcome file = RunChecker({"scan", release.Root(), "-o", work.Path(c.chosen)});
        EXPECT_EQ(file.exitCode, 0) << file.err.toStdString();
        EXPECT_TRUE(file.out.isEmpty());
        EXPECT_EQ(ReadAll(work.Path(c.written)), ExampleList()) << c.chosen.toStdString();
    }
    // Relative paths work from the current directory, options in any order.
    const Outcome relative = RunChecker({"-o", "rel", "scan", "."}, release.Root());
    EXPECT_EQ(relative.exitCode, 0) << relative.err.toStdString();
    const QByteArray relativeList = ReadAll(release.Path("rel.json"));
    // Only the start of the list is checked here.
    EXPECT_TRUE(relativeList.startsWith(R"({"files":[)")) << relativeList.toStdString();
}

TEST_F(CommandLine, CompareWritesNewAndChangedFilesSortedByName) {
    work.File("base.json", ExampleList());
    const Outcome same =
        RunChecker({"compare", release.Root(), "--baseline", work.Path("base.json"), "-o", "-"});
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_EQ(same.out, QByteArray(R"({"files":null})"));

    // a.txt now has different content and New.txt is new; bin/e.dat is unchanged and left out, and
    // "New.txt" sorts before "a.txt" because upper case comes first.
    release.File("a.txt", "abcd");
    release.File("New.txt", "n");
    const Outcome changed =
        RunChecker({"compare", release.Root(), "--baseline=" + work.Path("base.json"), "--output",
                    work.Path("diff")});
    EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_EQ(ReadAll(work.Path("diff.json")),
              QByteArray(R"({"files":[{"hash":"7808A3D2","name":"New.txt"},)"
                         R"({"hash":"ED82CD11","name":"a.txt"}]})"));
}

// Usage errors exit with 2 and runtime failures with 1; every case must print its message on
// standard error and write nothing to standard output.
TEST_F(CommandLine, FailuresExitNonZeroWithAMessageAndWriteNothing) {
    work.File("bom.json", "\xEF\xBB\xBF{}");
    work.File("null.json", "null");
    work.File("array.json", "[1]");
    work.File("latin1.json", "{\"files\":[{\"name\":\"caf\xE9\"}]}");
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    const QString root = release.Root();
    const QString out = work.Path("out");
    work.Directory("sub");
    const std::vector<Case> cases = {
        {{"scan", root}, 2, "-o FILE is required"},
        {{"scan", root, "-o"}, 2, "-o needs a value"},
        {{"scan", root, root, "-o", out}, 2, "exactly one directory"},
        {{"scan", root, "-o", out, "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"deploy", root, "-o", out}, 2, "unknown command deploy"},
        {{"compare", root, "-o", out}, 2, "compare needs --baseline"},
        {{"scan", root, "--baseline", out, "-o", out}, 2, "--baseline belongs to compare"},
        {{"scan", work.Path("missing"), "-o", out}, 1, "is not a directory"},
        {{"scan", root, "-o", work.Path("no/such/dir/list")}, 1, "cannot write"},
        {{"scan", root, "-o", work.Path("sub") + "/"}, 1, "it is a directory"},
        {{"scan", root, "-o", work.Path("sub")}, 1, "it is a directory"},
        {{"scan", root, "-o", work.Path("fresh") + "/"}, 1, "it is a directory"},
        {{"compare", root, "--baseline", work.Path("none.json"), "-o", out},
         1,
         "cannot read the baseline"},
        {{"compare", root, "--baseline", work.Path("bom.json"), "-o", out},
         1,
         "is not a file list"},
        {{"compare", root, "--baseline", work.Path("null.json"), "-o", out},
         1,
         "is not a file list"},
        {{"compare", root, "--baseline", work.Path("array.json"), "-o", out},
         1,
         "is not a file list"},
        {{"compare", root, "--baseline", work.Path("latin1.json"), "-o", out}, 1, "not UTF-8"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunChecker(c.arguments);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << label;
        EXPECT_TRUE(outcome.err.contains(c.message)) << label << ": " << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty()) << label;
    }
    // None of the failing runs may create an output file, neither out.json, nor a list inside or
    // beside sub, nor the directory fresh.
    EXPECT_FALSE(QFile::exists(out + ".json"));
    EXPECT_FALSE(QFile::exists(work.Path("sub/.json")));
    EXPECT_FALSE(QFile::exists(work.Path("sub.json")));
    EXPECT_FALSE(QFile::exists(work.Path("fresh")));

    // --help succeeds and prints the usage on standard output.
    const Outcome help = RunChecker({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("scan DIR [--sha256] -o FILE"));
}

// Each row must end by itself with the given exit code; empty expected output means the stream has
// to stay empty.
TEST_F(CommandLine, OnlyABareStartOpensTheDialog) {
    // Without a display a window would abort the process; every row must end by itself.
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray out;  // contained in standard output ("" : it stays empty)
        QByteArray err;  // contained in standard error ("" : it stays empty)
    };
    // The version line is the program name, a space, the build's version and a newline, matched
    // exactly at the end of the test.
    const QByteArray version = QByteArray("QuorvixUpdaterChecker ") + QUORVIX_VERSION + "\n";
    const std::vector<Case> cases = {
        {{"--version"}, 0, version, ""},
        {{"--help"}, 0, "Usage:", ""},
        {{"-h"}, 0, "Usage:", ""},
        {{"-v"}, 2, "", "unknown option -v\nUsage:"},
        {{"--scan"}, 2, "", "unknown option --scan"},
        {{"--version", "now"}, 2, "", "unknown option --version"},
        {{"-platform", "offscreen"}, 2, "", "unknown option -platform"},
        {{"dialog"}, 2, "", "unknown command dialog"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunChecker(c.arguments);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << label;
        if (c.out.isEmpty()) {
            EXPECT_TRUE(outcome.out.isEmpty()) << label;
        } else {
            EXPECT_TRUE(outcome.out.contains(c.out)) << label << ": " << outcome.out.toStdString();
        }
        if (c.err.isEmpty()) {
            EXPECT_TRUE(outcome.err.isEmpty()) << label << ": " << outcome.err.toStdString();
        } else {
            EXPECT_TRUE(outcome.err.contains(c.err)) << label << ": " << outcome.err.toStdString();
        }
    }
    // The whole --version output is compared, so nothing may follow the version line.
    EXPECT_EQ(RunChecker({"--version"}).out, version);

    // The usage names every command and option.
    const QByteArray usage = RunChecker({"--help"}).out;
    // Each fragment must appear in the --help text, including the exit-code explanation.
    for (const char* part :
         {"scan DIR [--sha256] -o FILE", "compare DIR --baseline BASE [--sha256] -o FILE",
          "publish RELEASE_DIR --version V --base-url URL --main PATH",
          "[--title T] [--help-url URL] [--sha256] -o SITE_DIR",
          "verify MANIFEST_URL [--key QuorvixUpdater.pub]", "--version", "--output FILE",
          "Exit codes: 0 written, 1 failed"}) {
        EXPECT_TRUE(usage.contains(part)) << part;
    }
}

// Paths go through the shell prefix: each "\\0377" in a QString argument reaches the checker as
// the single byte 0xFF.
TEST_F(CommandLine, PathsThatAreNotUtf8AreUsedAsGiven) {
    const QByteArray workBytes = QFile::encodeName(work.Root());
    // The directory is created with mkdir(2) because its name is not valid UTF-8.
    ASSERT_EQ(::mkdir((workBytes + "/r\xFFx").constData(), 0755), 0);
    ASSERT_TRUE(work.RawFile(".", "r\xFFx/a.txt", "abc"));
    const QByteArray list = R"({"files":[{"hash":"352441C2","name":"a.txt"}]})";

    const Outcome scan = RunChecker({"scan", work.Path("r\\0377x"), "-o", work.Path("l\\0377st")},
                                    QString(), kBytesThroughShell);
    EXPECT_EQ(scan.exitCode, 0) << scan.err.toStdString();
    // The output keeps the raw byte in its name and gets ".json" appended.
    EXPECT_EQ(ReadRaw(workBytes + "/l\xFFst.json"), list);
    // The work root holds exactly the scanned directory and the list, so no second copy under a
    // differently encoded name was made.
    EXPECT_EQ(EntriesOf(work.Root()), (std::set<std::string>{"r\xFFx", "l\xFFst.json"}));

    // The list just written serves as the baseline, so nothing differs and the result is
    // "files":null.
    const Outcome compare = RunChecker(
        {"compare", work.Path("r\\0377x"), "--baseline", work.Path("l\\0377st.json"), "-o", "-"},
        QString(), kBytesThroughShell);
    EXPECT_EQ(compare.exitCode, 0) << compare.err.toStdString();
    EXPECT_EQ(compare.out, QByteArray(R"({"files":null})"));

    const Outcome missing =
        RunChecker({"scan", work.Path("n\\0377ne"), "-o", "-"}, QString(), kBytesThroughShell);
    EXPECT_EQ(missing.exitCode, 1);
    // Standard error shows the byte that is not UTF-8 as the text \xFF.
    EXPECT_TRUE(missing.err.contains("n\\xFFne is not a directory")) << missing.err.toStdString();
}

TEST_F(CommandLine, Sha256ListMatchesSha256sumByteForByte) {
    // A dangling link cannot be read, so it is listed with an empty hash and an empty sha256, with
    // a warning, and the scan still succeeds.
    release.Link("dangling", "nowhere");
    const Outcome plain = RunChecker({"scan", release.Root(), "-o", "-"});
    const Outcome withSha = RunChecker({"scan", release.Root(), "--sha256", "-o", "-"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    ASSERT_EQ(withSha.exitCode, 0) << withSha.err.toStdString();
    EXPECT_TRUE(withSha.err.contains("cannot read dangling")) << withSha.err.toStdString();

    QProcess sha256sum;
    sha256sum.setWorkingDirectory(release.Root());
    // sha256sum runs in the release root on the two readable files, so its output names them by
    // their relative paths.
    sha256sum.start("sha256sum", {"a.txt", "bin/e.dat"});
    ASSERT_TRUE(sha256sum.waitForFinished(60000));
    // The dangling entry's expected sha256 is empty.
    std::map<QString, QString> sums{{"dangling", ""}};
    for (const QByteArray& line : sha256sum.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            // Each sha256sum line holds 64 hex digits, two separator characters and then the name,
            // hence the name starts at offset 66.
            sums[QString::fromUtf8(line.mid(66))] = QString::fromLatin1(line.left(64));
        }
    }
    // Two sums plus the dangling entry; a missing line from sha256sum would fail here.
    ASSERT_EQ(sums.size(), 3u);
    // The list without the option, each entry with its sha256 after "name".
    QString expected = QString::fromUtf8(plain.out);
    // The hash may be empty, as for the dangling link.
    const QRegularExpression entry(R"re(\{"hash":"([0-9A-F]*)","name":"([^"]*)"\})re");
    QString built;
    qsizetype from = 0;
    for (auto it = entry.globalMatch(expected); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The text between matches is copied unchanged, so brackets and commas stay as the plain
        // list has them.
        built += expected.mid(from, match.capturedStart() - from);
        built += QStringLiteral(R"({"hash":"%1","name":"%2","sha256":"%3"})")
                     .arg(match.captured(1), match.captured(2), sums.at(match.captured(2)));
        from = match.capturedEnd();
    }
    built += expected.mid(from);
    EXPECT_EQ(withSha.out, built.toUtf8());
    EXPECT_TRUE(withSha.out.contains(R"({"hash":"","name":"dangling","sha256":""})"));

    // compare decides by the CRC-32 hash text: a baseline without sha256 still matches.
    work.File("base.json", plain.out);
    const Outcome same = RunChecker(
        {"compare", release.Root(), "--baseline", work.Path("base.json"), "--sha256", "-o", "-"});
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_EQ(same.out, QByteArray(R"({"files":null})"));
    release.File("a.txt", "abcd");
    const Outcome changed = RunChecker(
        {"compare", release.Root(), "--baseline", work.Path("base.json"), "--sha256", "-o", "-"});
    EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    // Only a.txt changed; its entry carries the sha256 of its new content.
    EXPECT_EQ(
        changed.out,
        QByteArray(R"({"files":[{"hash":"ED82CD11","name":"a.txt","sha256":)"
                   R"("88d4266fd4e6338d13b845fcf289579d209c897823b9217da3e161936f031589"}]})"));
}

// Needs root to set up files owned by root and setpriv to run the checker as an unprivileged user;
// otherwise the test is skipped.
TEST_F(CommandLine, AListInADirectoryNobodyMayWriteIsOverwrittenInPlace) {
    if (::geteuid() != 0 || !QFile::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "needs root to switch to an unprivileged user";
    }
    QFile::setPermissions(release.Root(), kEveryoneMayEnter);
    QFile::setPermissions(work.Root(), kEveryoneMayEnter);
    // Created by root and left without write permission for others, so the unprivileged user
    // cannot create files in it.
    work.Directory("locked");  // root's, so the unprivileged user may not add files to it
    QFile::setPermissions(work.Path("locked"), kEveryoneMayEnter);
    work.File("locked/list.json", QByteArray(1000, 'x'));
    work.File("locked/other.json", "former");
    const auto everyoneWrites = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ReadOther | QFileDevice::WriteOther;
    // list.json is writable by others, other.json only readable by them.
    QFile::setPermissions(work.Path("locked/list.json"), everyoneWrites);
    QFile::setPermissions(work.Path("locked/other.json"), QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ReadOther);
    // The inode and mode are recorded to show afterwards that the same file was written.
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(work.Path("locked/list.json")).constData(), &before), 0);

    const Outcome writable = RunChecker(
        {"scan", release.Root(), "-o", work.Path("locked/list.json")}, QString(), kAsNobody);
    // A failure that mentions setpriv means the user switch itself failed, not the checker.
    if (writable.exitCode != 0 && writable.err.contains("setpriv")) {
        GTEST_SKIP() << "cannot run as an unprivileged user here: " << writable.err.toStdString();
    }
    EXPECT_EQ(writable.exitCode, 0) << writable.err.toStdString();
    EXPECT_EQ(ReadAll(work.Path("locked/list.json")), ExampleList());
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(work.Path("locked/list.json")).constData(), &after), 0);
    // A new file moved into place would need write permission on the directory, which the user
    // lacks, and would get a new inode.
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, written in place
    EXPECT_EQ(after.st_mode, before.st_mode);

    // A list the user may not write either stays as it was.
    const Outcome readOnly = RunChecker(
        {"scan", release.Root(), "-o", work.Path("locked/other.json")}, QString(), kAsNobody);
    // For other.json the checker fails with exit 1 and leaves the content as it was.
    EXPECT_EQ(readOnly.exitCode, 1);
    EXPECT_TRUE(readOnly.err.contains("cannot write")) << readOnly.err.toStdString();
    EXPECT_EQ(ReadAll(work.Path("locked/other.json")), QByteArray("former"));
    // The directory still holds only the two lists.
    EXPECT_EQ(EntriesOf(work.Path("locked")),
              (std::set<std::string>{"list.json", "other.json"}));  // no temporary file left
}

// A name that is not UTF-8 cannot be written into the list, so the scan fails with exit 1 and the
// escaped name instead of producing a file.
TEST_F(CommandLine, NamesThatAreNotUtf8FailTheScanInsteadOfBeingWrittenAsGarbage) {
    ASSERT_TRUE(release.RawFile("bin", "caf\xE9.dll", "x"));
    const Outcome outcome = RunChecker({"scan", release.Root(), "-o", work.Path("list")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("not valid UTF-8: bin/caf\\xE9.dll"))
        << outcome.err.toStdString();
    // No list may be left behind after the failure.
    EXPECT_FALSE(QFile::exists(work.Path("list.json")));
}

TEST_F(CommandLine, UnreadableFilesAreListedWithAnEmptyHashAndAWarning) {
    release.Link("dangling", "nowhere");
    const Outcome dangling = RunChecker({"scan", release.Root(), "-o", "-"});
    // An unreadable file alone does not fail the scan.
    EXPECT_EQ(dangling.exitCode, 0);
    EXPECT_TRUE(dangling.out.contains(R"({"hash":"","name":"dangling"})"));
    EXPECT_TRUE(dangling.err.contains("cannot read dangling"));

    // A file without read permission, for a user the permission applies to.
    if (::geteuid() != 0 || !QFile::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "needs root to switch to an unprivileged user";
    }
    QFile::remove(release.Path("dangling"));
    release.File("secret.key", "k");
    // secret.key keeps only owner write, so user 65534 cannot read it.
    QFile::setPermissions(release.Path("secret.key"), QFileDevice::WriteOwner);
    // Others may list and enter the release root, so the scan can reach both files.
    QFile::setPermissions(release.Root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
    const Outcome locked =
        RunChecker({"scan", release.Root(), "-o", "-"}, QString(),
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    // No output at all with a failing exit code means the checker did not run as that user.
    if (locked.exitCode != 0 && locked.out.isEmpty()) {
        GTEST_SKIP() << "the checker cannot run as an unprivileged user here: "
                     << locked.err.toStdString();
    }
    EXPECT_TRUE(locked.out.contains(R"({"hash":"","name":"secret.key"})"))
        << locked.out.toStdString();
    EXPECT_TRUE(locked.out.contains(R"({"hash":"352441C2","name":"a.txt"})"));
}

// Needs root and setpriv, as the unprivileged user is the one denied search permission on vault.
TEST_F(CommandLine, ADirectoryThatCannotBeSearchedIsNotListedAsAFile) {
    // Readable but not searchable: its entries can be named, not examined or entered.
    if (::geteuid() != 0 || !QFile::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "needs root to switch to an unprivileged user";
    }
    release.File("vault/f", "b");
    release.File("vault/sub/inner", "c");
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(release.Root(), everyone);
    // vault loses search permission for others only, so its names can be listed but not examined
    // or entered.
    QFile::setPermissions(release.Path("vault"), everyone & ~QFileDevice::ExeOther);
    const Outcome outcome =
        RunChecker({"scan", release.Root(), "-o", "-"}, QString(),
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    // Search permission is restored straight after the run, before any assertion can return early.
    QFile::setPermissions(release.Path("vault"), everyone);
    // Exit code 1 with empty output is the expected result, so only another code with empty output
    // means the user switch failed.
    if (outcome.exitCode != 1 && outcome.out.isEmpty()) {
        GTEST_SKIP() << "the checker cannot run as an unprivileged user here: "
                     << outcome.err.toStdString();
    }
    // vault/sub/inner would be missing from the list: no list, and the reason.
    EXPECT_EQ(outcome.exitCode, 1) << outcome.out.toStdString();
    EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
    EXPECT_TRUE(outcome.err.contains("cannot open the directory vault/sub"))
        << outcome.err.toStdString();
}

}  // namespace
