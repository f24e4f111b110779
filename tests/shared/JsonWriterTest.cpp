/*
 * Checks the JSON writer: WriteFileList renders file entries as exact compact UTF-8 bytes, and
 * WriteCompactJson renders any JsonValue with its members sorted and its strings escaped. The last
 * test feeds the written bytes back through ParseJsonText and ReadFileEntries and then writes the
 * parsed document again, so reader and writer must agree down to the byte.
 */
#include "shared/JsonReader.h"
#include "shared/JsonWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each entry is written with "hash" before "name"; an empty list writes null rather than an empty
// array.
TEST(WriteFileList, WritesTheExactForm) {
    EXPECT_EQ(
        WriteFileList({{"bin/app.exe", "CBF43926"}, {"data/locked.db", ""}}),
        R"({"files":[{"hash":"CBF43926","name":"bin/app.exe"},{"hash":"","name":"data/locked.db"}]})");
    EXPECT_EQ(WriteFileList({}), R"({"files":null})");
}

TEST(WriteFileList, WritesSha256OnlyWhenAsked) {
    // FileEntry is built from name, hash and sha256 in that order; other tests leave the third
    // out.
    const std::vector<FileEntry> entries = {
        {"a.txt", "352441C2", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"locked.db", "", ""}};
    // By default the sha256 member is left out even when an entry has one.
    EXPECT_EQ(WriteFileList(entries),
              R"({"files":[{"hash":"352441C2","name":"a.txt"},{"hash":"","name":"locked.db"}]})");
    // With Sha256Member::Write every entry gets the member after "name", including the entry whose
    // value is empty.
    EXPECT_EQ(WriteFileList(entries, Sha256Member::Write),
              R"({"files":[{"hash":"352441C2","name":"a.txt","sha256":")"
              R"(ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},)"
              R"({"hash":"","name":"locked.db","sha256":""}]})");
    EXPECT_EQ(WriteFileList({}, Sha256Member::Write), R"({"files":null})");
}

TEST(WriteCompactJson, EscapesStringsAsTheWrittenFormSays) {
    const struct {
        std::string in;
        QByteArray out;
    } cases[] = {
        {"plain", R"("plain")"},
        {"a\"b", R"("a\"b")"},
        {"a\\b", R"("a\\b")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\x01\x1F\x0B", R"("\u0001\u001F\u000B")"},
        {"\x7F", "\"\x7F\""},
        {"bin/a.dll", R"("bin/a.dll")"},
        {"\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80\""},
        {"bad\xFF", "\"bad\xEF\xBF\xBD\""},  // ill-formed UTF-8 never reaches the file
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteCompactJson(JsonValue(c.in)), c.out) << c.in;
    }
}

// Keys sort by UTF-16 code unit: upper-case "B" and "Z" come before "a", and U+1F600, whose high
// surrogate 0xD83D is below 0xE000, comes before U+E000 although its UTF-8 bytes sort after.
TEST(WriteCompactJson, SortsMembersByUtf16CodeUnitAndWritesEveryKind) {
    JsonValue value = JsonValue::object();
    value["name"] = "n";
    value["hash"] = "h";
    value["\xEE\x80\x80"] = 1;      // U+E000
    value["\xF0\x9F\x98\x80"] = 2;  // U+1F600: before U+E000 by UTF-16 code unit
    value["B"] = JsonValue::array({true, false, nullptr, -3, 2.5, JsonValue::object()});
    value["a"] = JsonValue::object({{"y", "1"}, {"x", JsonValue::array()}});
    // The ull literal keeps the value unsigned, so the full 64-bit maximum must be written, not a
    // negative or floating form.
    value["Z"] = 18446744073709551615ull;
    EXPECT_EQ(WriteCompactJson(value),
              "{\"B\":[true,false,null,-3,2.5,{}],\"Z\":18446744073709551615,"
              "\"a\":{\"x\":[],\"y\":\"1\"},\"hash\":\"h\",\"name\":\"n\","
              "\"\xF0\x9F\x98\x80\":2,\"\xEE\x80\x80\":1}");
    EXPECT_EQ(WriteCompactJson(JsonValue()), "null");
}

TEST(WriteCompactJson, WritesTheCacheObject) {
    // Every value in this object is a string, including the timestamp and the flag, and the keys
    // come out sorted.
    const JsonValue conf = {
        {"version", ""}, {"timestamp", "1700000000"}, {"hash", "00000000"}, {"debug", "false"}};
    EXPECT_EQ(WriteCompactJson(conf),
              R"({"debug":"false","hash":"00000000","timestamp":"1700000000","version":""})");
}

TEST(WriteFileList, RoundTripsThroughTheReader) {
    // Names with a quote, a backslash, a tab, a control character, non-ASCII text and an embedded
    // NUL, plus an entry whose name and hash are both empty.
    const std::vector<FileEntry> entries = {
        {"bin/app.exe", "CBF43926"},
        {"", ""},
        {"we\"ird\\na/me\t\x01.txt", "00000000"},
        {QString::fromUtf8("\xE6\x96\x87\xE4\xBB\xB6/\xF0\x9F\x98\x80 \xC3\xA9.dat"), "ABCDEF01"},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"), "1"},
    };
    const QByteArray written = WriteFileList(entries);
    // The written form has no byte-order mark at its start and no newline at its end.
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(written.endsWith('\n'));
    const auto document = ParseJsonText(QString::fromUtf8(written));
    ASSERT_TRUE(document.has_value());
    const auto read = ReadFileEntries(*document);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*read)[i].name, entries[i].name);
        EXPECT_EQ((*read)[i].hash, entries[i].hash);
    }
    // Writing the parsed document again must give the same bytes, so the written form of this
    // content is unique.
    EXPECT_EQ(WriteCompactJson(*document), written);
}

}  // namespace
