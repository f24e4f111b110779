// Update runs with a trusted publisher key (QuorvixUpdater.pub beside the updater) against a real
// server on 127.0.0.1, with keys and signatures made by the real minisign program: a signed
// release installs, and every document or file that is not the publisher's is refused with
// nothing changed.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "EngineFixture.h"
#include "MinisignTool.h"
#include "updater/app/Pause.h"
#include "updater/engine/UpdateEngine.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

// Expected messages are built from the same catalogue the engine uses, so they match in any
// language.
QString Text(const char* id) {
    return GetText(QString::fromLatin1(id));
}

// What a refused run must leave exactly as it was.
struct InstallationState {
    // The contents of a.txt, whether b.txt exists, conf.ini, and the kept manifest-signed-at time.
    QByteArray a;
    bool bExists = false;
    QByteArray confIni;
    QByteArray acceptedTime;
    // The defaulted == compares all four fields.
    bool operator==(const InstallationState&) const = default;
};

class SignedUpdateRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // curl's global initialisation runs once, before any engine in the suite.
        curl_global_init(CURL_GLOBAL_ALL);
        SetPauseScale(0);
    }

    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning());
        ASSERT_TRUE(publisher_.IsReady()) << "minisign is needed (scripts/install-deps.sh)";
        ASSERT_TRUE(stranger_.IsReady());
        // NewInstallation changes the working directory; TearDown restores the one saved here.
        previousDir_ = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(previousDir_); }

    // A fresh installation holding the old a.txt; with `trustsKey` the publisher's key lies
    // beside the updater.
    void NewInstallation(const QString& name, bool trustsKey) {
        // Each case gets its own directory under root_, so cases share no cache or files. module_
        // ends in "/" because file names are appended to it directly.
        app_ = root_.path() + "/" + name + "/app";
        module_ = root_.path() + "/" + name + "/module/";
        ASSERT_TRUE(QDir().mkpath(app_));
        ASSERT_TRUE(QDir().mkpath(module_ + "QuorvixUpdaterCache"));
        // The runs use app_ as their working directory; a.txt is written and later checked there.
        ASSERT_TRUE(QDir::setCurrent(app_));
        ASSERT_TRUE(WriteFile(app_ + "/a.txt", "old a"));
        if (trustsKey) {
            ASSERT_TRUE(WriteFile(module_ + "QuorvixUpdater.pub", publisher_.PublicKeyFile()));
        }
    }
    Signing SignedAt(const char* seconds,
                     MinisignTool::Format format = MinisignTool::Prehashed) const {
        // The trusted comment has the tab-separated form TrustedTimestamp reads: SignedAt("2000")
        // gives "timestamp:2000\tfile:m.json".
        return Signing{&publisher_, format, QString("timestamp:%1\tfile:m.json").arg(seconds)};
    }
    void PublishRelease(const QString& version, const Signing& signing) {
        // a.txt holds "<version> a" and b.txt holds "b". Empty hashes make Publish compute CRCs,
        // and no main program is named.
        release_.Publish(version, {{"a.txt", version.toUtf8() + " a", {}}, {"b.txt", "b", {}}}, "",
                         signing);
    }
    RunOutcome Run() {
        // Each call builds a fresh engine and reloads the cache from disk, so a run sees only what
        // earlier runs saved.
        UpdateEngine engine(module_, "QuorvixUpdater");
        engine.LoadCache();
        return RunUpdateWorker(engine, release_.ManifestUrl());
    }
    RunOutcome CheckOnly() {
        UpdateEngine engine(module_, "QuorvixUpdater");
        engine.LoadCache();
        return RunCheckOnly(engine, release_.ManifestUrl());
    }
    QString InstalledVersion() {
        UpdateEngine engine(module_, "QuorvixUpdater");
        engine.LoadCache();
        return engine.installedVersion;
    }
    InstallationState State() {
        // Called for its side effect, so the before and after states both include conf.ini.
        InstalledVersion();  // conf.ini exists from here on, as after any start
        return InstallationState{ReadAll(app_ + "/a.txt"), QFile::exists(app_ + "/b.txt"),
                                 ReadAll(module_ + "QuorvixUpdaterCache/conf.ini"),
                                 ReadAll(module_ + "QuorvixUpdaterCache/manifest-signed-at")};
    }
    size_t FileRequests() {
        size_t count = 0;
        for (const RecordedRequest& request : server_.Requests()) {
            // rfind with position 0 acts as a starts-with test on the request path.
            count += request.path.rfind("/files/", 0) == 0 ? 1 : 0;
        }
        return count;
    }
    QString ListUrl() const { return QString::fromStdString(server_.Url("/list.json")); }

    QTemporaryDir root_;
    QString app_;
    QString module_;
    QString previousDir_;
    TestServer server_{TestServer::Http};
    Publisher release_{server_};
    MinisignTool publisher_;
    MinisignTool stranger_;
};

}  // namespace

TEST_F(SignedUpdateRunTest, SignedReleaseInstallsAndIsCheckedAgain) {
    const struct {
        const char* shows;
        bool trustsKey;
        Signing signing;
        const char* acceptedTime;  // what the installation keeps afterwards
    } cases[] = {
        {"prehashed signatures", true, SignedAt("2000"), "2000\n"},
        {"legacy signatures", true, SignedAt("2000", MinisignTool::Legacy), "2000\n"},
        {"minisign's own trusted comment", true, Signing{&publisher_}, nullptr},
        {"no key: an unsigned release", false, Signing{}, ""},
    };
    // row gives every case its own installation directory.
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        NewInstallation(QString::number(row++), c.trustsKey);
        PublishRelease("2.0", c.signing);
        // A second run against the same release must also succeed, so meeting the same signing
        // time again is not treated as a replay.
        for (int run = 0; run < 2; ++run) {  // the second run checks the same release again
            const RunOutcome outcome = Run();
            EXPECT_EQ(outcome.exitCode, 0);
            EXPECT_TRUE(outcome.messages.isEmpty()) << outcome.messages.value(0).text.toStdString();
        }
        EXPECT_EQ(ReadAll(app_ + "/a.txt"), "2.0 a");
        EXPECT_EQ(ReadAll(app_ + "/b.txt"), "b");
        EXPECT_EQ(InstalledVersion(), "2.0");
        const QByteArray kept = ReadAll(module_ + "QuorvixUpdaterCache/manifest-signed-at");
        // nullptr stands for minisign's own comment, whose timestamp is the real signing time. For
        // an unsigned release the file is missing and reads as "".
        if (c.acceptedTime) {
            EXPECT_EQ(kept, c.acceptedTime);
        } else {
            EXPECT_GT(kept.trimmed().toLongLong(), 1700000000) << "minisign's signing time";
        }
    }
}

TEST_F(SignedUpdateRunTest, WhatIsNotThePublishersIsRefusedWithNothingChanged) {
    // Refusal messages name the document's URL.
    const QString manifestRefused =
        FormatText(Text("TEXT_ERROR_SIGNATURE_MANIFEST"), {release_.ManifestUrl()});
    const QString listRefused = FormatText(Text("TEXT_ERROR_SIGNATURE_FILELIST"), {ListUrl()});
    const struct {
        const char* shows;
        std::function<void()> arrange;  // after release 2.0, signed at 2000, is published
        QString message;
        // When only the list or a file is refused, check-only never meets the refusal and exits 16
        // instead of 0. Its message is compared only when it exits 0.
        int checkOnlyExit;  // the check-only mode reads the manifest alone
        size_t fileRequests = 0;
        // Both documents were the publisher's: their signing time is kept, only files refused.
        const char* acceptedTimeAfter = nullptr;
    } cases[] = {
        {"list changed after signing",
         [&] {
             // ListBytes returns a copy, so list_ and its signature stay as published while the
             // served list changes.
             server_.Serve("/list.json",
                           release_.ListBytes().replace("b.txt", "c.txt").toStdString());
         },
         listRefused, 16},
        {"manifest changed after signing",
         [&] {
             server_.Serve("/m.json",
                           release_.ManifestBytes().replace("/files", "/elsewhere").toStdString());
         },
         manifestRefused, 0},
        {"signatures by another key",
         [&] {
             // Everything is republished with the stranger's signatures, so the manifest fails
             // first.
             PublishRelease("2.0", Signing{&stranger_, MinisignTool::Prehashed, "timestamp:2000"});
         },
         manifestRefused, 0},
        {"manifest signature missing",
         [&] { server_.Serve("/m.json.minisig", "<html>404 Not Found</html>", 404, "text/html"); },
         manifestRefused, 0},
        {"list signature missing",
         [&] { server_.Serve("/list.json.minisig", "", 404, "text/html"); }, listRefused, 16},
        {"manifest signed without a timestamp",
         [&] {
             // This trusted comment has no timestamp field.
             PublishRelease("2.0", Signing{&publisher_, MinisignTool::Prehashed, "release 2.0"});
         },
         manifestRefused, 0},
        {"older manifest replayed",
         [&] {
             // Installing 3.0 keeps signing time 3000. Republishing 2.0 signed at 2000 is then
             // older than the kept time.
             PublishRelease("3.0", SignedAt("3000"));
             ASSERT_TRUE(Run().messages.isEmpty());
             PublishRelease("2.0", SignedAt("2000"));
         },
         manifestRefused, 0},
        {"signed list without sha256",
         [&] {
             // An unsigned publish writes a list without sha256. Signing exactly those bytes gives
             // valid signatures over a list that lacks sha256.
             PublishRelease("2.0", Signing{});
             server_.Serve("/m.json.minisig",
                           publisher_.Sign(release_.ManifestBytes()).toStdString());
             server_.Serve("/list.json.minisig",
                           publisher_.Sign(release_.ListBytes()).toStdString());
         },
         FormatText(Text("TEXT_ERROR_SHA256_MISSING"), {ListUrl()}), 16},
        {"file bytes differ from sha256 under a forged CRC",
         [&] {
             // The list gives a.txt the CRC of "evil a" but the sha256 of "2.0 a". Serving "evil
             // a" passes the CRC and fails the sha256 check after one file request. Both documents
             // were accepted, so 2000 is kept.
             release_.Publish("2.0", {{"a.txt", "2.0 a", HashOf("evil a")}, {"b.txt", "b", {}}}, "",
                              SignedAt("2000"));
             server_.Serve("/files/a.txt", "evil a");
         },
         FormatText(Text("TEXT_ERROR_DOWNLOAD"), {"a.txt", kHashMismatchResult}), 16, 1, "2000\n"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        NewInstallation(QString::number(row++), true);
        PublishRelease("2.0", SignedAt("2000"));
        c.arrange();
        // The state is taken, and requests cleared, after arrange, so its own runs and fetches
        // don't count.
        InstallationState before = State();
        server_.ClearRequests();

        const RunOutcome outcome = Run();
        // A refused run ends the process with exit code 0, and the refusal is its first message.
        EXPECT_TRUE(outcome.endsProcess);
        EXPECT_EQ(outcome.exitCode, 0);
        ASSERT_FALSE(outcome.messages.isEmpty());
        EXPECT_EQ(outcome.messages[0].text, c.message);
        // Where the documents were accepted, their signing time is expected to be recorded.
        if (c.acceptedTimeAfter) {
            before.acceptedTime = c.acceptedTimeAfter;
        }
        EXPECT_TRUE(before == State()) << "the installation changed";
        EXPECT_EQ(FileRequests(), c.fileRequests);

        const RunOutcome check = CheckOnly();
        EXPECT_EQ(check.exitCode, c.checkOnlyExit);
        if (c.checkOnlyExit == 0) {
            EXPECT_EQ(check.messages.value(0).text, c.message);
        }
    }
}

TEST_F(SignedUpdateRunTest, UnreadableKeyFileStopsEveryRun) {
    NewInstallation("damaged", true);
    PublishRelease("2.0", SignedAt("2000"));
    const QString keyFile = module_ + "QuorvixUpdater.pub";
    const QString refused = FormatText(Text("TEXT_ERROR_TRUSTED_KEY"), {keyFile});
    // A key file holding only a comment line and an empty key file must both be refused.
    for (const QByteArray& damaged : {QByteArray("untrusted comment: x\n"), QByteArray()}) {
        ASSERT_TRUE(WriteFile(keyFile, damaged));
        const RunOutcome outcome = Run();
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.messages.value(0).text, refused);
        const RunOutcome check = CheckOnly();
        EXPECT_EQ(check.exitCode, 0);
        EXPECT_EQ(check.messages.value(0).text, refused);
    }
    EXPECT_EQ(ReadAll(app_ + "/a.txt"), "old a");
    // Requests are never cleared in this test, so this covers both runs for both damaged files.
    EXPECT_TRUE(server_.Requests().empty()) << "nothing is fetched without a usable key";
}
