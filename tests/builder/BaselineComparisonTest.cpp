// Which files a difference document holds, and which baselines are refused.

#include "builder/core/BaselineComparison.h"
#include "shared/JsonWriter.h"

#include <gtest/gtest.h>

namespace {

// Builds one scan and one baseline from every case at once, so all situations are compared in a
// single call and must coexist in one document.
TEST(CompareWithBaseline, EveryRuleInOneTable) {
    struct Case {
        const char* situation;
        QString name;
        QString current;                // hash in the scan
        std::vector<QString> recorded;  // the baseline's entries for the name, in order
        bool reported;
    };
    // recorded lists the baseline entries written for the name in order, so a case with two of
    // them produces a duplicate name in the baseline.
    const std::vector<Case> cases = {
        {"new file", "new.txt", "11111111", {}, true},
        {"new and unreadable", "new-locked.db", "", {}, true},
        {"recorded as 00", "zero.txt", "22222222", {"00"}, true},
        {"recorded empty", "emptyrec.txt", "33333333", {""}, false},
        {"unchanged", "same.txt", "44444444", {"44444444"}, false},
        {"changed", "changed.txt", "55555555", {"5555555A"}, true},
        {"unreadable now", "locked.db", "", {"66666666"}, true},
        {"first duplicate wins (equal)",
         "dup-equal.txt",
         "77777777",
         {"77777777", "0000000F"},
         false},
        {"first duplicate wins (differs)",
         "dup-differs.txt",
         "88888888",
         {"0000000F", "88888888"},
         true},
        {"lower-case baseline hash", "lower.txt", "ABCDEF12", {"abcdef12"}, true},
        {"renamed in letter case", "Readme.TXT", "99999999", {}, true},
        {"removed since", "", "", {}, false},
        {"upper case sorts first", "Zeta", "12121212", {}, true},
        {"beyond the BMP", QStringLiteral("\U0001F600.txt"), "13131313", {}, true},
        {"high in the BMP", QStringLiteral("\uFF21.txt"), "14141414", {}, true},
    };
    // rows is the scan, baselineEntries the baseline and expected the rows that must be reported,
    // each with its current hash.
    std::vector<FileEntry> rows;
    // gone.txt has no row, so a file removed since the baseline must not be reported; readme.txt
    // differs from the row "Readme.TXT" only in letter case, and that row is still expected, so
    // names match exactly.
    std::vector<FileEntry> baselineEntries = {{"gone.txt", "ABABABAB"}, {"readme.txt", "99999999"}};
    std::vector<FileEntry> expected;
    for (const Case& c : cases) {
        // An empty name stands for a file missing from the scan, so no row is added for it.
        if (!c.name.isEmpty()) {
            rows.push_back({c.name, c.current});
        }
        for (const QString& hash : c.recorded) {
            baselineEntries.push_back({c.name, hash});
        }
        if (c.reported) {
            expected.push_back({c.name, c.current});
        }
    }
    // QString's operator< compares UTF-16 code units, which is the order the difference document
    // is expected in.
    std::sort(expected.begin(), expected.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    // 'R' is 0x52, below 'Z' (0x5A) and below every lower-case letter, so this row sorts first.
    ASSERT_EQ(expected.front().name, "Readme.TXT");  // code-unit order: upper case first

    // The baseline goes through WriteFileList and then ParseBaseline, so its entries, duplicates
    // included, reach the comparison the same way a baseline read from disk does.
    const BaselineLoad load = ParseBaseline(WriteFileList(baselineEntries));
    ASSERT_EQ(load.error, BaselineError::None);
    const std::vector<FileEntry> differences = CompareWithBaseline(rows, load.baseline);
    // Comparing the serialized bytes checks the set of rows and their order in one step.
    EXPECT_EQ(WriteFileList(differences), WriteFileList(expected));
    // The per-case loop repeats the check so a failure names its situation.
    for (const Case& c : cases) {
        const bool listed = std::any_of(differences.begin(), differences.end(),
                                        [&](const FileEntry& e) { return e.name == c.name; });
        EXPECT_EQ(listed, c.reported) << c.situation;
    }
    EXPECT_EQ(load.baseline.FindBaselineHash("nowhere"), NotInBaseline);
    // By UTF-16 code unit, a surrogate pair (D83D DE00) sorts before U+FF21.
    ASSERT_GE(differences.size(), 2u);
    // U+1F600 is stored as D83D DE00, and D83D is below FF21, so this name sorts before the
    // fullwidth one although its code point is larger.
    EXPECT_EQ(differences[differences.size() - 2].name, QStringLiteral("\U0001F600.txt"));
    EXPECT_EQ(differences.back().name, QStringLiteral("\uFF21.txt"));
}

// same.txt has a different sha256 in the baseline but the same CRC-32 text, so it is not reported;
// each reported row keeps the scan's sha256, not the baseline's.
TEST(CompareWithBaseline, DecidesByCrcAndKeepsTheRowsSha256) {
    const QString sha(64, u'a');
    const std::vector<FileEntry> rows = {{"same.txt", "11111111", QString(64, u'b')},
                                         {"changed.txt", "22222222", sha},
                                         {"new.txt", "33333333", sha}};
    // The baseline's own sha256 differs for same.txt: only the CRC-32 hash text decides.
    const BaselineLoad load = ParseBaseline(WriteFileList(
        {{"same.txt", "11111111", QString(64, u'c')}, {"changed.txt", "2222222F", sha}},
        Sha256Member::Write));
    ASSERT_EQ(load.error, BaselineError::None);
    const std::vector<FileEntry> differences = CompareWithBaseline(rows, load.baseline);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].name, "changed.txt");
    EXPECT_EQ(differences[0].sha256, sha);
    EXPECT_EQ(differences[1].name, "new.txt");
    EXPECT_EQ(differences[1].sha256, sha);
}

// Every row matches its baseline entry, including "b/c" with an empty hash, and an empty
// difference is written as "files":null rather than an empty array.
TEST(CompareWithBaseline, UnchangedDirectoryGivesNullFiles) {
    const std::vector<FileEntry> rows = {{"a", "352441C2"}, {"b/c", ""}};
    const BaselineLoad load = ParseBaseline(WriteFileList(rows));
    ASSERT_EQ(load.error, BaselineError::None);
    EXPECT_EQ(WriteFileList(CompareWithBaseline(rows, load.baseline)),
              QByteArray(R"({"files":null})"));
}

// Only the listed shapes are tried: rejected documents give Parsing, or Decoding when a name is
// not valid UTF-8, and accepted ones are compared against two fresh rows.
TEST(ParseBaseline, RefusesWhatIsNoFileList) {
    struct Case {
        QByteArray bytes;
        BaselineError error;
        size_t reportedOfTwo;  // rows "a" and "b" with fresh hashes: how many are reported
    };
    // Accepted shapes: {} without "files", extra members, text after a NUL byte, null array
    // elements skipped, and "files" as an object whose member values are entries; after the NUL
    // case "a" is still reported because its recorded "1" differs from "0000000A".
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF{\"files\":null}", BaselineError::Parsing, 0},
        {"null", BaselineError::Parsing, 0},
        {"", BaselineError::Parsing, 0},
        {"{\"files\":", BaselineError::Parsing, 0},
        {"[]", BaselineError::Parsing, 0},
        {"5", BaselineError::Parsing, 0},
        {"\"files\"", BaselineError::Parsing, 0},
        {"true", BaselineError::Parsing, 0},
        {"{\"files\":5}", BaselineError::Parsing, 0},
        {"{\"files\":\"a\"}", BaselineError::Parsing, 0},
        {"{\"files\":[5]}", BaselineError::Parsing, 0},
        {"{\"files\":[{\"name\":true}]}", BaselineError::Parsing, 0},
        {QByteArray("{\0\"\0f\0", 7), BaselineError::Parsing, 0},  // UTF-16LE text
        {"{\"files\":[{\"name\":\"a\xFF\"}]}", BaselineError::Decoding, 0},
        {"{\"files\":[{\"name\":\"\xC0\xAF\"}]}", BaselineError::Decoding, 0},
        {"{}", BaselineError::None, 2},
        {"{\"files\":null,\"other\":[1,2]}", BaselineError::None, 2},
        {QByteArray("{\"files\":[{\"name\":\"a\",\"hash\":\"1\"}]}") + '\0' + "garbage",
         BaselineError::None, 2},
        {"{\"files\":[null,{\"name\":\"a\",\"hash\":\"\"}]}", BaselineError::None, 1},
        {"{\"files\":{\"x\":{\"name\":\"b\",\"hash\":\"\"}}}", BaselineError::None, 1},
    };
    // Rows "a" and "b" appear in no baseline with these hashes, so an entry with an empty recorded
    // hash is the only way a row is left unreported, as in the last two cases.
    const std::vector<FileEntry> rows = {{"a", "0000000A"}, {"b", "0000000B"}};
    for (const Case& c : cases) {
        const BaselineLoad load = ParseBaseline(c.bytes);
        EXPECT_EQ(load.error, c.error) << c.bytes.toStdString();
        // A rejected baseline has no contents worth comparing, so only accepted documents are
        // checked for the number reported.
        if (load.error == BaselineError::None) {
            EXPECT_EQ(CompareWithBaseline(rows, load.baseline).size(), c.reportedOfTwo)
                << c.bytes.toStdString();
        }
    }
}

}  // namespace
