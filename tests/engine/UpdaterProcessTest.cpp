// The real QuorvixUpdater executable, copied into a temporary application directory: exit codes
// of the check-only mode and the hand-over that replaces the updater's own executable.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>

#include "EngineFixture.h"
#include "WaitFor.h"
#include "shared/Crc32.h"
#include "updater/texts/TextCatalogue.h"

namespace {

class UpdaterProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        updater_ = dir_.path() + "/QuorvixUpdater";
        ASSERT_TRUE(QFile::copy(QUORVIX_UPDATER_EXE, updater_));
    }
    // Runs the updater in the application directory; returns its exit code.
    int RunUpdater(const QStringList& arguments, QByteArray* errors = nullptr) {
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(updater_, QStringList{"--console"} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        if (errors != nullptr) {
            *errors = process.readAllStandardError();
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString ConfIni() const { return dir_.path() + "/QuorvixUpdaterCache/conf.ini"; }

    QTemporaryDir dir_;
    QString updater_;
    TestServer server_{TestServer::Http};
    Publisher release_{server_};
};

}  // namespace

TEST_F(UpdaterProcessTest, CheckOnlyReportsByExitCode) {
    release_.Publish("2.0", {{"a.txt", "a", {}}});
    const QStringList check{"--check-updates", "-u", release_.ManifestUrl()};
    EXPECT_EQ(RunUpdater(check), 16) << "nothing installed yet";
    EXPECT_TRUE(server_.RequestsFor("/list.json").empty()) << "only the manifest is read";

    InitCrc32Table();
    ASSERT_TRUE(WriteFile(ConfIni(), R"({"debug":"false","hash":")" + GetTextCrc32("2.0").toUtf8() +
                                         R"(","timestamp":"1","version":"2.0"})"));
    EXPECT_EQ(RunUpdater(check), 4);

    QByteArray errors;
    const QString deadUrl = QString("http://127.0.0.1:%1/m.json").arg(TestServer::UnusedPort());
    EXPECT_EQ(RunUpdater({"--check-updates", "-u", deadUrl}, &errors), 0);
    EXPECT_TRUE(errors.contains(GetText("TEXT_ERROR_LOADCONF").toUtf8())) << errors.constData();
}

TEST_F(UpdaterProcessTest, NewUpdaterReplacesItselfAndRecordsTheVersion) {
    QByteArray newUpdater = ReadAll(updater_);
    ASSERT_FALSE(newUpdater.isEmpty());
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

    EXPECT_EQ(RunUpdater({"-u", release_.ManifestUrl()}), 0);
    const QString log = dir_.path() + "/started.log";
    const QString tempCopy = dir_.path() + "/TempUpdater.exe";
    // The copy and the new updater run on after the first process has ended.
    EXPECT_TRUE(WaitFor([&] { return ReadAll(ConfIni()).contains("\"version\":\"5.0\""); }, 30000))
        << ReadAll(ConfIni()).constData();
    EXPECT_EQ(WaitForLines(log, 1, 10000), 1);
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(tempCopy); }, 10000));
    EXPECT_EQ(HashOf(ReadAll(updater_)), HashOf(newUpdater));
    EXPECT_TRUE(QFileInfo(updater_).isExecutable());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(updater_).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(ReadAll(dir_.path() + "/data/a.txt"), "a");
    EXPECT_EQ(ReadAll(log).count('\n'), 1) << "the main program starts once";
}

// One run per application directory: a second start while an update runs ends at once with a
// message and touches nothing, a check-only start is not held up, and a run that was killed
// leaves no lock behind.
TEST_F(UpdaterProcessTest, SecondStartEndsWhileAnUpdateRunsAndAKilledRunLeavesNoLock) {
    const QByteArray big(2 * 1024 * 1024, 'b');
    release_.Publish("2.0", {{"a.txt", "new a", {}}, {"big.bin", big, {}}});
    server_.Slow("/files/big.bin", big.toStdString(), 32 * 1024);  // about a minute
    ASSERT_TRUE(WriteFile(dir_.path() + "/a.txt", "old a"));

    QProcess first;
    first.setWorkingDirectory(dir_.path());
    first.start(updater_, {"--console", "-u", release_.ManifestUrl()});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([&] { return !server_.RequestsFor("/files/big.bin").empty(); }, 30000));

    QByteArray errors;
    EXPECT_EQ(RunUpdater({"-u", release_.ManifestUrl()}, &errors), 0);
    EXPECT_TRUE(errors.contains(GetText("TEXT_ERROR_ALREADY_RUNNING").toUtf8()))
        << errors.constData();
    EXPECT_EQ(server_.RequestsFor("/m.json").size(), 1u) << "the second start fetched nothing";
    EXPECT_EQ(RunUpdater({"--check-updates", "-u", release_.ManifestUrl()}), 16);

    first.kill();  // SIGKILL, in the middle of the slow download
    ASSERT_TRUE(first.waitForFinished(10000));
    server_.Serve("/files/big.bin", big.toStdString());
    EXPECT_EQ(RunUpdater({"-u", release_.ManifestUrl()}, &errors), 0) << errors.constData();
    EXPECT_FALSE(errors.contains(GetText("TEXT_ERROR_ALREADY_RUNNING").toUtf8()));
    EXPECT_EQ(ReadAll(dir_.path() + "/a.txt"), "new a");
    EXPECT_EQ(ReadAll(dir_.path() + "/big.bin"), big);
    EXPECT_TRUE(ReadAll(ConfIni()).contains("\"version\":\"2.0\""));
}
