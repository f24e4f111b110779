/*
 * Tests process ending and launching on Linux with real child processes. Copies of /bin/sleep run
 * under the same file name in different directories, showing that KillProcessesByName matches the
 * full path, even after the file is deleted. A copy of this test binary calls it on its own path,
 * showing the caller survives. LaunchProcess is checked for its LaunchResult when the program
 * starts, is missing or lacks the execute bit.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "WaitFor.h"
#include "updater/app/Processes.h"

namespace {

// Starts a copy of /bin/sleep under the name "TempUpdater.exe" in dir.
void StartSleeper(const QTemporaryDir& dir, QProcess& process) {
    // Every directory uses the same file name, so only the directory tells the copies apart.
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
    // CrashExit means a signal ended the process, so it was killed rather than finishing its
    // 60-second sleep.
    EXPECT_EQ(ourCopy.exitStatus(), QProcess::CrashExit);
    // The other copy must still run 300 ms later; the test then kills it itself so nothing is left
    // behind.
    EXPECT_FALSE(otherCopy.waitForFinished(300));
    EXPECT_EQ(otherCopy.state(), QProcess::Running);
    otherCopy.kill();
    otherCopy.waitForFinished(10000);
}

TEST(KillProcessesByName, ReachesACopyWhoseFileWasDeleted) {
    QTemporaryDir dir;
    QProcess copy;
    StartSleeper(dir, copy);
    // The running process outlives its removed file, and the kill must still find it by the path
    // it was started from.
    ASSERT_TRUE(QFile::remove(dir.filePath("TempUpdater.exe")));

    KillProcessesByName(dir.filePath("TempUpdater.exe"));

    ASSERT_TRUE(copy.waitForFinished(10000));
    EXPECT_EQ(copy.exitStatus(), QProcess::CrashExit);
}

// Runs in a private copy of the test binary: other test processes run this same binary in
// parallel, and they must not be the ones that get ended.
TEST(KillProcessesByName, NeverEndsTheCallerAndIgnoresUnknownPaths) {
    // In the child, none of these calls may end it. Returning normally lets the child's test pass,
    // which the parent sees as exit code 0.
    if (qEnvironmentVariableIsSet("QUORVIX_KILL_SELF_PROBE")) {
        KillProcessesByName(QFileInfo("/proc/self/exe").canonicalFilePath());
        KillProcessesByName("/nonexistent/TempUpdater.exe");
        KillProcessesByName("");
        return;  // still running
    }
    QTemporaryDir dir;
    const QString copy = dir.filePath("probe");
    // A private copy gives the probe a path that no other test process runs from.
    ASSERT_TRUE(QFile::copy(QFileInfo("/proc/self/exe").canonicalFilePath(), copy));
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUORVIX_KILL_SELF_PROBE", "1");
    probe.setProcessEnvironment(environment);
    // The filter runs only this test in the child, where the environment variable sends it into
    // the branch above.
    probe.start(copy,
                {"--gtest_filter=KillProcessesByName.NeverEndsTheCallerAndIgnoresUnknownPaths"});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0);
}

TEST(LaunchProcess, StartsAProgramAndSaysWhyNotOtherwise) {
    QTemporaryDir dir;
    const QString marker = dir.filePath("ran");
    const QString script = dir.filePath("touch.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n: > \"$1\"\n");
    file.close();
    const QString plain = dir.filePath("plain.txt");
    ASSERT_TRUE(QFile::copy(script, plain));
    // Only script gets the execute bit; plain.txt has the same contents without it.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner));

    const LaunchResult started = LaunchProcess(script, {marker});
    EXPECT_TRUE(started.started);
    EXPECT_EQ(started.program, script);
    EXPECT_TRUE(started.errorText.isEmpty());

    const LaunchResult missing = LaunchProcess(dir.filePath("absent"), {});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.program, dir.filePath("absent"));
    // The error text ends with strerror's text for the errno the failed start left.
    EXPECT_TRUE(missing.errorText.endsWith(std::strerror(ENOENT)))
        << missing.errorText.toStdString();

    const LaunchResult notExecutable = LaunchProcess(plain, {});
    EXPECT_FALSE(notExecutable.started);
    EXPECT_TRUE(notExecutable.errorText.endsWith(std::strerror(EACCES)))
        << notExecutable.errorText.toStdString();

    // Checked last: the started script created its marker file.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(marker); })) << "the started program ran";
}

}  // namespace
