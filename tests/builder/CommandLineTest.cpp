// The command line as a release pipeline runs it: a real process, its exit code, its output.

#include "ReleaseTree.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the checker with no display at all: the command line must not need one.
Outcome RunChecker(const QStringList& arguments, const QString& workingDirectory = QString(),
                   const QStringList& prefix = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");  // would abort if a window were attempted
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty()) {
        process.setWorkingDirectory(workingDirectory);
    }
    if (prefix.isEmpty()) {
        process.start(QUORVIX_CHECKER_PATH, arguments);
    } else {
        process.start(prefix.first(),
                      prefix.mid(1) + QStringList{QUORVIX_CHECKER_PATH} + arguments);
    }
    Outcome outcome;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

constexpr char kExample[] =
    R"({"files":[{"hash":"352441C2","name":"a.txt"},{"hash":"00000000","name":"bin/e.dat"}]})";

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        release.File("a.txt", "abc");
        release.File("bin/e.dat");
        // Fix the order for byte-exact checks: the file system may enumerate either first.
        const Outcome probe = RunChecker({"scan", release.Root(), "-o", "-"});
        ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
        aFirst = probe.out.indexOf("a.txt") < probe.out.indexOf("bin/e.dat");
    }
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
    const Outcome out = RunChecker({"scan", release.Root() + "/", "-o", "-"});
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.out, ExampleList());
    EXPECT_TRUE(out.err.isEmpty()) << out.err.toStdString();

    struct Case {
        QString chosen;
        QString written;
    };
    for (const Case& c : {Case{"list", "list.json"}, Case{"list.txt", "list.txt.json"},
                          Case{"list.JSON", "list.JSON"}}) {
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
    EXPECT_TRUE(relativeList.startsWith(R"({"files":[)")) << relativeList.toStdString();
}

TEST_F(CommandLine, CompareWritesNewAndChangedFilesSortedByName) {
    work.File("base.json", ExampleList());
    const Outcome same =
        RunChecker({"compare", release.Root(), "--baseline", work.Path("base.json"), "-o", "-"});
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_EQ(same.out, QByteArray(R"({"files":null})"));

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
    EXPECT_FALSE(QFile::exists(out + ".json"));

    const Outcome help = RunChecker({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("scan DIR -o FILE"));
}

TEST_F(CommandLine, NamesThatAreNotUtf8FailTheScanInsteadOfBeingWrittenAsGarbage) {
    ASSERT_TRUE(release.RawFile("bin", "caf\xE9.dll", "x"));
    const Outcome outcome = RunChecker({"scan", release.Root(), "-o", work.Path("list")});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("not valid UTF-8: bin/caf\\xE9.dll"))
        << outcome.err.toStdString();
    EXPECT_FALSE(QFile::exists(work.Path("list.json")));
}

TEST_F(CommandLine, UnreadableFilesAreListedWithAnEmptyHashAndAWarning) {
    release.Link("dangling", "nowhere");
    const Outcome dangling = RunChecker({"scan", release.Root(), "-o", "-"});
    EXPECT_EQ(dangling.exitCode, 0);
    EXPECT_TRUE(dangling.out.contains(R"({"hash":"","name":"dangling"})"));
    EXPECT_TRUE(dangling.err.contains("cannot read dangling"));

    // A file without read permission, for a user the permission applies to.
    if (::geteuid() != 0 || !QFile::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "needs root to switch to an unprivileged user";
    }
    QFile::remove(release.Path("dangling"));
    release.File("secret.key", "k");
    QFile::setPermissions(release.Path("secret.key"), QFileDevice::WriteOwner);
    QFile::setPermissions(release.Root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
    const Outcome locked =
        RunChecker({"scan", release.Root(), "-o", "-"}, QString(),
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (locked.exitCode != 0 && locked.out.isEmpty()) {
        GTEST_SKIP() << "the checker cannot run as an unprivileged user here: "
                     << locked.err.toStdString();
    }
    EXPECT_TRUE(locked.out.contains(R"({"hash":"","name":"secret.key"})"))
        << locked.out.toStdString();
    EXPECT_TRUE(locked.out.contains(R"({"hash":"352441C2","name":"a.txt"})"));
}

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
    QFile::setPermissions(release.Path("vault"), everyone & ~QFileDevice::ExeOther);
    const Outcome outcome =
        RunChecker({"scan", release.Root(), "-o", "-"}, QString(),
                   {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    QFile::setPermissions(release.Path("vault"), everyone);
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
