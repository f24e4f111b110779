// publish and verify as a publisher runs them: real checker processes, a real static file
// server on 127.0.0.1 serving the published folder, and the real updater bringing an
// application up to date from it.

#include "MinisignTool.h"
#include "ReleaseTree.h"
#include "shared/Crc32.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>

namespace {

// exitCode stays -1 when the program timed out or ended abnormally, so any test asserting exit
// code 0 or 1 fails in that case.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program with no display at all, as on a build machine.
Outcome Run(const QString& program, const QStringList& arguments,
            const QString& workingDirectory = QString()) {
    // Each program gets at most 120 seconds. On a timeout or a crash the process is killed and
    // reaped, and the default Outcome comes back with empty output.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With both display variables removed, a program needing a graphical session cannot find one
    // and must work from the console alone.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

// The checker program comes from the QUORVIX_CHECKER_PATH macro and runs in the test's own working
// directory.
Outcome RunChecker(const QStringList& arguments) {
    return Run(QUORVIX_CHECKER_PATH, arguments);
}

// An unreadable file yields the text "<missing>" rather than empty bytes, so an absent file never
// compares equal to an empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The fatal ASSERT inside this void helper returns only from the helper, so a failed open does not
// stop the calling test by itself.
void Replace(const QString& path, const QByteArray& bytes) {
    QFile::remove(path);  // a new file: the release keeps its own (hard-linked) copy
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every file (with its bytes) and folder below root, hidden ones included.
std::map<QString, QByteArray> Snapshot(const QString& root) {
    // Keys are paths relative to root, so snapshots of identically filled trees compare equal.
    // Folders get a "<folder>" marker, so an added or removed empty folder also changes the map.
    std::map<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries[QDir(root).relativeFilePath(path)] =
            it.fileInfo().isDir() ? QByteArray("<folder>") : ReadAll(path);
    }
    return entries;
}

// The demonstration's static file server on a free port, serving a folder as it is on disk.
class SiteServer {
public:
    // The server must print its port as the first line of standard output. If nothing arrives
    // within 30 seconds, m_port stays 0 and IsRunning reports false.
    explicit SiteServer(const QString& folder) {
        m_process.start(QUORVIX_FILE_SERVER_PATH, {folder});
        if (m_process.waitForReadyRead(30000)) {
            m_port = m_process.readLine().trimmed().toInt();
        }
    }
    // The server first gets a polite terminate. It is killed only if it has not exited after 10
    // seconds, so no server outlives the test.
    ~SiteServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool IsRunning() const { return m_port > 0; }
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

private:
    QProcess m_process;
    // Stays 0 until the port line is read, and also when that line is not a number, since toInt
    // then returns 0.
    int m_port = 0;
};

// A release of the sample application: start.sh, VERSION, data and a document, and the updater.
void FillRelease(const ReleaseTree& release, const QByteArray& version, bool withUpdater = true) {
    // The main script does nothing but exit 0. Below, the owner execute bit is added to whatever
    // mode the new file got.
    release.File("start.sh", "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(release.Path("start.sh"),
                          QFile::permissions(release.Path("start.sh")) | QFileDevice::ExeOwner);
    // The version is written into VERSION, settings.ini and the guide, so each of these files
    // shows which release an updated application holds.
    release.File("VERSION", version + "\n");
    release.File("data/settings.ini", "[app]\nversion=" + version + "\n");
    release.File("docs/user guide.txt", "Guide for " + version + "\n");
    // Without the updater copied in, publish warns that the release holds no QuorvixUpdater, as
    // the first publishing test checks.
    if (withUpdater) {
        QFile::copy(QUORVIX_UPDATER_PATH, release.Path("QuorvixUpdater"));
    }
}

// In the returned list, index 7 is the value after "--main". The with lambda in
// RefusalsWriteNothing overwrites that slot.
QStringList PublishArguments(const ReleaseTree& release, const QString& version,
                             const QString& baseUrl, const QString& site) {
    return {"publish", release.Root(), "--version", version, "--base-url",
            baseUrl,   "--main",       "start.sh",  "-o",    site};
}

// InitCrc32Table runs before every test, so the CRC-32 table is ready before GetFileCrc32 is
// called in the verify test.
class Publishing : public ::testing::Test {
protected:
    void SetUp() override { InitCrc32Table(); }
};

TEST_F(Publishing, WritesTheVersionBesideEarlierOnesAndSaysWhatToSign) {
    ReleaseTree release;
    ReleaseTree work;
    FillRelease(release, "2.1", false);
    const QString site = work.Path("site/app");  // created as needed
    // The version contains a space, and the main is given as "./start.sh". The manifest below
    // shows the space encoded as %20 in URLs and the main reduced to "start.sh", while the folder
    // on disk keeps the space.
    const Outcome published =
        RunChecker({"publish", release.Root(), "--version", "2.1 beta", "--base-url",
                    "https://example.com/app/", "--main", "./start.sh", "--title", "App update",
                    "--help-url", "https://example.com/help", "-o", site});
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    EXPECT_TRUE(published.err.contains("holds no QuorvixUpdater")) << published.err.toStdString();
    // The printed signing command single-quotes the list path because of its space, and leaves the
    // manifest path bare.
    EXPECT_TRUE(published.out.contains("minisign -Sm " + site.toUtf8() + "/manifest.json '" +
                                       site.toUtf8() + "/2.1 beta/files.json'\n"))
        << published.out.toStdString();

    // The manifest is compact JSON with keys in sorted order. The trailing slash of the base URL
    // produces no double slash before the version folder.
    EXPECT_EQ(ReadAll(site + "/manifest.json"),
              QByteArray(R"({"help":"https://example.com/help","latest":{"mirror":)"
                         R"("https://example.com/app/2.1%20beta/files","url":)"
                         R"("https://example.com/app/2.1%20beta/files.json","version":"2.1 beta"},)"
                         R"("main":"start.sh","title":"App update"})"));
    // With "-o -" the scan goes to standard output, and the published list must equal it byte for
    // byte.
    const Outcome scanned = RunChecker({"scan", release.Root(), "-o", "-"});
    EXPECT_EQ(ReadAll(site + "/2.1 beta/files.json"), scanned.out);
    // Hard links: the mirror costs no second copy of the release.
    struct stat original {};
    struct stat mirrored {};
    // An equal inode for the release file and its mirror shows that the mirror is a hard link, not
    // a copy.
    ASSERT_EQ(::stat(QFile::encodeName(release.Path("docs/user guide.txt")), &original), 0);
    ASSERT_EQ(::stat(QFile::encodeName(site + "/2.1 beta/files/docs/user guide.txt"), &mirrored),
              0);
    EXPECT_EQ(original.st_ino, mirrored.st_ino);
    EXPECT_EQ(ReadAll(site + "/2.1 beta/files/start.sh"), ReadAll(release.Path("start.sh")));

    // The next version: the earlier folder stays byte for byte; no temporary folder is left.
    std::map<QString, QByteArray> before = Snapshot(site + "/2.1 beta");
    release.File("VERSION", "2.2\n");
    const Outcome next =
        RunChecker({"publish", release.Root(), "--version", "2.2", "--base-url",
                    "https://example.com/app", "--main", "start.sh", "--sha256", "-o", site});
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    release.File("VERSION", "2.1\n");  // hard links: the earlier file is this one
    // The comparison runs only after VERSION is set back, so only a change made by the second
    // publish can make it fail.
    EXPECT_EQ(Snapshot(site + "/2.1 beta"), before);
    // Only the two version folders and the manifest remain, so neither publish left a temporary
    // folder behind.
    EXPECT_EQ(QDir(site).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"2.1 beta", "2.2", "manifest.json"}));
    EXPECT_TRUE(ReadAll(site + "/manifest.json").contains(R"("version":"2.2")"));
    // Readable by a web server running as another user, like every other new folder.
    EXPECT_EQ(QFileInfo(site + "/2.2").permissions(), QFileInfo(site).permissions());
}

TEST_F(Publishing, CopiesWhereNoHardLinkIsPossible) {
    // When the check below holds, this folder lies on a different file system from the work tree.
    // Hard links from it into the site then cannot be made, and publish must copy instead.
    QTemporaryDir otherFileSystem("/dev/shm/quorvix-publish-XXXXXX");
    ReleaseTree work;
    struct stat shm {};
    struct stat tmp {};
    // The test skips unless the folder was created, both stat calls succeed and the two device
    // numbers differ.
    if (!otherFileSystem.isValid() || ::stat("/dev/shm", &shm) != 0 ||
        ::stat(QFile::encodeName(work.Root()), &tmp) != 0 || shm.st_dev == tmp.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    }
    QDir().mkpath(otherFileSystem.filePath("bin"));
    QFile script(otherFileSystem.filePath("bin/start.sh"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n");
    script.close();
    QFile::setPermissions(script.fileName(),
                          QFile::permissions(script.fileName()) | QFileDevice::ExeOwner);
    const QString site = work.Path("site");
    const Outcome outcome =
        RunChecker({"publish", otherFileSystem.path(), "--version", "1", "--base-url",
                    "http://example.com", "--main", "bin/start.sh", "-o", site});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // The summary line counts the single file as copied and none as hard-linked.
    EXPECT_TRUE(outcome.out.contains("(0 hard-linked, 1 copied)")) << outcome.out.toStdString();
    EXPECT_EQ(ReadAll(site + "/1/files/bin/start.sh"), "#!/bin/sh\n");
    // The copy must keep the owner execute bit that was set on the source script.
    EXPECT_TRUE(QFileInfo(site + "/1/files/bin/start.sh").isExecutable());
}

TEST_F(Publishing, RefusalsWriteNothing) {
    ReleaseTree release;
    ReleaseTree work;
    ReleaseTree badNames;
    FillRelease(release, "2.0");
    FillRelease(badNames, "2.0");
    // RawFile creates a file whose name holds a byte that is not valid UTF-8. It is checked so the
    // case below really has such a name.
    ASSERT_TRUE(badNames.RawFile("data", "caf\xE9.ini", "x"));
    ReleaseTree unreadable;
    FillRelease(unreadable, "2.0");
    // A link pointing at a target that does not exist makes data/gone.ini impossible to read.
    unreadable.Link("data/gone.ini", "nowhere");
    const QString site = work.Path("site");
    const QString base = "https://example.com/app";
    // A successful 2.0 publish comes first. It gives the "already published" case something to
    // hit, and the snapshot taken here is what every refusal must leave unchanged.
    ASSERT_EQ(RunChecker(PublishArguments(release, "2.0", base, site)).exitCode, 0);
    const std::map<QString, QByteArray> published = Snapshot(site);

    struct Case {
        const char* shows;
        QStringList arguments;
        int exitCode;
        const char* says;
    };
    // with builds arguments for the good release and lets a case replace only the version, main or
    // base URL. The defaults are valid, so each case breaks exactly one thing.
    auto with = [&](const QString& version, const QString& mainProgram = "start.sh",
                    const QString& baseUrl = "https://example.com/app") {
        QStringList arguments = PublishArguments(release, version, baseUrl, site);
        // Index 7 is the slot right after "--main" in the list PublishArguments returns.
        arguments[7] = mainProgram;
        return arguments;
    };
    const QString root = release.Root();
    // Exit code 1 marks a refused publish. Exit code 2 marks a misuse of the command line, which
    // must also print "Usage:", as the loop checks.
    const std::vector<Case> cases = {
        {"a version already published", with("2.0"), 1, "version 2.0 is already published"},
        {"an empty version", with(""), 1, "the version is empty"},
        {"the version .", with("."), 1, "cannot name a folder"},
        {"the version ..", with(".."), 1, "cannot name a folder"},
        {"a version with /", with("2/1"), 1, "contains a path separator"},
        {"a version with \\", with("2\\1"), 1, "contains a path separator"},
        {"a main that is not in the release", with("2.1", "nope.sh"), 1,
         "--main nope.sh is not a file of the release"},
        {"a main that is a folder", with("2.1", "data"), 1, "is not a file of the release"},
        {"a base URL that is not http", with("2.1", "start.sh", "ftp://example.com/app"), 1,
         "is not an http or https address"},
        {"a base URL without scheme", with("2.1", "start.sh", "example.com/app"), 1,
         "is not an http or https address"},
        {"a name that is not UTF-8", PublishArguments(badNames, "2.1", base, site), 1,
         "not valid UTF-8: data/caf\\xE9.ini"},
        {"a file that cannot be read", PublishArguments(unreadable, "2.1", base, site), 1,
         "cannot read data/gone.ini"},
        {"a release that does not exist",
         {"publish", work.Path("none"), "--version", "2.1", "--base-url", base, "--main",
          "start.sh", "-o", site},
         1,
         "is not a directory"},
        {"a site inside the release", PublishArguments(release, "2.1", base, root + "/site"), 1,
         "lies inside the release"},
        {"no --main",
         {"publish", root, "--version", "2.1", "--base-url", base, "-o", site},
         2,
         "publish needs --main"},
        {"no -o",
         {"publish", root, "--version", "2.1", "--base-url", base, "--main", "start.sh"},
         2,
         "publish needs -o"},
        {"no --version",
         {"publish", root, "--base-url", base, "--main", "start.sh", "-o", site},
         2,
         "publish needs --version"},
        {"an unknown option", with("2.1") + QStringList{"--frobnicate"}, 2,
         "unknown option --frobnicate"},
        {"two release folders", with("2.1") + QStringList{root}, 2, "exactly one release"},
    };
    // Every refusal must print nothing on standard output and leave the site exactly as the
    // snapshot recorded it.
    for (const Case& c : cases) {
        const Outcome outcome = RunChecker(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.shows;
        EXPECT_TRUE(outcome.err.contains(c.says)) << c.shows << ": " << outcome.err.toStdString();
        EXPECT_EQ(outcome.err.contains("Usage:"), c.exitCode == 2) << c.shows;
        EXPECT_TRUE(outcome.out.isEmpty()) << c.shows;
        EXPECT_EQ(Snapshot(site), published) << c.shows;
    }
    // The case that names a site inside the release must not have created that folder either.
    EXPECT_FALSE(QFileInfo::exists(root + "/site"));
}

// The application directory of an installed 1.0 with its updater.
void Install(const ReleaseTree& app) {
    // An installed 1.0 is simply a full 1.0 release with the updater copied in.
    FillRelease(app, "1.0");
}

// The updater runs in console mode with the manifest URL after -u, and with the application folder
// as its working directory.
Outcome RunUpdater(const ReleaseTree& app, const QString& manifestUrl) {
    return Run(app.Path("QuorvixUpdater"), {"--console", "-u", manifestUrl}, app.Root());
}

TEST_F(Publishing, BringsAnApplicationFrom10To20To21) {
    ReleaseTree release20;
    ReleaseTree release21;
    ReleaseTree site;
    ReleaseTree app;
    ReleaseTree lateClient;
    FillRelease(release20, "2.0");
    release20.File("data/colours.txt", "red\ngreen\n");
    FillRelease(release21, "2.1");
    release21.File("data/colours.txt", "red\ngreen\nblue\n");
    // The server serves the whole site tree. Publishing writes into site/app, which the server
    // offers as /app/.
    SiteServer server(site.Root());
    ASSERT_TRUE(server.IsRunning());
    const QString base = server.Url("/app/");
    const QString manifest = server.Url("/app/manifest.json");

    ASSERT_EQ(RunChecker(PublishArguments(release20, "2.0", base, site.Path("app"))).exitCode, 0);
    // A client that read this manifest just before 2.1 comes out.
    ASSERT_TRUE(QFile::copy(site.Path("app/manifest.json"), site.Path("app/manifest-2.0.json")));

    Install(app);
    Outcome run = RunUpdater(app, manifest);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReadAll(app.Path("VERSION")), "2.0\n");
    EXPECT_EQ(ReadAll(app.Path("data/colours.txt")), "red\ngreen\n");
    EXPECT_EQ(ReadAll(app.Path("docs/user guide.txt")), "Guide for 2.0\n");
    // The updater records the version it installed in its cache file conf.ini.
    EXPECT_TRUE(ReadAll(app.Path("QuorvixUpdaterCache/conf.ini")).contains(R"("version":"2.0")"));

    ASSERT_EQ(RunChecker(PublishArguments(release21, "2.1", base, site.Path("app"))).exitCode, 0);
    Install(lateClient);
    // A client still holding the 2.0 manifest after 2.1 came out must get a complete 2.0, because
    // publishing 2.1 leaves the 2.0 folder untouched.
    run = RunUpdater(lateClient, server.Url("/app/manifest-2.0.json"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReadAll(lateClient.Path("VERSION")), "2.0\n") << "every 2.0 file is still there";
    EXPECT_EQ(ReadAll(lateClient.Path("data/settings.ini")), "[app]\nversion=2.0\n");

    run = RunUpdater(app, manifest);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(ReadAll(app.Path("VERSION")), "2.1\n");
    EXPECT_EQ(ReadAll(app.Path("data/colours.txt")), "red\ngreen\nblue\n");
    EXPECT_TRUE(ReadAll(app.Path("QuorvixUpdaterCache/conf.ini")).contains(R"("version":"2.1")"));

    // verify checks the latest version. Six files are counted: the five from FillRelease, the
    // updater included, plus colours.txt.
    const Outcome verified = RunChecker({"verify", manifest});
    EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString() << verified.err.toStdString();
    EXPECT_TRUE(verified.out.contains("Version 2.1: 6 files checked"))
        << verified.out.toStdString();
    // Standard error is a pipe here, and verify must write no progress line to it.
    EXPECT_TRUE(verified.err.isEmpty())
        << "no progress line in a pipe: " << verified.err.toStdString();
}

// toHex yields lower-case hex digits, which is the form the matching-sha256 case needs.
QByteArray Sha256Of(const QString& path) {
    return QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256).toHex();
}

// Adds a sha256 member to the entry of `name` in the version's file list.
void AddSha256(const QString& site, const QString& name, const QByteArray& sha256) {
    // Only the 2.0 list is edited, the version every per-case site starts with.
    const QString list = site + "/2.0/files.json";
    QByteArray text = ReadAll(list);
    // This edit works only when the entry ends with its name member followed by "}". Otherwise
    // replace finds nothing, and the list is rewritten unchanged.
    text.replace(R"("name":")" + name.toUtf8() + R"("})",
                 R"("name":")" + name.toUtf8() + R"(","sha256":")" + sha256 + R"("})");
    Replace(list, text);
}

// Writes the minisign signature of the document at `path` beside it.
void SignFile(const MinisignTool& signer, const QString& path,
              const QString& trustedComment = QString()) {
    // The signature is made in prehashed mode. A trusted comment is passed only when the caller
    // gives one.
    const QByteArray signature =
        signer.Sign(ReadAll(path), MinisignTool::Prehashed, trustedComment);
    ASSERT_FALSE(signature.isEmpty()) << path.toStdString();
    Replace(path + ".minisig", signature);
}

TEST_F(Publishing, VerifyNamesWhatAClientWouldNotGet) {
    ReleaseTree release;
    ReleaseTree sites;
    ReleaseTree work;
    FillRelease(release, "2.0");
    // This file has the shape of a minisign public key but holds no usable key. The "cannot read
    // the key" case uses it.
    work.File("QuorvixUpdater.pub", "untrusted comment: minisign public key\nRWQ=\n");
    SiteServer server(sites.Root());
    ASSERT_TRUE(server.IsRunning());
    // This is the CRC-32 text of VERSION as the file list records it. Cases swap it for "0BADBEEF"
    // so the list disagrees with the mirror.
    const QString versionHash = GetFileCrc32(release.Path("VERSION"));
    MinisignTool publisher;
    MinisignTool stranger;
    // Both signers must be ready before any case runs, and the failure message names the minisign
    // program.
    ASSERT_TRUE(publisher.IsReady() && stranger.IsReady()) << "needs the minisign program";
    work.File("publisher.pub", publisher.PublicKeyFile());
    const QStringList withKey = {"--key", work.Path("publisher.pub")};
    // Version 2.1 published over the row's site with sha256 and both documents signed, as a
    // publisher ships it; `signer` signs the manifest.
    auto signedSite = [&](const QString& site, const MinisignTool& signer) {
        // A site's path below sites.Root() is its URL path on the server. For example,
        // sites.Root() + "/site10" is served at Url("/site10").
        const QString base = server.Url(site.mid(sites.Root().size()));
        const Outcome published =
            RunChecker(PublishArguments(release, "2.1", base, site) + QStringList{"--sha256"});
        ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
        SignFile(signer, site + "/manifest.json");
        // The list is always signed by the publisher, so only the manifest's signer varies, as the
        // "another key" case needs.
        SignFile(publisher, site + "/2.1/files.json");
    };

    struct Case {
        const char* shows;
        std::function<void(const QString& site)> change;
        QStringList extra;
        int exitCode;
        const char* says;
    };
    // Cases without a key verify 2.0 and expect five files, the ones FillRelease writes, the
    // updater included.
    const std::vector<Case> cases = {
        {"an intact site", [](const QString&) {}, {}, 0, "5 files checked"},
        {"a changed mirror file",
         [](const QString& site) { Replace(site + "/2.0/files/data/settings.ini", "[app]\n"); },
         {},
         1,
         "stale      data/settings.ini (CRC-32 "},
        {"a deleted mirror file",
         [](const QString& site) { QFile::remove(site + "/2.0/files/docs/user guide.txt"); },
         {},
         1,
         "missing    docs/user guide.txt (HTTP 404)"},
        {"a changed list",
         [&](const QString& site) {
             // Changing only the VERSION checksum makes the list disagree with an otherwise intact
             // mirror file.
             QByteArray list = ReadAll(site + "/2.0/files.json");
             list.replace(versionHash.toUtf8(), "0BADBEEF");
             Replace(site + "/2.0/files.json", list);
         },
         {},
         1,
         "stale      VERSION (CRC-32 "},
        {"a deleted list",
         [](const QString& site) { QFile::remove(site + "/2.0/files.json"); },
         {},
         1,
         "files.json is missing (HTTP 404)"},
        {"a matching sha256",
         [](const QString& site) {
             // Adds the correct digest, so verify must report no failures.
             AddSha256(site, "VERSION", Sha256Of(site + "/2.0/files/VERSION"));
         },
         {},
         0,
         ", 0 failed."},
        {"a wrong sha256",
         [](const QString& site) { AddSha256(site, "VERSION", QByteArray(64, 'a')); },
         {},
         1,
         "mismatched VERSION (sha256 differs from the list)"},
        {"an upper-case sha256",
         [](const QString& site) {
             AddSha256(site, "VERSION", Sha256Of(site + "/2.0/files/VERSION").toUpper());
         },
         {},
         1,
         // The updater refuses such a list as a whole, and verify says so.
         "cannot use the file list"},
        {"a key that is not a file",
         [](const QString&) {},
         {"--key", work.Path("none.pub")},
         1,
         "is not a file"},
        {"a key file that is no minisign key",
         [](const QString&) {},
         {"--key", work.Path("QuorvixUpdater.pub")},
         1,
         "cannot read the key"},
        {"a signed site with its key", [&](const QString& site) { signedSite(site, publisher); },
         withKey, 0, "Version 2.1: 5 files checked, "},
        {"a manifest changed after signing",
         [&](const QString& site) {
             // The manifest is edited after it was signed, so its signature no longer matches.
             signedSite(site, publisher);
             QByteArray manifest = ReadAll(site + "/manifest.json");
             manifest.replace(R"("main":"start.sh")", R"("main":"VERSION")");
             Replace(site + "/manifest.json", manifest);
         },
         withKey, 1,
         "refuses the manifest {site}/manifest.json: its signature {site}/manifest.json.minisig "
         "does not match"},
        {"a list changed after signing",
         [&](const QString& site) {
             signedSite(site, publisher);
             QByteArray list = ReadAll(site + "/2.1/files.json");
             list.replace(versionHash.toUtf8(), "0BADBEEF");
             Replace(site + "/2.1/files.json", list);
         },
         withKey, 1,
         "refuses the file list {site}/2.1/files.json: its signature "
         "{site}/2.1/files.json.minisig does not match"},
        {"a manifest signed by another key",
         [&](const QString& site) { signedSite(site, stranger); }, withKey, 1,
         "refuses the manifest {site}/manifest.json: its signature {site}/manifest.json.minisig "
         "was made by another key"},
        {"a list without its signature",
         [&](const QString& site) {
             signedSite(site, publisher);
             QFile::remove(site + "/2.1/files.json.minisig");
         },
         withKey, 1,
         "refuses the file list {site}/2.1/files.json: its signature "
         "{site}/2.1/files.json.minisig is missing (HTTP 404)"},
        {"a deleted list under a key",
         [&](const QString& site) {
             signedSite(site, publisher);
             QFile::remove(site + "/2.1/files.json");
         },
         withKey, 1, "the file list {site}/2.1/files.json is missing (HTTP 404)"},
        {"a manifest signed without a timestamp",
         [&](const QString& site) {
             signedSite(site, publisher);
             // Re-signing with only a trusted comment naming the file leaves the manifest
             // signature without the timestamp verify requires.
             SignFile(publisher, site + "/manifest.json", "file:manifest.json");
         },
         withKey, 1, "its signature {site}/manifest.json.minisig has no timestamp"},
        {"a signed list without sha256",
         [&](const QString& site) {
             // Both 2.0 documents are signed without publishing 2.1 with --sha256. The signed list
             // therefore lacks sha256, and verify refuses it under a key.
             SignFile(publisher, site + "/manifest.json");
             SignFile(publisher, site + "/2.0/files.json");
         },
         withKey, 1, "refuses the file list {site}/2.0/files.json: \"start.sh\" has no sha256"},
    };
    // Each case gets its own folder, /site0, /site1 and so on, with a fresh 2.0 publish. No change
    // can leak from one case into the next.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QString folder = QStringLiteral("/site%1").arg(i);
        ASSERT_EQ(
            RunChecker(PublishArguments(release, "2.0", server.Url(folder), sites.Root() + folder))
                .exitCode,
            0);
        c.change(sites.Root() + folder);
        const Outcome outcome =
            RunChecker(QStringList{"verify", server.Url(folder + "/manifest.json")} + c.extra);
        // Standard output and standard error are joined, because the expected message may appear
        // on either stream.
        const QByteArray said = outcome.out + outcome.err;
        const QByteArray says =
            QString::fromUtf8(c.says).replace("{site}", server.Url(folder)).toUtf8();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.shows << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(says)) << c.shows << ": " << said.toStdString();
        // When a failing verify got far enough to print a count, exactly one failure must be
        // counted, since each case breaks one thing only.
        if (c.exitCode == 1 && outcome.out.contains("checked")) {
            EXPECT_TRUE(outcome.out.contains(", 1 failed."))
                << c.shows << ": " << said.toStdString();
        }
    }
}

}  // namespace
