// The updater as a real process with its window: check-only verdicts without a window, closing
// the window in the middle of a slow download, and a whole update under Xvfb that restarts the
// application. Each run copies the program into a fresh application directory, so its cache
// directory lands there too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "MinisignTool.h"
#include "TestServer.h"
#include "WaitFor.h"
#include "shared/Crc32.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

constexpr int kProcessTimeoutMs = 60000;

struct Program {
    const char* path;
    bool reportsWindows;  // the window driver reports shown windows on stderr
};
const Program kUpdater{QUORVIX_UPDATER_PATH, false};
const Program kDriver{QUORVIX_WINDOW_DRIVER_PATH, true};

struct FileSpec {
    std::string name;
    std::string content;
};

std::string HashText(const std::string& content) {
    return FormatHashText(FastCrc32(0, content.data(), content.size())).toStdString();
}

// A manifest and file list on the server, the files under /files/.
void Publish(TestServer& server, const std::string& version, const std::vector<FileSpec>& files,
             const std::string& main = "") {
    std::string list = R"({"files":[)";
    for (size_t i = 0; i < files.size(); ++i) {
        server.Serve("/files/" + files[i].name, files[i].content);
        list += (i ? "," : "") + std::string(R"({"hash":")") + HashText(files[i].content) +
                R"(","name":")" + files[i].name + R"("})";
    }
    list += "]}";
    server.Serve("/files.json", list, 200, "application/json");
    server.Serve("/manifest.json",
                 R"({"latest":{"version":")" + version + R"(","url":")" +
                     server.Url("/files.json") + R"(","mirror":")" + server.Url("/files") +
                     R"("},"main":")" + main + R"(","title":"Quorvix Demo"})",
                 200, "application/json");
}

class AppDir {
public:
    explicit AppDir(const Program& program) {
        programPath = dir.filePath(QStringLiteral("QuorvixUpdater"));
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(program.path), programPath));
        QFile::setPermissions(programPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& content) const {
        QDir().mkpath(QFileInfo(Path(name)).absolutePath());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList Entries() const {
        QStringList entries =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        entries.sort();
        return entries;
    }

    QTemporaryDir dir;
    QString programPath;
};

struct Finished {
    int exitCode = -1;
    QString errors;
};

// Runs the program in the application directory with the window on the offscreen platform
// (DISPLAY makes it choose the window; offscreen keeps it off any screen).
Finished RunOffscreen(const AppDir& app, const QStringList& arguments,
                      const QProcessEnvironment& extra = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":quorvix-offscreen"));
    env.insert(extra);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(app.dir.path());
    process.start(app.programPath, arguments);
    Finished result;
    if (!process.waitForFinished(kProcessTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST(WindowProcess, CheckOnlyReportsTheVerdictWithoutShowingTheWindow) {
    TestServer server;
    ASSERT_TRUE(server.IsRunning());
    const QString manifest = QString::fromStdString(server.Url("/manifest.json"));
    const struct {
        const char* publishedVersion;  // nothing is installed: only "" equals it
        int exitCode;
    } cases[] = {
        {"2.0", 16},
        {"", 4},
    };
    for (const Program& program : {kUpdater, kDriver}) {
        for (const auto& c : cases) {
            Publish(server, c.publishedVersion, {{"a.txt", "new"}});
            AppDir app(program);
            const Finished run = RunOffscreen(
                app, {QStringLiteral("--check-updates"), QStringLiteral("-u"), manifest});
            EXPECT_EQ(run.exitCode, c.exitCode) << program.path << " " << c.publishedVersion << "\n"
                                                << run.errors.toStdString();
            EXPECT_FALSE(run.errors.contains(QStringLiteral("shown:"))) << run.errors.toStdString();
            EXPECT_FALSE(QFile::exists(app.Path(QStringLiteral("a.txt"))));
        }
    }
}

// Failures are shown as error boxes, the run's own first and the window's last, then the process
// ends with 0. Check-only mode and start-up errors never show the window.
TEST(WindowProcess, FailuresShowTheirBoxesInOrderAndEndWithZero) {
    TestServer server;
    ASSERT_TRUE(server.IsRunning());
    const QString missing = QString::fromStdString(server.Url("/no-manifest.json"));
    const QString caption = GetTextForLanguage(0x0409, QStringLiteral("TEXT_ERROR_CAPTION"));
    MinisignTool publisher;
    ASSERT_TRUE(publisher.IsReady()) << "minisign is needed (scripts/install-deps.sh)";
    const struct {
        QStringList arguments;
        const char* lastBox;
        bool windowShown;
        QString firstBox = QString();  // when given, the text of the first box
        bool trustsKey = false;        // the publisher's key lies beside the updater
    } cases[] = {
        {{QStringLiteral("--check-updates"), QStringLiteral("-u"), missing},
         "TEXT_ERROR_LOADCONF",
         false},
        {{QStringLiteral("-u"), missing}, "TEXT_ERROR_LOADCONF", true},
        {{}, "TEXT_ERROR_PARSE_COMMANDLINE", false},
        // With a trusted key the error page has no signature: refused before it is read.
        {{QStringLiteral("-u"), missing},
         "TEXT_ERROR_LOADCONF",
         true,
         FormatText(GetTextForLanguage(0x0409, QStringLiteral("TEXT_ERROR_SIGNATURE_MANIFEST")),
                    {missing}),
         true},
    };
    for (const auto& c : cases) {
        AppDir app(kDriver);
        if (c.trustsKey) {
            app.Write(QStringLiteral("QuorvixUpdater.pub"), publisher.PublicKeyFile());
        }
        QProcessEnvironment env;
        env.insert(QStringLiteral("QUORVIX_DISMISS_BOXES"), QStringLiteral("1"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        const Finished run = RunOffscreen(app, c.arguments, env);
        const std::string log = run.errors.toStdString();
        EXPECT_EQ(run.exitCode, 0) << log;
        EXPECT_EQ(run.errors.contains(QStringLiteral("shown: MyUIMainForm")), c.windowShown) << log;
        QStringList boxes;
        for (const QString& line : run.errors.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("box: "))) {
                boxes.append(line.mid(5));
            }
        }
        ASSERT_FALSE(boxes.isEmpty()) << log;
        EXPECT_EQ(boxes.last(), caption + QStringLiteral(" | ") +
                                    GetTextForLanguage(0x0409, QString::fromLatin1(c.lastBox)))
            << log;
        if (!c.firstBox.isEmpty()) {
            EXPECT_EQ(boxes.first(), caption + QStringLiteral(" | ") + c.firstBox) << log;
        }
    }
}

// A conf.ini that is not JSON is reported in a plain note: no owner window, no icon, an empty
// caption, only OK; the run then goes on (here to the dead server's failure boxes).
TEST(WindowProcess, UnreadableCacheFileIsAPlainOwnerlessNote) {
    AppDir app(kDriver);
    app.Write(QStringLiteral("QuorvixUpdaterCache/conf.ini"), "not json at all");
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVIX_DISMISS_BOXES"), QStringLiteral("1"));
    const Finished run =
        RunOffscreen(app, {QStringLiteral("-u"), QStringLiteral("http://127.0.0.1:1/m.json")}, env);
    const std::string log = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << log;
    QStringList kinds;
    QStringList boxes;
    for (const QString& line : run.errors.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("box kind: "))) kinds.append(line.mid(10));
        if (line.startsWith(QStringLiteral("box: "))) boxes.append(line.mid(5));
    }
    ASSERT_GE(boxes.size(), 2) << log;
    ASSERT_EQ(kinds.size(), boxes.size()) << log;
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral(" | "))) << "empty caption: " << log;
    EXPECT_EQ(kinds[0], QStringLiteral("no-icon ownerless")) << log;
    EXPECT_EQ(kinds.last(), QStringLiteral("icon owned")) << "the run's failures stay error boxes";
    EXPECT_EQ(app.Read(QStringLiteral("QuorvixUpdaterCache/conf.ini")),
              QByteArray("not json at all"));
}

TEST(WindowProcess, ClosingTheWindowDuringADownloadEndsWithZeroAndLeavesNoPartialFile) {
    TestServer server;
    ASSERT_TRUE(server.IsRunning());
    const std::string big(4 * 1024 * 1024, 'q');
    Publish(server, "2.0", {{"big.bin", big}, {"keep.txt", "new keep"}});
    server.Slow("/files/big.bin", big, 64 * 1024);  // about a minute for the whole file

    AppDir app(kDriver);
    app.Write(QStringLiteral("keep.txt"), "old keep");
    const QStringList before = app.Entries();
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVIX_CLOSE_WHILE_DOWNLOADING"), QStringLiteral("1"));
    const Finished run = RunOffscreen(
        app, {QStringLiteral("-u"), QString::fromStdString(server.Url("/manifest.json"))}, env);

    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("closing"))) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(app.Path(QStringLiteral("big.bin"))));
    EXPECT_EQ(app.Read(QStringLiteral("keep.txt")), QByteArray("old keep"));
    QStringList expected = before;
    if (!expected.contains(QStringLiteral("QuorvixUpdaterCache"))) {
        expected.append(QStringLiteral("QuorvixUpdaterCache"));
        expected.sort();
    }
    EXPECT_EQ(app.Entries(), expected);
}

TEST(WindowProcess, UpdatesUnderXvfbAndRestartsTheApplication) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    TestServer server;
    ASSERT_TRUE(server.IsRunning());
    const std::vector<FileSpec> files = {
        {"App.sh", "#!/bin/sh\necho restarted \"$@\" > restarted.txt\n"},
        {"bin/tool.dat", std::string(300000, 't')},
        {"data/readme.txt", "version two\n"},
        {"same.txt", "unchanged\n"},
    };
    Publish(server, "2.0", files, "App.sh");
    AppDir app(kUpdater);
    app.Write(QStringLiteral("data/readme.txt"), "version one\n");
    app.Write(QStringLiteral("same.txt"), "unchanged\n");

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(app.dir.path());
    // Its own process group, so a run that hangs (an unexpected box) goes with its Xvfb.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(xvfbRun, {QStringLiteral("-a"), app.programPath, QStringLiteral("-u"),
                            QString::fromStdString(server.Url("/manifest.json"))});
    if (!process.waitForFinished(kProcessTimeoutMs)) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished();
        FAIL() << "the update did not end: " << process.readAllStandardError().toStdString();
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    for (const FileSpec& file : files) {
        EXPECT_EQ(app.Read(QString::fromStdString(file.name)),
                  QByteArray::fromStdString(file.content))
            << file.name;
    }
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(app.Path(QStringLiteral("restarted.txt"))); }))
        << "the application was not restarted";
    // Only "same.txt" was current: three files came over the network.
    EXPECT_EQ(server.RequestsFor("/files/same.txt").size(), 0u);
    EXPECT_EQ(server.RequestsFor("/files/bin/tool.dat").size(), 1u);
}

// Xvfb without -noreset resets whenever its last client leaves; with -terminate it ends there,
// which makes the moment visible. Choosing the front end must not make the server's last
// client leave before Qt has connected: every start gets the window platform and its verdict,
// none aborts for want of a display.
TEST(WindowProcess, StartsUnderXvfbNeverLoseTheDisplay) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    TestServer server;
    ASSERT_TRUE(server.IsRunning());
    Publish(server, "", {{"a.txt", "new"}});  // "" equals the nothing installed: exit 4
    AppDir app(kUpdater);
    const QString manifest = QString::fromStdString(server.Url("/manifest.json"));
    const QString script = QStringLiteral(
        "for i in $(seq %1); do \"$0\" --check-updates -u \"$1\"; echo \"exit $?\"; done");
    const struct {
        const char* server;
        int starts;
    } cases[] = {
        {"-screen 0 640x480x24", 10},            // resets between clients, many in a row
        {"-screen 0 640x480x24 -terminate", 1},  // ends at its first reset
        {"-screen 0 640x480x24 -terminate", 1},
        {"-screen 0 640x480x24 -terminate", 1},
    };
    for (const auto& c : cases) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(app.dir.path());
        process.setChildProcessModifier([] { ::setsid(); });
        process.start(xvfbRun,
                      {QStringLiteral("-a"), QStringLiteral("-s"), QString::fromLatin1(c.server),
                       QStringLiteral("sh"), QStringLiteral("-c"), script.arg(c.starts),
                       app.programPath, manifest});
        if (!process.waitForFinished(kProcessTimeoutMs)) {
            ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
            process.waitForFinished();
            FAIL() << "the starts did not end";
        }
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(output.count(QStringLiteral("exit 4\n")), c.starts)
            << c.server << "\n"
            << output.toStdString() << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("could not connect"))) << errors.toStdString();
    }
}

}  // namespace
