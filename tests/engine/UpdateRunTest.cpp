// Whole update runs in this process against a real server on 127.0.0.1: the engine's cache lies
// in a temporary "module" directory, the application in another (the current directory).
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "EngineFixture.h"
#include "shared/JsonWriter.h"
#include "updater/app/Pause.h"
#include "updater/app/UpdaterState.h"
#include "updater/engine/TransferLimits.h"
#include "updater/engine/UpdateEngine.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

// Restores the product's limits when a test that lowered them ends.
struct LoweredTransferLimits {
    // The constructor sets the limits and the destructor clears them. This ties the lowered values
    // to one scope, so an ASSERT that leaves a test early still puts the default-constructed
    // TransferLimits back before the next test.
    explicit LoweredTransferLimits(const TransferLimits& limits) { SetTransferLimits(limits); }
    ~LoweredTransferLimits() { SetTransferLimits(TransferLimits{}); }
};

// Looks up a catalogue text by its ASCII id, so expectations follow the catalogue's wording
// instead of copying it.
QString Text(const char* id) {
    return GetText(QString::fromLatin1(id));
}

class UpdateRunTest : public ::testing::Test {
protected:
    // Runs once for the suite. libcurl is set up globally before any engine transfers. Pauses are
    // scaled to zero so tests that go through repeated attempts do not wait between them.
    static void SetUpTestSuite() {
        curl_global_init(CURL_GLOBAL_ALL);
        SetPauseScale(0);
    }

    // Each test gets root/app as the application directory and current directory, and root/module/
    // to hold the engine's cache folder. module_ ends in '/' because the paths below append the
    // cache folder name straight to it.
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        app_ = root_.path() + "/app";
        module_ = root_.path() + "/module/";
        ASSERT_TRUE(QDir().mkpath(app_));
        ASSERT_TRUE(QDir().mkpath(module_ + "QuorvixUpdaterCache"));
        // The current directory is saved here and put back in TearDown, because the application is
        // whatever directory is current.
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(app_));
    }
    // Restoring the directory before root_ is deleted keeps later tests out of a removed
    // directory.
    void TearDown() override { QDir::setCurrent(previousDir_); }

    // One run as the worker does it: a fresh engine that loads the cache first.
    RunOutcome Run(const QString& url = QString()) {
        // A new engine per call, loaded from the cache before the worker starts, runs the way the
        // worker does. An empty url means the manifest that release_ published.
        UpdateEngine engine(module_, "QuorvixUpdater");
        engine.LoadCache();
        return RunUpdateWorker(engine, url.isEmpty() ? release_.ManifestUrl() : url);
    }
    // Returns the version conf.ini records, read through a fresh engine; the tests expect an empty
    // string when no run has recorded one.
    QString InstalledVersion() {
        UpdateEngine engine(module_, "QuorvixUpdater");
        engine.LoadCache();
        return engine.installedVersion;
    }
    // Counts only requests for published files. rfind from position 0 matches only when the path
    // begins with "/files/", so requests for the manifest and the list are left out.
    size_t FileRequests() {
        size_t count = 0;
        for (const RecordedRequest& request : server_.Requests()) {
            count += request.path.rfind("/files/", 0) == 0 ? 1 : 0;
        }
        return count;
    }
    QString AppFile(const QString& name) const { return app_ + "/" + name; }

    QTemporaryDir root_;
    QString app_;
    QString module_;
    QString previousDir_;
    // server_ must stay declared before release_. Members are built in declaration order, and
    // release_ is handed server_ when it is built.
    TestServer server_{TestServer::Http};
    Publisher release_{server_};
};

}  // namespace

TEST_F(UpdateRunTest, FirstRunInstallsThenEqualVersionDownloadsNothing) {
    release_.Publish("2.0",
                     {{"run.sh", StartMarkerScript("started.log"), {}},
                      {"sub/dir/data.bin", QByteArray(70000, 'd'), {}},
                      {"same.txt", "kept", {}},
                      {"old.txt", "new content", {}}},
                     "run.sh");
    // The application already holds same.txt with the published content, and old.txt with other
    // content and mode 0600. The run must skip the first and replace the second.
    ASSERT_TRUE(WriteFile(AppFile("same.txt"), "kept"));
    ASSERT_TRUE(WriteFile(AppFile("old.txt"), "old content"));
    ASSERT_EQ(::chmod(QFile::encodeName(AppFile("old.txt")).constData(), 0600), 0);

    RunOutcome first = Run();
    EXPECT_TRUE(first.endsProcess);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_TRUE(first.messages.isEmpty());
    EXPECT_EQ(ReadAll(AppFile("old.txt")), "new content");
    EXPECT_EQ(ReadAll(AppFile("sub/dir/data.bin")), QByteArray(70000, 'd'));
    EXPECT_TRUE(server_.RequestsFor("/files/same.txt").empty()) << "an unchanged file stays";
    // Of four published files only same.txt matches, so run.sh, sub/dir/data.bin and old.txt are
    // fetched: 3 requests.
    EXPECT_EQ(FileRequests(), 3u);
    // 0x7777 keeps all of Qt's permission flags. Mode 0600 reads as owner read and write, which Qt
    // reports both as Owner and as User flags.
    EXPECT_EQ(QFileInfo(AppFile("old.txt")).permissions() & 0x7777,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
        << "a replaced file keeps its mode";
    EXPECT_TRUE(QFileInfo(AppFile("run.sh")).isExecutable());
    EXPECT_EQ(InstalledVersion(), "2.0");
    // run.sh is the main program, and its marker script adds a line per start. One line means it
    // was started once after the install.
    EXPECT_EQ(WaitForLines(AppFile("started.log"), 1), 1);
    EXPECT_EQ(QDir(module_ + "QuorvixUpdaterCache").entryList(QDir::Files), QStringList{"conf.ini"})
        << "every download was consumed by its install";

    // Clearing the requests here makes the counts below belong to the second run only.
    server_.ClearRequests();
    // conf.ini now records 2.0, the published version. The list is read again, no file is fetched,
    // and the main program still starts a second time.
    RunOutcome second = Run();
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.messages.isEmpty());
    EXPECT_EQ(FileRequests(), 0u);
    EXPECT_EQ(server_.RequestsFor("/list.json").size(), 1u) << "the list is still read";
    EXPECT_EQ(WaitForLines(AppFile("started.log"), 2), 2);
}

TEST_F(UpdateRunTest, FilesArriveThroughRedirectAndGzipWithAwkwardNames) {
    const std::vector<PublishedFile> files = {
        {"with blank.txt", "blank", {}}, {"hash#mark.txt", "hash", {}},
        {"100%.txt", "percent", {}},     {"Grüße/ファイル.txt", "letters", {}},
        {"moved.txt", "moved", {}},      {"packed.txt", QByteArray(5000, 'z'), {}},
    };
    release_.Publish("3", files);
    // moved.txt is answered with a 302 to another path, which the download has to follow.
    server_.Serve("/files/moved.txt", "", 404);
    server_.Redirect("/files/moved.txt", "/elsewhere/moved.txt", 302);
    server_.Serve("/elsewhere/moved.txt", "moved");
    // packed.txt arrives gzip-encoded and must land decoded as 5000 bytes of 'z'.
    server_.ServeGzip("/files/packed.txt", std::string(5000, 'z'));
    // A '\' separates only in the list's names, not in the application directory's own name.
    app_ = root_.path() + "/my\\app";
    ASSERT_TRUE(QDir().mkpath(app_));
    ASSERT_TRUE(QDir::setCurrent(app_));

    RunOutcome outcome = Run();
    EXPECT_EQ(outcome.exitCode, 0);
    // On failure, the first message's text is printed to show why.
    EXPECT_TRUE(outcome.messages.isEmpty())
        << (outcome.messages.isEmpty() ? "" : outcome.messages[0].text.toStdString());
    // Each file is read back under its own name. A name mangled on the way (blank, '#', '%',
    // non-ASCII letters, folders) shows up as a missing or wrong file.
    for (const PublishedFile& file : files) {
        EXPECT_EQ(ReadAll(AppFile(QString::fromStdString(file.name))), file.content) << file.name;
    }
}

TEST_F(UpdateRunTest, UnusableManifestsFailWithTheirMessages) {
    const QString loadConf = Text("TEXT_ERROR_LOADCONF");
    // A 404 HTML page, a non-object "latest" and a manifest without "latest" all arrive but cannot
    // be used, so only the load-conf text follows.
    server_.Serve("/notfound.json", "<html><body>404 Not Found</body></html>", 404, "text/html");
    server_.Serve("/array.json", R"({"latest":["x"]})");
    server_.Serve("/nolatest.json", R"({"main":"a"})");
    // 5000 blanks plus the object pass the 4096-byte document limit set below, so the transfer
    // itself fails, with 63.
    server_.Serve("/huge.json", std::string(5000, ' ') + R"({"main":"a"})");
    // 2000 bytes at 40 bytes per second would take 50 seconds. That stays under 4096 bytes, so
    // only the 1500 ms document limit ends it, with 28.
    server_.Slow("/trickle.json", std::string(2000, ' '), 40);  // above the low-speed rule
    TransferLimits limits;
    limits.documentBytes = 4096;
    limits.documentMilliseconds = 1500;
    // The lowered limits last until the end of the test body, through every case.
    LoweredTransferLimits lowered(limits);
    // texts lists every message expected, in order. A failed transfer gives the get-config text
    // with its number before the load-conf text; a port with nothing listening gives 7.
    struct Case {
        QString url;
        QStringList texts;
    } cases[] = {
        {QString::fromStdString(server_.Url("/notfound.json")), {loadConf}},
        {QString::fromStdString(server_.Url("/array.json")), {loadConf}},
        {QString::fromStdString(server_.Url("/nolatest.json")), {loadConf}},
        {QString("http://127.0.0.1:%1/m.json").arg(TestServer::UnusedPort()),
         {FormatText(Text("TEXT_ERROR_GET_CONFIG"), {7}), loadConf}},
        {QString::fromStdString(server_.Url("/huge.json")),
         {FormatText(Text("TEXT_ERROR_GET_CONFIG"), {63}), loadConf}},
        {QString::fromStdString(server_.Url("/trickle.json")),
         {FormatText(Text("TEXT_ERROR_GET_CONFIG"), {28}), loadConf}},
    };
    for (const Case& c : cases) {
        RunOutcome outcome = Run(c.url);
        // Even an unusable manifest ends the process with exit code 0.
        EXPECT_TRUE(outcome.endsProcess);
        EXPECT_EQ(outcome.exitCode, 0);
        QStringList texts;
        for (const UserMessage& message : outcome.messages) {
            texts.append(message.text);
            // Every message here carries the plain error caption, without the " #2" that the
            // download failures below add.
            EXPECT_EQ(message.caption, Text("TEXT_ERROR_CAPTION"));
        }
        EXPECT_EQ(texts, c.texts) << c.url.toStdString();
    }
    // None of the cases records a version.
    EXPECT_EQ(InstalledVersion(), "");
}

TEST_F(UpdateRunTest, UntrustedHttpsServerIsRefused) {
    TestServer https(TestServer::Https);
    ASSERT_TRUE(https.IsRunning());
    Publisher release(https);
    release.Publish("2", {{"a.txt", "a", {}}});
    // The HTTPS test server's certificate is not accepted, so the manifest fetch fails with 60,
    // two messages come back and nothing is installed.
    RunOutcome outcome = Run(release.ManifestUrl());
    ASSERT_EQ(outcome.messages.size(), 2);
    EXPECT_EQ(outcome.messages[0].text, FormatText(Text("TEXT_ERROR_GET_CONFIG"), {60}));
    EXPECT_FALSE(QFile::exists(AppFile("a.txt")));
}

// A file that cannot be had as published is never installed, and the run records no version.
TEST_F(UpdateRunTest, FailedFileDownloadsReplaceNothing) {
    const QString cache = module_ + "QuorvixUpdaterCache";
    struct Case {
        const char* name;
        QString listedHash;  // empty: the list cannot tell
        std::function<void(TestServer&)> answer;
        // The number the download message reports: the HTTP status, or kHashMismatchResult when
        // content arrives but its hash differs.
        int result;
    } cases[] = {
        {"error status, no hash to check", "",
         [](TestServer& s) { s.Serve("/files/broken.txt", "<html>404</html>", 404, "text/html"); },
         404},
        {"error status", HashOf("expected content"),
         [](TestServer& s) { s.Serve("/files/broken.txt", "<html>500</html>", 500, "text/html"); },
         500},
        // A small compressed answer that inflates to a large file nobody published.
        {"content not matching its hash", HashOf("expected content"),
         [](TestServer& s) { s.ServeGzip("/files/broken.txt", std::string(8 << 20, '\0')); },
         kHashMismatchResult},
    };
    // All cases share one application directory and one server. Each case therefore resets
    // broken.txt to "old" and removes last.txt before it publishes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(AppFile("broken.txt"), "old"));
        QFile::remove(AppFile("last.txt"));
        release_.Publish("2", {{"first.txt", "first", {}},
                               {"broken.txt", "expected content", c.listedHash},
                               {"last.txt", "last", {}}});
        // The case's answer for broken.txt is applied after Publish.
        c.answer(server_);

        // The first case has no hash to compare, yet a 404 still counts as a failed download. The
        // third inflates 8 << 20 = 8388608 zero bytes against a hash listed for other content.
        RunOutcome outcome = Run();
        EXPECT_EQ(outcome.exitCode, 0);
        ASSERT_EQ(outcome.messages.size(), 1);
        EXPECT_EQ(outcome.messages[0].caption, Text("TEXT_ERROR_CAPTION") + " #2");
        EXPECT_EQ(outcome.messages[0].text,
                  FormatText(Text("TEXT_ERROR_DOWNLOAD"), {"broken.txt", c.result}));
        // first.txt is installed, broken.txt keeps its old content and last.txt is never reached.
        // The run stops at the failing file and records no version.
        EXPECT_EQ(ReadAll(AppFile("broken.txt")), "old");
        EXPECT_EQ(ReadAll(AppFile("first.txt")), "first") << "files before stay installed";
        EXPECT_FALSE(QFile::exists(AppFile("last.txt")));
        EXPECT_EQ(InstalledVersion(), "");
        // Files may remain in the cache, but apart from conf.ini only empty ones.
        for (const QFileInfo& file : QDir(cache).entryInfoList(QDir::Files)) {
            EXPECT_TRUE(file.fileName() == "conf.ini" || file.size() == 0)
                << "nothing of a rejected answer stays in the cache: " << file.size() << " bytes";
        }
    }
}

// The updater's own entry answered with an error page: no temporary copy, no hand-over.
TEST_F(UpdateRunTest, ErrorStatusForTheUpdaterHandsNothingOver) {
    // The updater lives in the application directory here, with the cache folder beside it.
    module_ = app_ + "/";
    ASSERT_TRUE(QDir().mkpath(module_ + "QuorvixUpdaterCache"));
    ASSERT_TRUE(WriteFile(AppFile("QuorvixUpdater"), "running updater"));
    // The updater's own entry, listed with an empty hash, is answered below by a 404 page.
    release_.Publish("2", {{"QuorvixUpdater", "new updater", QString("")}});
    server_.Serve("/files/QuorvixUpdater", "<html>gone</html>", 404, "text/html");

    RunOutcome outcome = Run();
    EXPECT_EQ(outcome.exitCode, 0);
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_EQ(outcome.messages[0].text,
              FormatText(Text("TEXT_ERROR_DOWNLOAD"), {"QuorvixUpdater", 404}));
    // No copy of the updater was made, and the running file is untouched.
    EXPECT_FALSE(QFile::exists(AppFile("TempUpdater.exe")));
    EXPECT_EQ(ReadAll(AppFile("QuorvixUpdater")), "running updater");
    EXPECT_EQ(InstalledVersion(), "");
}

TEST_F(UpdateRunTest, StalledDownloadIsTriedTwiceThenReported) {
    release_.Publish("2", {{"stuck.bin", "whatever", {}}});
    // The stalled request ends with 28. After exactly two requests the engine reports it, and the
    // file stays absent.
    server_.Stall("/files/stuck.bin");
    RunOutcome outcome = Run();
    EXPECT_EQ(outcome.exitCode, 0);
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_EQ(outcome.messages[0].text, FormatText(Text("TEXT_ERROR_DOWNLOAD"), {"stuck.bin", 28}));
    EXPECT_EQ(server_.RequestsFor("/files/stuck.bin").size(), 2u);
    EXPECT_FALSE(QFile::exists(AppFile("stuck.bin")));
}

TEST_F(UpdateRunTest, NameLeavingTheApplicationDirectoryMakesTheListUnusable) {
    // A "../" name makes the whole list unusable before any download, so not even inside.txt,
    // listed first, is fetched or installed.
    release_.Publish("2", {{"inside.txt", "in", {}}, {"../outside.txt", "out", {}}});
    RunOutcome outcome = Run();
    EXPECT_EQ(outcome.exitCode, 0);
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_EQ(outcome.messages[0].text, Text("TEXT_ERROR_LOADCONF"));
    EXPECT_EQ(FileRequests(), 0u);
    EXPECT_FALSE(QFile::exists(root_.path() + "/outside.txt"));
    EXPECT_FALSE(QFile::exists(AppFile("inside.txt")));
}

TEST_F(UpdateRunTest, RunningProgramAsTargetStopsBeforeAnyDownload) {
    // A running executable cannot be opened for writing (ETXTBSY), even by root.
    ASSERT_TRUE(QFile::copy("/bin/sleep", AppFile("busy")));
    // A copy of sleep runs for 30 seconds from the target path and is killed after the run, so the
    // path is busy only while the engine works.
    QProcess busy;
    busy.start(AppFile("busy"), {"30"});
    ASSERT_TRUE(busy.waitForStarted());
    release_.Publish("2", {{"a.txt", "a", {}}, {"busy", "new program", {}}});

    RunOutcome outcome = Run();
    busy.kill();
    busy.waitForFinished();
    // Unlike a failed download, this stop ends with exit code 1. It comes before any file is
    // requested, so a.txt, listed first, stays absent.
    EXPECT_EQ(outcome.exitCode, 1);
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_EQ(outcome.messages[0].text,
              FormatText(Text("TEXT_STATE_PERMISSION_DENIED"), {AppFile("busy")}));
    EXPECT_EQ(FileRequests(), 0u);
    EXPECT_FALSE(QFile::exists(AppFile("a.txt")));
}

TEST_F(UpdateRunTest, LowerCaseHashNeverMatchesAndEmptyHashAlwaysInstalls) {
    release_.Publish(
        "2", {{"any.txt", "fresh", QString("")}, {"lower.txt", "abc", HashOf("abc").toLower()}});
    ASSERT_TRUE(WriteFile(AppFile("lower.txt"), "abc"));
    ASSERT_TRUE(WriteFile(AppFile("any.txt"), "stale"));  // readable, so its "" differs
    // lower.txt already holds "abc", yet the lower-case hash matches neither the local file nor
    // the download, so it fails with kHashMismatchResult. any.txt is replaced anyway because its
    // hash is empty.
    RunOutcome outcome = Run();
    ASSERT_EQ(outcome.messages.size(), 1);
    EXPECT_EQ(outcome.messages[0].text,
              FormatText(Text("TEXT_ERROR_DOWNLOAD"), {"lower.txt", kHashMismatchResult}));
    EXPECT_EQ(ReadAll(AppFile("any.txt")), "fresh");
}

TEST_F(UpdateRunTest, InstallFailuresKeepTheOldFiles) {
    const QString caption = Text("TEXT_ERROR_CAPTION");
    // The replace-file text up to and including the path (the system's error text follows).
    auto replaceText = [](const QString& path) {
        // The text is formatted with an empty system text and cut right after the path. This
        // leaves the part of the message that does not depend on the system.
        const QString text = FormatText(Text("TEXT_ERROR_REPLACE_FILE"), {path, ""});
        return text.left(text.indexOf(path) + path.size());
    };
    struct Case {
        const char* name;
        const char* blocker;  // a directory at this path, or a file when it ends with '!'
        QString caption;
        QString textStart;
    } cases[] = {
        // Something that is not a file stays at the target through all seven attempts.
        {"occupied.txt", "occupied.txt/inner", caption + " #2",
         replaceText(AppFile("occupied.txt"))},
        // A file where a directory has to be made.
        {"plain/deeper/child.txt", "plain!", caption,
         FormatText(Text("TEXT_STATE_PERMISSION_DENIED") + " #3",
                    {AppFile("plain/deeper/child.txt")})},
        // A file as the directory of the target: the move itself fails.
        {"plain/child.txt", "plain!", caption, replaceText(AppFile("plain/child.txt"))},
    };
    // Blockers are not removed between cases. The "plain" file written in the second case is still
    // there in the third, and is rewritten with the same content.
    for (const Case& c : cases) {
        QString blocker = QString::fromUtf8(c.blocker);
        if (blocker.endsWith('!')) {
            blocker.chop(1);
            ASSERT_TRUE(WriteFile(AppFile(blocker), "kept"));
        } else {
            ASSERT_TRUE(QDir().mkpath(AppFile(blocker)));
        }
        // before.txt comes first and must be installed before the blocked entry fails.
        release_.Publish("2", {{"before.txt", "before", {}}, {c.name, "new", {}}});
        RunOutcome outcome = Run();
        // Each blocked install ends with exit code 1, with before.txt replaced but no version
        // recorded.
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
        ASSERT_EQ(outcome.messages.size(), 1) << c.name;
        EXPECT_EQ(outcome.messages[0].caption, c.caption) << c.name;
        EXPECT_TRUE(outcome.messages[0].text.startsWith(c.textStart))
            << outcome.messages[0].text.toStdString();
        EXPECT_EQ(ReadAll(AppFile("before.txt")), "before");
        EXPECT_EQ(InstalledVersion(), "");
    }
    // After all runs the blockers are still in place: the directory inside occupied.txt, and plain
    // with its "kept" content.
    EXPECT_TRUE(QFileInfo(AppFile("occupied.txt/inner")).isDir());
    EXPECT_EQ(ReadAll(AppFile("plain")), "kept");
}

TEST_F(UpdateRunTest, CacheOnAnotherFileSystemStillReplacesInOneStep) {
    // The cache goes to /dev/shm, so moving a download from the cache into the application
    // directory crosses file systems.
    QTemporaryDir shm("/dev/shm/quorvix-engine-XXXXXX");
    ASSERT_TRUE(shm.isValid());
    module_ = shm.path() + "/";
    ASSERT_TRUE(QDir().mkpath(module_ + "QuorvixUpdaterCache"));
    ASSERT_TRUE(WriteFile(AppFile("tool"), "#!/bin/sh\nold\n"));
    // The old tool has mode 0750, which the replacement has to keep.
    ASSERT_EQ(::chmod(QFile::encodeName(AppFile("tool")).constData(), 0750), 0);
    release_.Publish("2", {{"tool", "#!/bin/sh\nnew\n", {}}, {"fresh.sh", "#!/bin/sh\n", {}}});

    RunOutcome outcome = Run();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_EQ(ReadAll(AppFile("tool")), "#!/bin/sh\nnew\n");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(AppFile("tool")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    EXPECT_TRUE(QFileInfo(AppFile("fresh.sh")).isExecutable()) << "a script gets execute bits";
    // Only tool and fresh.sh are there, counting hidden files, so no staging copy remains in the
    // application directory.
    EXPECT_EQ(QDir(app_).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no staged copy is left beside the targets";
    // The cache likewise keeps only conf.ini.
    EXPECT_EQ(QDir(module_ + "QuorvixUpdaterCache").entryList(QDir::Files),
              QStringList{"conf.ini"});
}

TEST_F(UpdateRunTest, UpdaterStartedByItsCopyDoesNotReplaceItselfAgainForAnEmptyHash) {
    // The updater lives in the application directory and the list cannot tell its hash: after
    // one hand-over the new updater must finish instead of handing over again and again.
    module_ = app_ + "/";
    ASSERT_TRUE(QDir().mkpath(module_ + "QuorvixUpdaterCache"));
    ASSERT_TRUE(WriteFile(AppFile("QuorvixUpdater"), "just installed"));
    release_.Publish("2", {{"QuorvixUpdater", "published", QString("")}, {"a.txt", "a", {}}});
    // UpdaterState is one shared instance. Its command line is set the way the hand-over copy
    // starts the new updater, with -replace naming the updater.
    UpdaterState& state = UpdaterState::Instance();
    ASSERT_TRUE(state.ParseCommandLine(
        {"QuorvixUpdater", "-u", release_.ManifestUrl(), "-replace", "QuorvixUpdater"}));
    RunOutcome outcome = Run();
    // The command line is reset to a bare one, or -replace would carry over into later tests that
    // share the instance.
    state.ParseCommandLine({"QuorvixUpdater"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(AppFile("TempUpdater.exe")));
    // The file keeps its content although the published one differs and its hash is empty. The
    // rest of the release still installs and is recorded.
    EXPECT_EQ(ReadAll(AppFile("QuorvixUpdater")), "just installed");
    EXPECT_EQ(ReadAll(AppFile("a.txt")), "a");
    EXPECT_EQ(InstalledVersion(), "2");
}

TEST_F(UpdateRunTest, AddressesKeepTheirQuery) {
    release_.Publish("2", {{"a.txt", "a", {}}});
    // The manifest is built by hand so that its list address carries a query and a fragment, and
    // its mirror points at /files.
    JsonValue manifest = JsonValue::object();
    manifest["latest"]["version"] = "2";
    manifest["latest"]["url"] = server_.Url("/list.json?token=abc#part");
    manifest["latest"]["mirror"] = server_.Url("/files");
    manifest["main"] = "";
    manifest["title"] = "Test application";
    server_.Serve("/m.json", WriteCompactJson(manifest).toStdString(), 200, "application/json");

    RunOutcome outcome = Run(QString::fromStdString(server_.Url("/m.json?channel=beta")));
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_EQ(ReadAll(AppFile("a.txt")), "a");
    ASSERT_EQ(server_.RequestsFor("/m.json").size(), 1u);
    // The manifest's own query reaches the server unchanged.
    EXPECT_EQ(server_.RequestsFor("/m.json")[0].target, "/m.json?channel=beta");
    ASSERT_EQ(server_.RequestsFor("/list.json").size(), 1u);
    // The list request keeps ?token=abc; the fragment #part is not part of what an HTTP client
    // sends.
    EXPECT_EQ(server_.RequestsFor("/list.json")[0].target, "/list.json?token=abc");
}

// A bind mount keeps the device number of the disk it shows, yet a rename from outside it fails
// with EXDEV: the install must still complete.
TEST_F(UpdateRunTest, InstallIntoABindMountOfTheSameDisk) {
    const QString real = root_.path() + "/real-app";
    const QString mounted = root_.path() + "/mounted-app";
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QDir().mkpath(mounted));
    // Bind mounting needs root; without it the test is skipped.
    if (::mount(QFile::encodeName(real).constData(), QFile::encodeName(mounted).constData(),
                nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "no bind mount here (needs root): " << std::strerror(errno);
    }
    // The unmount sits in a destructor, so it runs however the test body ends. MNT_DETACH lets it
    // succeed even while the mount is still in use.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(mounted)};
    app_ = mounted;
    ASSERT_TRUE(QDir::setCurrent(app_));
    ASSERT_TRUE(WriteFile(AppFile("tool"), "old"));
    release_.Publish("2", {{"tool", "new", {}}, {"sub/fresh.txt", "fresh", {}}});

    RunOutcome outcome = Run();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.messages.isEmpty())
        << (outcome.messages.isEmpty() ? "" : outcome.messages[0].text.toStdString());
    // Results are checked through the real directory that the mount shows.
    EXPECT_EQ(ReadAll(real + "/tool"), "new");
    EXPECT_EQ(ReadAll(real + "/sub/fresh.txt"), "fresh");
    // The only top-level file is tool, since sub is a directory. Hidden would also list any
    // leftover staging file.
    EXPECT_EQ(QDir(real).entryList(QDir::Files | QDir::Hidden), QStringList{"tool"})
        << "no staged copy is left beside the targets";
    EXPECT_EQ(InstalledVersion(), "2");
    // The current directory leaves the mount here, before Unmount's destructor runs at the end of
    // the body; TearDown only comes later.
    ASSERT_TRUE(QDir::setCurrent(previousDir_));
}
