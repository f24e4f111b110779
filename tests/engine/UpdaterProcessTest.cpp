// The real QuorvixUpdater executable, copied into a temporary application directory: exit codes
// and terminal verdict of the check-only mode, a main program that cannot be started, the
// hand-over that replaces the updater's own executable, and a release refused for want of
// signatures.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>

#include <signal.h>
#include <sys/stat.h>

#include "EngineFixture.h"
#include "WaitFor.h"
#include "shared/Crc32.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

// The built updater is copied into a temporary directory, which serves as its application
// directory, and its conf.ini lies in the cache folder there.
class UpdaterProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        updater_ = dir_.path() + "/QuorvixUpdater";
        // QUORVIX_UPDATER_EXE is a macro naming the built executable.
        ASSERT_TRUE(QFile::copy(QUORVIX_UPDATER_EXE, updater_));
    }
    // Runs the updater in the application directory; returns its exit code.
    int RunUpdater(const QStringList& arguments, QByteArray* errors = nullptr,
                   QByteArray* output = nullptr) {
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        // --console always comes first, so the updater reports on the terminal. The run may take
        // up to 60 seconds.
        process.start(updater_, QStringList{"--console"} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        if (errors != nullptr) {
            *errors = process.readAllStandardError();
        }
        if (output != nullptr) {
            *output = process.readAllStandardOutput();
        }
        // A crash or a kill reads as -1, so it cannot pass for a real exit code.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    void RecordVersion(const QString& version) {
        // The CRC table is set up before GetTextCrc32 is used. conf.ini then records the version,
        // with the version's CRC text as "hash".
        InitCrc32Table();
        ASSERT_TRUE(WriteFile(ConfIni(),
                              R"({"debug":"false","hash":")" + GetTextCrc32(version).toUtf8() +
                                  R"(","timestamp":"1","version":")" + version.toUtf8() + R"("})"));
    }
    QString ConfIni() const { return dir_.path() + "/QuorvixUpdaterCache/conf.ini"; }

    QTemporaryDir dir_;
    QString updater_;
    TestServer server_{TestServer::Http};
    Publisher release_{server_};
};

}  // namespace

namespace {

struct CheckCase {
    const char* name;
    const char* recorded;  // the version in conf.ini; nullptr: no conf.ini yet
    // false points the updater at an unused port instead of the test server.
    bool serverUp;
    // The exit code expected from the check-only run.
    int exitCode;
    const char* output;  // the whole of standard output
};

// gtest prints a case by its name instead of its raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckOnlyVerdict : public UpdaterProcessTest,
                         public ::testing::WithParamInterface<CheckCase> {};

}  // namespace

TEST_P(CheckOnlyVerdict, ExitCodeAndOneLine) {
    const CheckCase& c = GetParam();
    release_.Publish("2.1", {{"a.txt", "a", {}}});
    if (c.recorded != nullptr) {
        RecordVersion(c.recorded);
    }
    const QString url = c.serverUp
                            ? release_.ManifestUrl()
                            : QString("http://127.0.0.1:%1/m.json").arg(TestServer::UnusedPort());
    QByteArray errors, output;
    EXPECT_EQ(RunUpdater({"--check-updates", "-u", url}, &errors, &output), c.exitCode);
    EXPECT_EQ(output.toStdString(), c.output);
    // A check reads only the manifest, never the file list.
    EXPECT_TRUE(server_.RequestsFor("/list.json").empty()) << "only the manifest is read";
    // With the server up nothing goes to standard error; with it down, the load-conf text does.
    if (c.serverUp) {
        EXPECT_TRUE(errors.isEmpty()) << errors.constData();
    } else {
        EXPECT_TRUE(errors.contains(GetText("TEXT_ERROR_LOADCONF").toUtf8())) << errors.constData();
    }
}

// A recorded version that differs from 2.1 gives 16, even the newer 3.0. An equal one gives 4, and
// an unreachable manifest gives 0 with nothing printed. Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(Cases, CheckOnlyVerdict,
                         ::testing::Values(CheckCase{"NothingInstalled", nullptr, true, 16,
                                                     "update available: 2.1 (installed: none)\n"},
                                           CheckCase{"OlderInstalled", "2.0", true, 16,
                                                     "update available: 2.1 (installed 2.0)\n"},
                                           CheckCase{"SameInstalled", "2.1", true, 4,
                                                     "up to date: 2.1\n"},
                                           CheckCase{"NewerInstalledStillDiffers", "3.0", true, 16,
                                                     "update available: 2.1 (installed 3.0)\n"},
                                           CheckCase{"ServerDown", "2.0", false, 0, ""}),
                         [](const auto& info) { return info.param.name; });

namespace {

struct LaunchCase {
    const char* name;
    const char* main;         // the manifest's main program
    QByteArray localContent;  // put in place before the run, not published; empty: none
    // true adds execute bits for owner, group and others to the local file.
    bool localExecutable;
    int error;  // the reason expected on standard error; 0: main starts
};

void PrintTo(const LaunchCase& c, std::ostream* out) {
    *out << c.name;
}

class MainProgramStart : public UpdaterProcessTest,
                         public ::testing::WithParamInterface<LaunchCase> {};

}  // namespace

TEST_P(MainProgramStart, FailureIsReportedOnTheTerminal) {
    const LaunchCase& c = GetParam();
    // Only run.sh is published, while the main program named by the case may be another file,
    // absent or placed locally.
    release_.Publish("2.0", {{"run.sh", StartMarkerScript("started.log"), {}}}, c.main);
    if (!c.localContent.isEmpty()) {
        const QString path = dir_.path() + "/" + c.main;
        ASSERT_TRUE(WriteFile(path, c.localContent));
        if (c.localExecutable) {
            ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner |
                                                        QFile::ExeGroup | QFile::ExeOther));
        }
    }
    QByteArray errors;
    // A main program that cannot be started still leaves exit code 0 and the version recorded.
    EXPECT_EQ(RunUpdater({"-u", release_.ManifestUrl()}, &errors), 0);
    EXPECT_TRUE(ReadAll(ConfIni()).contains("\"version\":\"2.0\""));
    // The message quotes the main program's full path. It ends with the system's error text, as
    // strerror gives it for the case's errno.
    const QString failure = QString("cannot start \"%1/%2\": ").arg(dir_.path(), c.main);
    if (c.error == 0) {
        EXPECT_FALSE(errors.contains("cannot start")) << errors.constData();
        EXPECT_EQ(WaitForLines(dir_.path() + "/started.log", 1), 1);
    } else {
        EXPECT_TRUE(errors.contains(failure.toUtf8())) << errors.constData();
        EXPECT_TRUE(errors.trimmed().endsWith(std::strerror(c.error))) << errors.constData();
    }
}

// A missing file and a script whose interpreter does not exist both give ENOENT; a file without
// execute bits gives EACCES.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainProgramStart,
    ::testing::Values(LaunchCase{"Starts", "run.sh", {}, false, 0},
                      LaunchCase{"Missing", "absent.sh", {}, false, ENOENT},
                      // Root may execute any file with an execute bit, but not one without.
                      LaunchCase{"NotExecutable", "notes.txt", "plain text\n", false, EACCES},
                      LaunchCase{"InterpreterMissing", "old.sh", "#!/nonexistent/sh\n", true,
                                 ENOENT}),
    [](const auto& info) { return info.param.name; });

TEST_F(UpdaterProcessTest, NewUpdaterReplacesItselfAndRecordsTheVersion) {
    QByteArray newUpdater = ReadAll(updater_);
    ASSERT_FALSE(newUpdater.isEmpty());
    // The trailing bytes change the hash, so the published updater differs from the running one.
    newUpdater.append("\nquorvix test build marker\n");  // ELF ignores trailing bytes
    release_.Publish("5.0",
                     {{"QuorvixUpdater", newUpdater, {}},
                      {"run.sh", StartMarkerScript("started.log"), {}},
                      {"data/a.txt", "a", {}}},
                     "run.sh");

    // An installation that keeps its updater to its owner keeps it so after the replacement.
    ASSERT_TRUE(QFile::setPermissions(updater_, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadUser |
                                                    QFile::WriteUser | QFile::ExeUser));

    // The first process ends before the hand-over is done, and the copy and the new updater finish
    // afterward. The waits below therefore have their own time limits.
    EXPECT_EQ(RunUpdater({"-u", release_.ManifestUrl()}), 0);
    const QString log = dir_.path() + "/started.log";
    const QString tempCopy = dir_.path() + "/TempUpdater.exe";
    // The copy and the new updater run on after the first process has ended.
    EXPECT_TRUE(WaitFor([&] { return ReadAll(ConfIni()).contains("\"version\":\"5.0\""); }, 30000))
        << ReadAll(ConfIni()).constData();
    EXPECT_EQ(WaitForLines(log, 1, 10000), 1);
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(tempCopy); }, 10000));
    // The updater file now holds the published bytes, still with mode 0700, and the temporary copy
    // has been removed.
    EXPECT_EQ(HashOf(ReadAll(updater_)), HashOf(newUpdater));
    EXPECT_TRUE(QFileInfo(updater_).isExecutable());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(updater_).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(ReadAll(dir_.path() + "/data/a.txt"), "a");
    EXPECT_EQ(ReadAll(log).count('\n'), 1) << "the main program starts once";
}

TEST_F(UpdaterProcessTest, UnsignedReleaseIsRefusedWhenAKeyIsTrusted) {
    MinisignTool publisher;
    // The minisign tool supplies a key pair. Its public key, put beside the updater, makes the
    // updater require signatures.
    ASSERT_TRUE(publisher.IsReady()) << "minisign is needed (scripts/install-deps.sh)";
    ASSERT_TRUE(WriteFile(dir_.path() + "/QuorvixUpdater.pub", publisher.PublicKeyFile()));
    release_.Publish("2.0", {{"a.txt", "a", {}}});  // no signatures beside the documents
    const QString refused =
        FormatText(GetText("TEXT_ERROR_SIGNATURE_MANIFEST"), {release_.ManifestUrl()});

    QByteArray errors;
    // A refused release still exits with 0. The messages name the manifest address and then give
    // the load-conf text.
    EXPECT_EQ(RunUpdater({"-u", release_.ManifestUrl()}, &errors), 0);
    EXPECT_TRUE(errors.contains(refused.toUtf8())) << errors.constData();
    EXPECT_TRUE(errors.contains(GetText("TEXT_ERROR_LOADCONF").toUtf8())) << errors.constData();
    // A check-only run is refused the same way and returns 0, not 16.
    EXPECT_EQ(RunUpdater({"--check-updates", "-u", release_.ManifestUrl()}, &errors), 0);
    EXPECT_TRUE(errors.contains(refused.toUtf8())) << errors.constData();

    // Nothing is installed, no version is recorded and no file is requested.
    EXPECT_FALSE(QFile::exists(dir_.path() + "/a.txt"));
    EXPECT_FALSE(ReadAll(ConfIni()).contains("2.0"));
    EXPECT_TRUE(server_.RequestsFor("/files/a.txt").empty());
}

// One run per application directory: a second start while an update runs ends at once with a
// message and touches nothing, a check-only start is not held up, and a run that was killed
// leaves no lock behind.
TEST_F(UpdaterProcessTest, SecondStartEndsWhileAnUpdateRunsAndAKilledRunLeavesNoLock) {
    const QByteArray big(2 * 1024 * 1024, 'b');
    release_.Publish("2.0", {{"a.txt", "new a", {}}, {"big.bin", big, {}}});
    // 2 MiB at 32 KiB per second takes about 64 seconds. This keeps the first run busy while the
    // other starts happen.
    server_.Slow("/files/big.bin", big.toStdString(), 32 * 1024);  // about a minute
    ASSERT_TRUE(WriteFile(dir_.path() + "/a.txt", "old a"));

    QProcess first;
    first.setWorkingDirectory(dir_.path());
    first.start(updater_, {"--console", "-u", release_.ManifestUrl()});
    ASSERT_TRUE(first.waitForStarted(10000));
    // Once big.bin has been requested, the first run is in the middle of its downloads.
    ASSERT_TRUE(WaitFor([&] { return !server_.RequestsFor("/files/big.bin").empty(); }, 30000));

    QByteArray errors;
    // The second full run ends at once with 0 and the already-running text.
    EXPECT_EQ(RunUpdater({"-u", release_.ManifestUrl()}, &errors), 0);
    EXPECT_TRUE(errors.contains(GetText("TEXT_ERROR_ALREADY_RUNNING").toUtf8()))
        << errors.constData();
    // The only manifest request is the first run's.
    EXPECT_EQ(server_.RequestsFor("/m.json").size(), 1u) << "the second start fetched nothing";
    // A check-only start is not blocked. With nothing recorded yet and 2.0 published, it gives 16.
    EXPECT_EQ(RunUpdater({"--check-updates", "-u", release_.ManifestUrl()}), 16);

    first.kill();  // SIGKILL, in the middle of the slow download
    ASSERT_TRUE(first.waitForFinished(10000));
    // big.bin is served at full speed for the third run.
    server_.Serve("/files/big.bin", big.toStdString());
    EXPECT_EQ(RunUpdater({"-u", release_.ManifestUrl()}, &errors), 0) << errors.constData();
    // After SIGKILL no lock stops a new run, which installs the release and records 2.0.
    EXPECT_FALSE(errors.contains(GetText("TEXT_ERROR_ALREADY_RUNNING").toUtf8()));
    EXPECT_EQ(ReadAll(dir_.path() + "/a.txt"), "new a");
    EXPECT_EQ(ReadAll(dir_.path() + "/big.bin"), big);
    EXPECT_TRUE(ReadAll(ConfIni()).contains("\"version\":\"2.0\""));
}
