#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "updater/app/Processes.h"

namespace {

// Starts a copy of /bin/sleep under the name "TempUpdater.exe" in dir.
void StartSleeper(const QTemporaryDir& dir, QProcess& process) {
    const QString path = dir.filePath("TempUpdater.exe");
    ASSERT_TRUE(QFile::copy("/bin/sleep", path));
    process.start(path, {"60"});
    ASSERT_TRUE(process.waitForStarted(10000));
}

TEST(KillProcessesByName, EndsOnlyProcessesOfThatExactPath) {
    QTemporaryDir ours, elsewhere;
    QProcess ourCopy, otherCopy;
    StartSleeper(ours, ourCopy);
    StartSleeper(elsewhere, otherCopy);

    KillProcessesByName(ours.filePath("TempUpdater.exe"));

    ASSERT_TRUE(ourCopy.waitForFinished(10000));
    EXPECT_EQ(ourCopy.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(otherCopy.waitForFinished(300));
    EXPECT_EQ(otherCopy.state(), QProcess::Running);
    otherCopy.kill();
    otherCopy.waitForFinished(10000);
}

TEST(KillProcessesByName, ReachesACopyWhoseFileWasDeleted) {
    QTemporaryDir dir;
    QProcess copy;
    StartSleeper(dir, copy);
    ASSERT_TRUE(QFile::remove(dir.filePath("TempUpdater.exe")));

    KillProcessesByName(dir.filePath("TempUpdater.exe"));

    ASSERT_TRUE(copy.waitForFinished(10000));
    EXPECT_EQ(copy.exitStatus(), QProcess::CrashExit);
}

// Runs in a private copy of the test binary: other test processes run this same binary in
// parallel, and they must not be the ones that get ended.
TEST(KillProcessesByName, NeverEndsTheCallerAndIgnoresUnknownPaths) {
    if (qEnvironmentVariableIsSet("QUORVIX_KILL_SELF_PROBE")) {
        KillProcessesByName(QFileInfo("/proc/self/exe").canonicalFilePath());
        KillProcessesByName("/nonexistent/TempUpdater.exe");
        KillProcessesByName("");
        return;  // still running
    }
    QTemporaryDir dir;
    const QString copy = dir.filePath("probe");
    ASSERT_TRUE(QFile::copy(QFileInfo("/proc/self/exe").canonicalFilePath(), copy));
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVIX_KILL_SELF_PROBE", "1");
    probe.setProcessEnvironment(environment);
    probe.start(copy,
                {"--gtest_filter=KillProcessesByName.NeverEndsTheCallerAndIgnoresUnknownPaths"});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
}

}  // namespace
