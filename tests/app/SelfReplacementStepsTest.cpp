/*
 * Tests the file steps of self-replacement: ReplaceWithCopy puts a new updater, held in a
 * temporary copy, under the target name, RemoveLeftoverCopy ends and deletes that copy later, and
 * IsReplaceableName limits which names may be targets. The fixture sets the pause scale to 0.001
 * and restores 1.0 after each test. It writes the copy with mode 0744 into a fresh temporary
 * directory and checks failures against a caption carrying a step mark and a text naming the path
 * and the system error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantList>

#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "updater/app/Pause.h"
#include "updater/app/SelfReplacementSteps.h"
#include "updater/texts/TextCatalogue.h"
#include "updater/texts/TextFormat.h"

namespace {

class SelfReplacementSteps : public ::testing::Test {
protected:
    void SetUp() override {
        SetPauseScale(0.001);
        ASSERT_TRUE(dir_.isValid());
        copy_ = dir_.filePath("TempUpdater.exe");
        target_ = dir_.filePath("QuorvixUpdater");
        Write(copy_, "new updater");
        // Owner read, write and execute plus group and other read, that is 0744; the tests rely on
        // the copy being readable but not runnable by group and others.
        QFile::setPermissions(copy_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ReadOther);
    }
    void TearDown() override { SetPauseScale(1.0); }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Builds the message a failing step should give: the error caption with a mark such as " #1"
    // appended, and the self-update text filled with the path and the strerror text for the error
    // number.
    static UserMessage Expected(const char* mark, const QString& path, int error) {
        return UserMessage{GetText("TEXT_ERROR_CAPTION") + mark,
                           FormatText(GetText("TEXT_ERROR_UPDATE_SELF"),
                                      QVariantList{path, QString::fromLocal8Bit(strerror(error))})};
    }

    QTemporaryDir dir_;
    QString copy_;
    QString target_;
};

TEST_F(SelfReplacementSteps, OldTargetIsReplacedByAnExecutableCopy) {
    // One pass overwrites an old updater and one creates the target afresh, so both paths are
    // checked.
    for (bool targetExists : {true, false}) {
        QFile::remove(target_);
        if (targetExists) {
            Write(target_, "old updater");
            // Left by a copy that was killed while it wrote the new updater out.
            Write(dir_.filePath(".QuorvixUpdater.quorvix-new.k1Ll3d"), "half an upd");
        }
        // With the target present, the stale hidden file must be gone afterwards too, as the count
        // of two files below (target and copy) shows.
        EXPECT_EQ(ReplaceWithCopy(copy_, target_), std::nullopt);
        EXPECT_EQ(Read(target_), QByteArray("new updater"));
        const QFile::Permissions permissions = QFileInfo(target_).permissions();
        EXPECT_TRUE(permissions & QFile::ExeOwner);
        EXPECT_TRUE(permissions & QFile::ExeOther);  // readable by others, so runnable too
        EXPECT_TRUE(QFileInfo::exists(copy_));       // the new updater removes the copy
        // No temporary file of the copy step stays behind.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST_F(SelfReplacementSteps, NewUpdaterKeepsTheReplacedFilesPermissionBits) {
    const struct {
        const char* what;
        bool targetExists;
        mode_t targetMode;
        mode_t expected;
    } cases[] = {
        {"kept to its owner", true, 0700, 0700},
        {"open to all", true, 0755, 0755},
        {"group only", true, 0750, 0750},
        {"not runnable before, runnable now", true, 0600, 0700},
        {"no old updater: the copy's own bits", false, 0, 0755},
    };
    // The copy's 0744 shows the rule in the case without an old updater: each read bit gains its
    // execute bit, so 0744 becomes 0755, just as a target of 0600 becomes 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(copy_).constData(), 0744), 0);
    for (const auto& c : cases) {
        QFile::remove(target_);
        if (c.targetExists) {
            Write(target_, "old updater");
            ASSERT_EQ(::chmod(QFile::encodeName(target_).constData(), c.targetMode), 0);
        }
        EXPECT_EQ(ReplaceWithCopy(copy_, target_), std::nullopt) << c.what;
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(target_).constData(), &status), 0);
        // Masking with 07777 drops the file-type bits of st_mode, so only permission bits are
        // compared.
        EXPECT_EQ(status.st_mode & 07777, c.expected) << c.what;
    }
}

// A process killed at any moment of the replacement (a logout, a crash) must still leave an
// updater behind: the old one stays in place until the new one takes its name.
TEST_F(SelfReplacementSteps, AnUpdaterIsInPlaceAtEveryInstant) {
    // Fifty times the fixture's 0.001, so a moment without a complete file under the target name
    // lasts long enough for the watcher to catch it.
    SetPauseScale(0.05);  // long enough pauses that a gap between two steps would be seen
    Write(target_, "old updater");
    std::atomic<bool> done{false};
    std::atomic<int> missing{0};
    std::atomic<int> partial{0};
    // Polls the target without pause until the replacement ends: a failed open counts as a missing
    // updater, content other than the old or new text as a partial one.
    std::thread watcher([&] {
        while (!done.load()) {
            QFile file(target_);
            if (!file.open(QIODevice::ReadOnly)) {
                ++missing;
                continue;
            }
            const QByteArray content = file.readAll();
            if (content != "old updater" && content != "new updater") ++partial;
        }
    });
    const std::optional<UserMessage> failure = ReplaceWithCopy(copy_, target_);
    // Set only after ReplaceWithCopy returns, so the watcher covers the whole call; the join comes
    // before the counters are read.
    done = true;
    watcher.join();
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(Read(target_), QByteArray("new updater"));
    EXPECT_EQ(missing.load(), 0);
    EXPECT_EQ(partial.load(), 0);
}

TEST_F(SelfReplacementSteps, TargetThatCannotBeDeletedGivesMarkOne) {
    // A directory with content cannot be unlinked, not even by root.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("QuorvixUpdater/inside"));
    // The target is a non-empty directory, so deleting it fails with EISDIR and the step reports
    // mark one; the directory and the copy stay as they were.
    const std::optional<UserMessage> message = ReplaceWithCopy(copy_, target_);
    ASSERT_TRUE(message.has_value());
    const UserMessage expected = Expected(" #1", target_, EISDIR);
    EXPECT_EQ(message->caption, expected.caption);
    EXPECT_EQ(message->text, expected.text);
    EXPECT_TRUE(QFileInfo(target_ + "/inside").isDir());
    EXPECT_EQ(Read(copy_), QByteArray("new updater"));
}

TEST_F(SelfReplacementSteps, TargetThatCannotBeCreatedGivesMarkTwo) {
    Write(dir_.filePath("plain"), "a file, not a directory");
    const QString target = dir_.filePath("plain/QuorvixUpdater");
    // The target's parent is a regular file, so creating the target fails with ENOTDIR under mark
    // two.
    const std::optional<UserMessage> message = ReplaceWithCopy(copy_, target);
    ASSERT_TRUE(message.has_value());
    const UserMessage expected = Expected(" #2", target, ENOTDIR);
    EXPECT_EQ(message->caption, expected.caption);
    EXPECT_EQ(message->text, expected.text);
    EXPECT_EQ(Read(copy_), QByteArray("new updater"));
}

TEST_F(SelfReplacementSteps, CopyThatCannotBeMadeKeepsTheOldUpdater) {
    // A copy that cannot be read stands for one that cannot be written out (a full disk).
    Write(target_, "old updater");
    const QString unreadable = dir_.filePath("unreadable");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("unreadable"));
    // Only the caption's mark is checked here; the old content and a count of two files (copy and
    // target, as the directory is no file) show nothing was left behind.
    const std::optional<UserMessage> message = ReplaceWithCopy(unreadable, target_);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->caption, GetText("TEXT_ERROR_CAPTION") + " #2");
    EXPECT_EQ(Read(target_), QByteArray("old updater"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(SelfReplacementSteps, LeftoverCopyIsRemoved) {
    // A missing copy gives no message: having nothing to remove is not an error.
    EXPECT_EQ(RemoveLeftoverCopy(dir_.filePath("absent")), std::nullopt);
    EXPECT_EQ(RemoveLeftoverCopy(copy_), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(copy_));
}

TEST_F(SelfReplacementSteps, HangingCopyIsEndedAndRemoved) {
    QFile::remove(copy_);
    // A real program under the copy's name, so removal has a running process to end.
    ASSERT_TRUE(QFile::copy("/bin/sleep", copy_));
    QProcess hanging;
    hanging.start(copy_, {"60"});
    ASSERT_TRUE(hanging.waitForStarted(10000));

    EXPECT_EQ(RemoveLeftoverCopy(copy_), std::nullopt);

    EXPECT_FALSE(QFileInfo::exists(copy_));
    ASSERT_TRUE(hanging.waitForFinished(10000));
    // CrashExit means the sleep process was ended by a signal before its 60 seconds were up.
    EXPECT_EQ(hanging.exitStatus(), QProcess::CrashExit);
}

TEST_F(SelfReplacementSteps, LeftoverCopyThatCannotBeDeletedGivesMarkTwo) {
    QFile::remove(copy_);
    // A non-empty directory under the copy's name cannot be deleted, so removal reports EISDIR
    // with mark two.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("TempUpdater.exe/inside"));
    const std::optional<UserMessage> message = RemoveLeftoverCopy(copy_);
    ASSERT_TRUE(message.has_value());
    const UserMessage expected = Expected(" #2", copy_, EISDIR);
    EXPECT_EQ(message->caption, expected.caption);
    EXPECT_EQ(message->text, expected.text);
}

TEST(ReplaceableName, OnlyPlainNamesInTheUpdatersDirectory) {
    EXPECT_TRUE(IsReplaceableName("QuorvixUpdater"));
    EXPECT_TRUE(IsReplaceableName("Quorvix Updater.exe"));
    // Rejected: the empty name, dot entries, anything with a slash, and the temporary copy's own
    // name.
    for (const char* name :
         {"", ".", "..", "../QuorvixUpdater", "/usr/bin/env", "a/b", "TempUpdater.exe"}) {
        EXPECT_FALSE(IsReplaceableName(name)) << name;
    }
}

}  // namespace
