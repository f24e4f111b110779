// The ".json" rule and the write that replaces a document whole or not at all.

#include "ReleaseTree.h"
#include "builder/core/DocumentTarget.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

// Each pair holds a chosen path and the path written. Only a final ".json" in any letter case is
// kept as it is. A ".jsonx" ending, a bare trailing dot, or a dot inside a folder name such as
// "v1.2" still gets ".json" appended, so "/out/list." becomes "/out/list..json".
TEST(ApplyJsonExtension, AppendsUnlessTheExtensionIsJson) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"/out/list", "/out/list.json"},           {"/out/list.txt", "/out/list.txt.json"},
        {"/out/list.JSON", "/out/list.JSON"},      {"/out/list.Json", "/out/list.Json"},
        {"/out/list.json", "/out/list.json"},      {"/out/list.", "/out/list..json"},
        {"/out/v1.2/list", "/out/v1.2/list.json"}, {"/out/list.jsonx", "/out/list.jsonx.json"},
    };
    for (const auto& [chosen, written] : cases) {
        EXPECT_EQ(ApplyJsonExtension(chosen), written) << chosen.toStdString();
    }
}

// The existing file holds 4096 bytes and the new document only 14. Comparing the whole readAll
// result therefore shows that no tail of 'x' bytes survives the write.
TEST(WriteDocumentFile, ReplacesALongerFileWholeAndReportsFailures) {
    ReleaseTree tree;
    tree.File("list.json", QByteArray(4096, 'x'));
    ASSERT_TRUE(WriteDocumentFile(tree.Path("list.json"), R"({"files":null})"));
    QFile written(tree.Path("list.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray(R"({"files":null})"));

    QString error;
    // A parent folder that does not exist must make the write fail and fill the error text. The
    // same error variable is then reused for the next failure.
    EXPECT_FALSE(WriteDocumentFile(tree.Path("missing/list.json"), "{}", &error));
    EXPECT_FALSE(error.isEmpty());
    tree.Directory("taken.json");  // a directory where the file should go
    // A directory sitting at the target name must make the write fail. The check below shows that
    // the directory is neither replaced nor removed.
    EXPECT_FALSE(WriteDocumentFile(tree.Path("taken.json"), "{}", &error));
    EXPECT_TRUE(QFileInfo(tree.Path("taken.json")).isDir());
}

TEST(WriteDocumentFile, ReplacesByRenameKeepingModeAndFollowingLinks) {
    ReleaseTree tree;
    const QByteArray root = QFile::encodeName(tree.Root());
    tree.File("list.json", "old");
    ::chmod((root + "/list.json").constData(), 0640);
    struct stat before;
    ASSERT_EQ(::stat((root + "/list.json").constData(), &before), 0);
    ASSERT_TRUE(WriteDocumentFile(root + "/list.json", "new"));
    struct stat after;
    ASSERT_EQ(::stat((root + "/list.json").constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over the old one
    // Masking with 07777 keeps only the permission, setuid, setgid and sticky bits and drops the
    // file type bits from st_mode.
    EXPECT_EQ(after.st_mode & 07777, 0640u);

    tree.File("real.json", "old");
    tree.Link("link.json", "real.json");
    // Writing through a symbolic link must replace the contents of its target, while the link
    // itself stays a link.
    ASSERT_TRUE(WriteDocumentFile(root + "/link.json", "through"));
    EXPECT_TRUE(QFileInfo(tree.Path("link.json")).isSymLink());
    QFile real(tree.Path("real.json"));
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    EXPECT_EQ(real.readAll(), QByteArray("through"));

    // A name that is not UTF-8 is written as given.
    ASSERT_TRUE(WriteDocumentFile(root + "/l\xFFst.json", "raw"));
    // root holds raw bytes from QFile::encodeName, so the 0xFF byte reaches the file system as
    // given and is looked up the same way.
    EXPECT_TRUE(std::filesystem::exists((root + "/l\xFFst.json").toStdString()));
    // Four entries are expected: list.json, real.json, link.json and the file whose name is not
    // UTF-8. Any fifth entry would be a leftover temporary file.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(root.toStdString())) {
        ++entries;
    }
    EXPECT_EQ(entries, 4u);  // no temporary file left beside them
}

// A path counts as naming a directory when it ends in a slash, even if nothing exists there yet.
// It also counts when it is an existing directory or a link to one. A regular file, a missing
// path, or a path below a directory without a trailing slash does not count.
TEST(NamesDirectory, SlashOrAnExistingDirectory) {
    ReleaseTree tree;
    tree.Directory("sub");
    tree.File("file");
    tree.Link("to-sub", "sub");
    const QByteArray root = QFile::encodeName(tree.Root());
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {root + "/sub", true},    {root + "/sub/", true},  {root + "/fresh/", true},
        {root + "/to-sub", true}, {root + "/file", false}, {root + "/missing", false},
        {root + "/sub/x", false},
    };
    for (const auto& [path, isDirectory] : cases) {
        EXPECT_EQ(NamesDirectory(path), isDirectory) << path.toStdString();
    }
}

}  // namespace
