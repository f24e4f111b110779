// conf.ini: every state a load can find, and the exact written form.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "shared/Crc32.h"
#include "updater/engine/UpdateEngine.h"

namespace {

// Each test gets its own temporary folder with the cache subfolder already made. The CRC32 table
// is set up before any engine is built.
class CacheFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitCrc32Table();
        ASSERT_TRUE(QDir(dir_.path()).mkdir("QuorvixUpdaterCache"));
    }
    // Builds a new engine on each call, so a test can check what a separate engine loads after
    // another one saved.
    UpdateEngine Engine() { return UpdateEngine(dir_.path() + "/", "QuorvixUpdater"); }
    QString CachePath() const { return dir_.path() + "/QuorvixUpdaterCache/conf.ini"; }
    void Write(const QByteArray& bytes) {
        QFile file(CachePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray Read() {
        QFile file(CachePath());
        // Returns empty bytes when the file cannot be opened, so a missing file reads the same as
        // an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

// A fresh file has sorted keys, debug "false", an empty version with an all-zero hash, and a
// timestamp of one or more digits with no leading zero.
const QRegularExpression kFreshFile(
    R"(^\{"debug":"false","hash":"00000000","timestamp":"[1-9][0-9]*","version":""\}$)");

}  // namespace

// A missing conf.ini and a zero-byte one must both load with no message, leave the version empty
// and debug "false", and end with a fresh file on disk.
TEST_F(CacheFileTest, MissingOrEmptyFileIsWrittenFresh) {
    for (bool empty : {false, true}) {
        if (empty) {
            Write("");
        } else {
            QFile::remove(CachePath());
        }
        UpdateEngine engine = Engine();
        EXPECT_FALSE(engine.LoadCache().has_value());
        EXPECT_EQ(engine.installedVersion, "");
        EXPECT_EQ(engine.debugText, "false");
        EXPECT_TRUE(kFreshFile.match(QString::fromUtf8(Read())).hasMatch()) << Read().constData();
    }
}

// The version is kept only when hash is exactly the uppercase CRC32 of the version text. A failed
// hash check alone keeps debug, while a field of the wrong type or a document that is not an
// object clears both. Only text that is not JSON at all yields a message.
TEST_F(CacheFileTest, LoadTakesOrForgetsTheVersion) {
    const QByteArray goodHash = GetTextCrc32("1.2").toUtf8();
    struct Case {
        QByteArray content;
        QString version;
        QString debug;
        bool parserMessage;
    } cases[] = {
        {R"({"debug":"x","hash":")" + goodHash + R"(","timestamp":"5","version":"1.2"})", "1.2",
         "x", false},
        {R"({"hash":")" + goodHash + R"(","version":"1.2"})", "1.2", "", false},  // no debug
        {R"({"debug":"x","hash":")" + goodHash.toLower() + R"(","version":"1.2"})", "", "x", false},
        {R"({"debug":"x","hash":"00000000","version":"1.2"})", "", "x", false},
        {R"({"debug":"x","hash":")" + goodHash + R"(","version":3})", "", "", false},
        {R"({"debug":"x","hash":true,"version":"1.2"})", "", "", false},
        {R"(["version"])", "", "", false},
        {"not json at all", "", "", true},
    };
    for (const Case& c : cases) {
        Write(c.content);
        UpdateEngine engine = Engine();
        const std::optional<UserMessage> message = engine.LoadCache();
        EXPECT_EQ(engine.installedVersion, c.version) << c.content.constData();
        EXPECT_EQ(engine.debugText, c.debug) << c.content.constData();
        EXPECT_EQ(message.has_value(), c.parserMessage) << c.content.constData();
        if (message) {
            EXPECT_EQ(message->caption, "");
            EXPECT_FALSE(message->text.isEmpty());
            EXPECT_EQ(message->kind, UserMessage::Kind::Note) << "no error icon, no owner";
        }
        EXPECT_EQ(Read(), c.content) << "a load that found content never rewrites the file";
    }
}

// The version holds a blank, double quotes, a non-ASCII letter and a slash: the quotes must be
// escaped, the letter written raw and the slash left alone. The hash must be the CRC32 of that
// same text.
TEST_F(CacheFileTest, SaveWritesTheExactForm) {
    UpdateEngine engine = Engine();
    engine.installedVersion = QString::fromUtf8("2.0 \"ü\"/x");
    engine.debugText = "";
    engine.SaveCache();
    const QString written = QString::fromUtf8(Read());
    const QString expected = R"(^\{"debug":"","hash":")" + GetTextCrc32(engine.installedVersion) +
                             R"(","timestamp":"[1-9][0-9]*","version":"2\.0 \\"ü\\"/x"\}$)";
    EXPECT_TRUE(QRegularExpression(expected).match(written).hasMatch()) << written.toStdString();

    UpdateEngine reloaded = Engine();
    reloaded.LoadCache();
    EXPECT_EQ(reloaded.installedVersion, engine.installedVersion);
    EXPECT_TRUE(QDir(dir_.path() + "/QuorvixUpdaterCache").entryList(QDir::Files) ==
                QStringList{"conf.ini"})
        << "no temporary file is left behind";
}

// A save that cannot be written completely (a full disk; here the process's file size limit,
// which fails writes the same way) keeps the previous file as it was.
TEST_F(CacheFileTest, FailedWriteKeepsThePreviousFile) {
    // A valid file for version 1.0, loaded first so the engine starts from it before its version
    // changes to 2.0.
    const QByteArray previous = R"({"debug":"false","hash":")" + GetTextCrc32("1.0").toUtf8() +
                                R"(","timestamp":"5","version":"1.0"})";
    Write(previous);
    UpdateEngine engine = Engine();
    engine.LoadCache();
    engine.installedVersion = "2.0";

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 16;  // fewer bytes than any conf.ini
    // A write past the size limit raises SIGXFSZ, which by default ends the process; ignoring it
    // makes the write fail instead. The old handler is put back afterwards.
    void (*previousHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    // The limit covers only this one SaveCache call and is restored right after, so the later
    // reads and the second save are not limited.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    engine.SaveCache();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(Read(), previous);
    EXPECT_EQ(QDir(dir_.path() + "/QuorvixUpdaterCache").entryList(QDir::Files),
              QStringList{"conf.ini"})
        << "the unfinished file is removed";
    // The same engine saves again with the limit lifted, and a fresh engine must load 2.0, so one
    // failed save does not stop later ones.
    engine.SaveCache();
    UpdateEngine reloaded = Engine();
    reloaded.LoadCache();
    EXPECT_EQ(reloaded.installedVersion, "2.0") << "with room again, the save succeeds";
}
