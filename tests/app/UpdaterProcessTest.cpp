/*
 * Runs the built updater binary as a child process and checks what it writes, which exit code it
 * ends with and what it leaves on disk. Each run gets an environment with a chosen LANG and no
 * display, so messages arrive on standard error as a caption line and a text line. Expected texts
 * come from the same catalogue for the stated language. Cases cover unusable command lines, the
 * help and version switches, the cache directory beside the executable, display fallback, the
 * copy's hand-over to a new updater, and the per-directory run lock.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantList>

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "WaitFor.h"
#include "updater/app/RunLock.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

constexpr uint16_t kEnglish = 0x0409;
constexpr uint16_t kChineseSimplified = 0x0804;
// Runs that get as far as loading the manifest from this address end with the TEXT_ERROR_LOADCONF
// text.
const QString kDeadAddress = "http://127.0.0.1:1/m.json";

struct Finished {
    int exitCode = -1;
    QString standardError;
    QString standardOutput;
};

// Also drops the variables that take precedence over LANG, so the language comes from lang alone.
QProcessEnvironment Environment(const QString& lang) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display: errors go to the terminal and nothing waits for a click.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    environment.insert("LANG", lang);
    return environment;
}

// An empty environment means one built from lang; a given environment is used as is and lang is
// ignored. A run that takes over 60 seconds or crashes is killed, recorded as a failure, and
// returns exitCode -1 with empty output.
Finished RunProcess(const QString& program, const QStringList& arguments, const QString& workingDir,
                    const QString& lang = "en_US.UTF-8",
                    const QProcessEnvironment& environment = QProcessEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment.isEmpty() ? Environment(lang) : environment);
    process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "did not end normally: " << program.toStdString();
        return finished;
    }
    finished.exitCode = process.exitCode();
    finished.standardError = QString::fromUtf8(process.readAllStandardError());
    finished.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    return finished;
}

// The form an error takes on standard error without a display: the caption line, then the text
// line, each ending in a newline.
QString Lines(const QString& caption, const QString& text) {
    return caption + "\n" + text + "\n";
}

QString Text(uint16_t language, const char* id) {
    return GetTextForLanguage(language, id);
}

// The updater copied into dir under name, as an installation would hold it.
QString InstallUpdater(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    // A failed copy is recorded as a test failure, but the path is returned anyway.
    EXPECT_TRUE(QFile::copy(QUORVIX_UPDATER_BINARY, path));
    return path;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ParseCase {
    const char* name;
    QStringList arguments;
};

class UnusableCommandLine : public ::testing::TestWithParam<ParseCase> {};

// Exit code 0 even for a rejected command line; the only sign of failure is the parse message.
TEST_P(UnusableCommandLine, ShowsTheParseMessageAndExitsZero) {
    QTemporaryDir dir;
    const Finished finished = RunProcess(QUORVIX_UPDATER_BINARY, GetParam().arguments, dir.path());
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_EQ(finished.standardError, Lines(Text(kEnglish, "TEXT_ERROR_CAPTION"),
                                            Text(kEnglish, "TEXT_ERROR_PARSE_COMMANDLINE")));
}

// Rejected: no arguments, an upper-case -U, -u with no address after it, and --check-updates
// without an address. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Cases, UnusableCommandLine,
                         ::testing::Values(ParseCase{"NoArguments", {}},
                                           ParseCase{"UpperCaseSwitch", {"-U", "x"}},
                                           ParseCase{"AddressSwitchLast", {"-u"}},
                                           ParseCase{"CheckOnlyAlone", {"--check-updates"}}),
                         [](const auto& info) { return info.param.name; });

struct InformationCase {
    const char* name;
    QStringList arguments;
    const char* firstLine;  // of standard output
};

class InformationSwitch : public ::testing::TestWithParam<InformationCase> {};

// Answered on standard output before anything else: no display is tried (a named display that
// does not exist), no leftover copy is waited for, no cache directory is made.
TEST_P(InformationSwitch, AnswersOnStandardOutputAndTouchesNothing) {
    QTemporaryDir install;
    const QString updater = InstallUpdater(install, "QuorvixUpdater");
    const QString leftover = InstallUpdater(install, "TempUpdater.exe");
    QProcessEnvironment environment = Environment("en_US.UTF-8");
    environment.insert("DISPLAY", ":9917");
    environment.remove("QT_QPA_PLATFORM");
    // lang is passed empty because the given environment is used whole.
    const Finished finished =
        RunProcess(updater, GetParam().arguments, install.path(), QString(), environment);
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_EQ(finished.standardError, QString());
    EXPECT_TRUE(finished.standardOutput.startsWith(GetParam().firstLine))
        << finished.standardOutput.toStdString();
    EXPECT_TRUE(finished.standardOutput.endsWith("\n"));
    EXPECT_FALSE(QFileInfo::exists(install.filePath("QuorvixUpdaterCache")));
    EXPECT_TRUE(QFileInfo::exists(leftover));
}

// HelpBesideAnAddress shows that help is answered even when a usable address is also given.
INSTANTIATE_TEST_SUITE_P(
    Cases, InformationSwitch,
    ::testing::Values(InformationCase{"LongHelp", {"--help"}, "Usage: QuorvixUpdater -u "},
                      InformationCase{"ShortHelp", {"-h"}, "Usage: QuorvixUpdater -u "},
                      InformationCase{"HelpBesideAnAddress",
                                      {"-u", kDeadAddress, "--help"},
                                      "Usage: QuorvixUpdater -u "},
                      InformationCase{"Version", {"--version"}, "QuorvixUpdater 1."}),
    [](const auto& info) { return info.param.name; });

// Checks only that each fragment occurs somewhere in the help, not its layout.
TEST(UpdaterProcess, HelpNamesTheOptionsAndExitCodes) {
    QTemporaryDir dir;
    const Finished finished = RunProcess(QUORVIX_UPDATER_BINARY, {"--help"}, dir.path());
    for (const char* part : {"-u MANIFEST-URL", "--check-updates", "--console", "--version",
                             "Exit codes:", "16", "Example:"}) {
        EXPECT_TRUE(finished.standardOutput.contains(part)) << part;
    }
}

TEST(UpdaterProcess, ParseMessageIsInTheUsersLanguage) {
    QTemporaryDir dir;
    const Finished finished = RunProcess(QUORVIX_UPDATER_BINARY, {}, dir.path(), "zh_CN.UTF-8");
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_EQ(finished.standardError,
              Lines(Text(kChineseSimplified, "TEXT_ERROR_CAPTION"),
                    Text(kChineseSimplified, "TEXT_ERROR_PARSE_COMMANDLINE")));
    // Guards against a catalogue that falls back to English, which would let the check above pass
    // without any translation.
    EXPECT_NE(Text(kChineseSimplified, "TEXT_ERROR_PARSE_COMMANDLINE"),
              Text(kEnglish, "TEXT_ERROR_PARSE_COMMANDLINE"));
}

TEST(UpdaterProcess, CacheDirectoryIsMadeBesideTheExecutable) {
    QTemporaryDir install, elsewhere;
    // Under its own name and, without "-replace", under the temporary copy's name.
    for (const QString name : {"QuorvixUpdater", "TempUpdater.exe"}) {
        const QString updater = InstallUpdater(install, name);
        const Finished finished =
            RunProcess(updater, {"--console", "-u", kDeadAddress}, elsewhere.path());
        EXPECT_EQ(finished.exitCode, 0);
        // Start-up went on to the update run, which the dead server stops.
        EXPECT_TRUE(finished.standardError.contains(Text(kEnglish, "TEXT_ERROR_LOADCONF")));
        EXPECT_TRUE(QFileInfo(install.filePath("QuorvixUpdaterCache")).isDir());
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("QuorvixUpdaterCache")));
        EXPECT_TRUE(QFileInfo::exists(updater));
        // Removed so that the second name's run must make the directory itself.
        QDir(install.filePath("QuorvixUpdaterCache")).removeRecursively();
    }
}

TEST(UpdaterProcess, ExistingFileNamedLikeTheCacheCountsAsPresent) {
    QTemporaryDir install;
    const QString updater = InstallUpdater(install, "QuorvixUpdater");
    // A regular file takes the cache's name; the run must accept it as present and neither replace
    // nor rewrite it.
    QFile file(install.filePath("QuorvixUpdaterCache"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    const Finished finished =
        RunProcess(updater, {"--console", "-u", kDeadAddress}, install.path());
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_TRUE(finished.standardError.contains(Text(kEnglish, "TEXT_ERROR_LOADCONF")));
    EXPECT_EQ(ReadAll(install.filePath("QuorvixUpdaterCache")), QByteArray("keep"));
}

TEST(UpdaterProcess, ImpossibleCacheDirectoryShowsThePermissionText) {
    QTemporaryDir install;
    const QString updater = InstallUpdater(install, "QuorvixUpdater");
    const QString cache = install.filePath("QuorvixUpdaterCache");
    // A link into nowhere: the directory is missing and cannot be made, not even by root.
    ASSERT_TRUE(QFile::link("/nonexistent/cache", cache));
    // Exact equality: the permission text is the whole output, so the run stopped before loading
    // the manifest.
    const Finished finished = RunProcess(updater, {"-u", kDeadAddress}, install.path());
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_EQ(finished.standardError,
              Lines(Text(kEnglish, "TEXT_ERROR_CAPTION"),
                    FormatText(Text(kEnglish, "TEXT_STATE_PERMISSION_DENIED"), {cache})));
}

TEST(UpdaterProcess, DisplayThatCannotBeReachedFallsBackToTheTerminal) {
    // No X server answers at ":9917"; a Wayland display alone needs Qt's Wayland platform.
    const bool haveWayland = !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms")
                                  .entryList({"*qwayland*"}, QDir::Files)
                                  .isEmpty();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        // The Wayland case is skipped where the Wayland platform plugin is installed; only the X
        // display is tried then.
        if (QByteArray(variable) == "WAYLAND_DISPLAY" && haveWayland) continue;
        QTemporaryDir dir;
        QProcessEnvironment environment = Environment("en_US.UTF-8");
        environment.remove("QT_QPA_PLATFORM");
        environment.insert(variable, variable == QByteArray("DISPLAY") ? ":9917" : "quorvix-none");
        const Finished finished = RunProcess(QUORVIX_UPDATER_BINARY, {"-u", kDeadAddress},
                                             dir.path(), QString(), environment);
        EXPECT_EQ(finished.exitCode, 0) << variable;
        // Only the tail is compared, so lines printed earlier on standard error do not fail the
        // test.
        EXPECT_TRUE(finished.standardError.endsWith(
            Lines(Text(kEnglish, "TEXT_ERROR_CAPTION"), Text(kEnglish, "TEXT_ERROR_LOADCONF"))))
            << variable << ": " << finished.standardError.toStdString();
    }
}

TEST(UpdaterProcess, CopyReplacesTheUpdaterWhichThenRemovesTheCopy) {
    QTemporaryDir install;
    const QString copy = InstallUpdater(install, "TempUpdater.exe");
    const QString target = install.filePath("QuorvixUpdater");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old updater");
    old.close();

    const Finished finished =
        RunProcess(copy, {"-u", kDeadAddress, "-replace", "QuorvixUpdater"}, install.path());
    EXPECT_EQ(finished.exitCode, 0);
    // No load error appears, so the copy did not go on to the dead server itself.
    EXPECT_EQ(finished.standardError, QString());
    // Byte for byte the built binary, and executable, after replacing a plain data file.
    EXPECT_EQ(ReadAll(target), ReadAll(QUORVIX_UPDATER_BINARY));
    EXPECT_TRUE(QFileInfo(target).isExecutable());

    // The started updater waits for the copy, removes it, then makes its cache directory.
    EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(copy); }, 30000));
    EXPECT_TRUE(
        WaitFor([&] { return QFileInfo(install.filePath("QuorvixUpdaterCache")).isDir(); }, 30000));
}

TEST(UpdaterProcess, CopyRefusesATargetOutsideItsDirectory) {
    QTemporaryDir outer;
    ASSERT_TRUE(QDir(outer.path()).mkdir("install"));
    const QString victim = outer.filePath("victim");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    const QString copy = outer.filePath("install/TempUpdater.exe");
    ASSERT_TRUE(QFile::copy(QUORVIX_UPDATER_BINARY, copy));

    const Finished finished =
        RunProcess(copy, {"-u", kDeadAddress, "-replace", "../victim"}, outer.path());
    EXPECT_EQ(finished.exitCode, 0);
    EXPECT_EQ(finished.standardError, Lines(Text(kEnglish, "TEXT_ERROR_CAPTION"),
                                            Text(kEnglish, "TEXT_ERROR_PARSE_COMMANDLINE")));
    EXPECT_EQ(ReadAll(victim), QByteArray("keep"));
}

// The new updater cannot be written beside the old one, so the old one is not deleted either.
TEST(UpdaterProcess, CopyInADirectoryItMayNotWriteKeepsTheOldUpdater) {
    QTemporaryDir install;
    const QString copy = InstallUpdater(install, "TempUpdater.exe");
    const QString target = install.filePath("QuorvixUpdater");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old updater");
    old.close();

    // A directory its user may not write to. Root writes anywhere, so then the copy runs as
    // the unprivileged user "nobody".
    QString program = copy;
    QStringList arguments{"-u", kDeadAddress, "-replace", "QuorvixUpdater"};
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // Under root the directory keeps owner write. The copy instead runs through setpriv with the
    // user, group and empty group list given in drop. A trial run of /bin/true skips the test
    // where that cannot be done.
    if (::geteuid() == 0) {
        ASSERT_TRUE(QFile::setPermissions(install.path(), readOnly | QFile::WriteOwner));
        const QStringList drop{"--reuid=65534", "--regid=65534", "--clear-groups"};
        if (QProcess::execute("setpriv", drop + QStringList{"/bin/true"}) != 0) {
            GTEST_SKIP() << "cannot run a process as an unprivileged user here";
        }
        program = "setpriv";
        arguments = drop + QStringList{copy} + arguments;
    } else {
        // For an ordinary user, read and search without write leave the directory closed to new
        // files.
        ASSERT_TRUE(QFile::setPermissions(install.path(), readOnly));
    }

    const Finished finished = RunProcess(program, arguments, install.path());

    // Owner write is restored before the checks, so the temporary directory can delete its entries
    // when it goes.
    QFile::setPermissions(install.path(), readOnly | QFile::WriteOwner);
    EXPECT_EQ(finished.exitCode, 0);
    // Mark two with EACCES for the target: writing the new updater beside it failed.
    EXPECT_EQ(finished.standardError,
              Lines(Text(kEnglish, "TEXT_ERROR_CAPTION") + " #2",
                    FormatText(Text(kEnglish, "TEXT_ERROR_UPDATE_SELF"),
                               {target, QString::fromLocal8Bit(std::strerror(EACCES))})));
    EXPECT_EQ(ReadAll(target), QByteArray("old updater"));
    EXPECT_TRUE(QFileInfo::exists(copy));
}

// One run per application directory. While another process holds the directory's lock, an
// ordinary start ends with the message and changes nothing; the copy of a hand-over waits for
// the run before it and then does its work.
TEST(UpdaterProcess, RunsInOneDirectoryNeverOverlap) {
    QTemporaryDir install;
    const QString updater = InstallUpdater(install, "QuorvixUpdater");
    const QString copy = InstallUpdater(install, "TempUpdater.exe");
    RunLock otherRun;
    // The test process itself holds the directory's lock during the runs below.
    ASSERT_EQ(otherRun.TryLock(install.path()), RunLock::Result::Held);

    // An ordinary start finds the lock held and ends at once with the already-running text.
    const Finished second = RunProcess(updater, {"-u", kDeadAddress}, install.path());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.standardError, Lines(Text(kEnglish, "TEXT_ERROR_CAPTION"),
                                          Text(kEnglish, "TEXT_ERROR_ALREADY_RUNNING")));
    EXPECT_TRUE(QFileInfo::exists(copy)) << "the running update's copy is not touched";
    EXPECT_FALSE(QFileInfo::exists(install.filePath("QuorvixUpdaterCache")));

    // A check-only start is not held up: it goes on to the (dead) server at once.
    const Finished check =
        RunProcess(updater, {"--check-updates", "-u", kDeadAddress}, install.path());
    EXPECT_TRUE(check.standardError.contains(Text(kEnglish, "TEXT_ERROR_LOADCONF")));
    EXPECT_TRUE(QFileInfo::exists(copy));

    // The updater is overwritten with known bytes so that its replacement by the hand-over can be
    // seen.
    QFile old(updater);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("old updater");
    old.close();
    QProcess handOver;
    handOver.setProcessEnvironment(Environment("en_US.UTF-8"));
    handOver.setWorkingDirectory(install.path());
    handOver.start(copy, {"-u", kDeadAddress, "-replace", "QuorvixUpdater"});
    ASSERT_TRUE(handOver.waitForStarted(10000));
    // Still running after 1.5 seconds, with the updater untouched, shows the copy blocks on the
    // lock rather than failing.
    EXPECT_FALSE(handOver.waitForFinished(1500)) << "the copy waits for the run before it";
    EXPECT_EQ(ReadAll(updater), QByteArray("old updater"));
    // Once the lock is released, the copy finishes the replacement and exits 0.
    otherRun.Release();
    EXPECT_TRUE(handOver.waitForFinished(30000));
    EXPECT_EQ(handOver.exitCode(), 0);
    EXPECT_EQ(ReadAll(updater), ReadAll(QUORVIX_UPDATER_BINARY));
    // The new updater it started removes the copy.
    EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(copy); }, 30000));
}

}  // namespace
