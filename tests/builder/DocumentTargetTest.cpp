// The ".json" rule and the write that replaces a document whole or not at all.

#include "ReleaseTree.h"
#include "builder/core/DocumentTarget.h"

#include <gtest/gtest.h>

namespace {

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

TEST(WriteDocumentFile, ReplacesALongerFileWholeAndReportsFailures) {
    ReleaseTree tree;
    tree.File("list.json", QByteArray(4096, 'x'));
    ASSERT_TRUE(WriteDocumentFile(tree.Path("list.json"), R"({"files":null})"));
    QFile written(tree.Path("list.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray(R"({"files":null})"));

    QString error;
    EXPECT_FALSE(WriteDocumentFile(tree.Path("missing/list.json"), "{}", &error));
    EXPECT_FALSE(error.isEmpty());
    tree.Directory("taken.json");  // a directory where the file should go
    EXPECT_FALSE(WriteDocumentFile(tree.Path("taken.json"), "{}", &error));
    EXPECT_TRUE(QFileInfo(tree.Path("taken.json")).isDir());
}

}  // namespace
