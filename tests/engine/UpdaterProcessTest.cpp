// The real QuorvixUpdater executable, copied into a temporary application directory: exit codes
// of the check-only mode, the hand-over that replaces the updater's own executable, and a
// release refused for want of signatures.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "EngineFixture.h"
#include "WaitFor.h"
#include "shared/Crc32.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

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
    EXPECT_EQ(ReadAll(dir_.path() + "/data/a.txt"), "a");
    EXPECT_EQ(ReadAll(log).count('\n'), 1) << "the main program starts once";
}

TEST_F(UpdaterProcessTest, UnsignedReleaseIsRefusedWhenAKeyIsTrusted) {
    MinisignTool publisher;
    ASSERT_TRUE(publisher.IsReady()) << "minisign is needed (scripts/install-deps.sh)";
    ASSERT_TRUE(WriteFile(dir_.path() + "/QuorvixUpdater.pub", publisher.PublicKeyFile()));
    release_.Publish("2.0", {{"a.txt", "a", {}}});  // no signatures beside the documents
    const QString refused =
        FormatText(GetText("TEXT_ERROR_SIGNATURE_MANIFEST"), {release_.ManifestUrl()});

    QByteArray errors;
    EXPECT_EQ(RunUpdater({"-u", release_.ManifestUrl()}, &errors), 0);
    EXPECT_TRUE(errors.contains(refused.toUtf8())) << errors.constData();
    EXPECT_TRUE(errors.contains(GetText("TEXT_ERROR_LOADCONF").toUtf8())) << errors.constData();
    EXPECT_EQ(RunUpdater({"--check-updates", "-u", release_.ManifestUrl()}, &errors), 0);
    EXPECT_TRUE(errors.contains(refused.toUtf8())) << errors.constData();

    EXPECT_FALSE(QFile::exists(dir_.path() + "/a.txt"));
    EXPECT_FALSE(ReadAll(ConfIni()).contains("2.0"));
    EXPECT_TRUE(server_.RequestsFor("/files/a.txt").empty());
}
