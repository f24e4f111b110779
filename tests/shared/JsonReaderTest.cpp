/*
 * Checks the JSON reading helpers: ParseJsonText turns text into an optional JsonValue and can
 * report an error text, while ReadMember, ReadAsText, IsJsonString and ReadFileEntries pull values
 * from a parsed document, using an empty optional to mark a value of the wrong shape. The Parse
 * helper records a test failure when parsing fails and substitutes a null value so the test keeps
 * running. Most tests are tables of inputs with expected results, and each mismatch prints the
 * input that caused it.
 */
#include "shared/JsonReader.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <optional>
#include <vector>

namespace {

JsonValue Parse(const char* utf8) {
    auto value = ParseJsonText(QString::fromUtf8(utf8));
    EXPECT_TRUE(value.has_value()) << utf8;
    // A null JsonValue on failure lets callers keep indexing into the result after the failed
    // expectation.
    return value.value_or(JsonValue());
}

TEST(ParseJsonText, ReadsDocumentsAndRejectsBrokenOnes) {
    // Nested member lookup through operator[], compared directly against a string.
    EXPECT_EQ(Parse(R"({"latest":{"version":"2.1.0"}})")["latest"]["version"], "2.1.0");
    EXPECT_TRUE(Parse("null").is_null());
    EXPECT_EQ(Parse(R"({"a":1,"a":2})")["a"], 2);  // duplicate key: last wins

    // An empty text, an unclosed object, a member without a value, a trailing comma, single-quoted
    // keys, text after the document and a leading byte-order mark: each must fail.
    const char* broken[] = {"",        "{",           "{\"a\":}",      "[1,]",
                            "{'a':1}", "{\"a\":1} x", "\xEF\xBB\xBF{}"};
    for (const char* text : broken) {
        // QString::fromUtf8 would drop a leading byte-order mark; this decoder keeps it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = decoder(QByteArray(text));
        QString error;
        EXPECT_FALSE(ParseJsonText(decoded, &error).has_value()) << text;
        // Every failure must also fill in the error text.
        EXPECT_FALSE(error.isEmpty()) << text;
    }
    // A byte-order mark is not skipped, even before an otherwise valid document.
    EXPECT_FALSE(ParseJsonText(QChar(0xFEFF) + QStringLiteral("{}")).has_value());
    // An escaped lone high surrogate is rejected; a raw lone surrogate in the QString, tested
    // further down, is accepted instead.
    EXPECT_FALSE(ParseJsonText(QStringLiteral(R"({"a":"\ud800"})")).has_value());
}

TEST(ParseJsonText, RefusesHostileNestingButKeepsBracketsInStrings) {
    // Deep enough to overflow the stack when such a value is later copied.
    const int deep = 200000;
    QString error;
    // 200000 '[' followed by 200000 ']' is well-formed but too deep, and must fail with an error
    // text.
    EXPECT_FALSE(ParseJsonText(QString(deep, u'[') + QString(deep, u']'), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    QString nested;
    for (int i = 0; i < deep; ++i) {
        // Each pass opens an object and its "files" member, so the innermost null sits 200000
        // objects deep, closed by the same number of braces.
        nested += QStringLiteral(R"({"files":)");
    }
    nested += QStringLiteral("null") + QString(deep, u'}');
    EXPECT_FALSE(ParseJsonText(nested).has_value());

    const QString moderate = QString(200, u'[') + QString(200, u']');
    // 200 levels is accepted, so the depth limit lies somewhere between 200 and 200000.
    EXPECT_TRUE(ParseJsonText(moderate).has_value());
    // The string holds 1000 '[', an escaped quote and a '{'; brackets inside a string must not
    // count as nesting.
    const QString brackets =
        QStringLiteral(R"({"name":")") + QString(1000, u'[') + QStringLiteral(R"(\"{"})");
    const auto value = ParseJsonText(brackets);
    ASSERT_TRUE(value.has_value());
    // ReadAsText returns the unescaped content: the escaped quote comes back as a plain quote
    // character.
    EXPECT_EQ(ReadAsText((*value)["name"]), QString(1000, u'[') + QStringLiteral("\"{"));
}

TEST(ParseJsonText, KeepsNonAsciiAndEmbeddedNul) {
    const QString text = QString::fromUtf8("{\"n\":\"\xC3\xA9\xF0\x9F\x98\x80\\u0000x\"}");
    const auto value = ParseJsonText(text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(ReadAsText((*value)["n"]),
              QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80") + QChar(0) + QStringLiteral("x"));
    // A lone surrogate in the decoded text cannot reach the parser as ill-formed UTF-8.
    QString lone = QStringLiteral(R"({"n":"?"})");
    // Index 6 is the '?' between the quotes of the member value, replaced by a lone high
    // surrogate.
    lone[6] = QChar(0xD800);
    const auto parsed = ParseJsonText(lone);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE((*parsed)["n"].is_string());
}

// A present member gives its value, a missing member or any member of null gives a null value, and
// a string, number, array or boolean parent gives an empty optional.
TEST(ReadMember, FollowsTheLookupRules) {
    const JsonValue document = Parse(R"({"latest":{"url":"u"},"n":null,"s":"x","i":1,"a":[]})");
    EXPECT_EQ(ReadMember(document, "latest"), Parse(R"({"url":"u"})"));
    EXPECT_EQ(ReadMember(document, "missing"), JsonValue());
    EXPECT_EQ(ReadMember(document["n"], "url"), JsonValue());  // member of null is null
    for (const char* key : {"s", "i", "a"}) {
        EXPECT_EQ(ReadMember(document[key], "url"), std::nullopt) << key;
    }
    EXPECT_EQ(ReadMember(JsonValue(true), "url"), std::nullopt);
}

// Strings come back as they are; integers in full decimal, including the unsigned 64-bit maximum
// and the signed minimum; doubles with six significant digits, so 3.14159265 gives "3.14159",
// 1234567.0 gives "1.23457e+06" and 1.0 gives "1". Null gives an empty string, just like "", while
// booleans, arrays and objects give an empty optional.
TEST(ReadAsText, ReadsScalarsAndRejectsTheRest) {
    const struct {
        const char* json;
        std::optional<QString> text;
    } cases[] = {
        {R"("abc")", QStringLiteral("abc")},
        {R"("")", QString()},
        {"3", QStringLiteral("3")},
        {"-42", QStringLiteral("-42")},
        {"0", QStringLiteral("0")},
        {"18446744073709551615", QStringLiteral("18446744073709551615")},
        {"-9223372036854775808", QStringLiteral("-9223372036854775808")},
        {"2.5", QStringLiteral("2.5")},
        {"1e20", QStringLiteral("1e+20")},
        {"1.0", QStringLiteral("1")},
        {"-0.1", QStringLiteral("-0.1")},
        {"3.14159265", QStringLiteral("3.14159")},
        {"1234567.0", QStringLiteral("1.23457e+06")},
        {"1e-7", QStringLiteral("1e-07")},
        {"null", QString()},
        {"true", std::nullopt},
        {"false", std::nullopt},
        {"[]", std::nullopt},
        {R"(["a"])", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAsText(Parse(c.json)), c.text) << c.json;
    }
    // ReadAsText gives "5" both for the string "5" and for the number 5; IsJsonString tells them
    // apart, and it is false for null too.
    EXPECT_TRUE(IsJsonString(Parse(R"("5")")));
    EXPECT_FALSE(IsJsonString(Parse("5")));
    EXPECT_FALSE(IsJsonString(Parse("null")));
}

using Entries = std::vector<std::pair<const char*, const char*>>;

// Accepted shapes: a "files" array whose elements are objects or null, a "files" object whose
// member values are objects or null and are taken in UTF-16 key order, and a null or missing
// "files", which gives an empty list. Null elements and missing members give empty text, a numeric
// name is read as its text, and other members such as "size" are ignored. A scalar "files", an
// element that is not an object, a boolean name, an object hash, or a root that is not an object
// make the whole list unusable.
TEST(ReadFileEntries, ReadsEveryAcceptedShapeAndRejectsTheOthers) {
    const struct {
        const char* json;
        std::optional<Entries> entries;  // (name, hash); nullopt: unusable
    } cases[] = {
        {R"({"files":[{"hash":"CBF43926","name":"bin/app.exe"},{"hash":"","name":"d/x"}]})",
         Entries{{"bin/app.exe", "CBF43926"}, {"d/x", ""}}},
        {R"({"files":null})", Entries{}},
        {R"({})", Entries{}},
        {R"({"other":1})", Entries{}},
        {R"({"files":[]})", Entries{}},
        {R"({"files":[null,{"name":"a.txt"},{}]})", Entries{{"", ""}, {"a.txt", ""}, {"", ""}}},
        {R"({"files":[{"name":7,"hash":null,"size":3}]})", Entries{{"7", ""}}},
        {R"({"files":{"b":{"name":"2"},"a":{"name":"1"},"c":null}})",
         Entries{{"1", ""}, {"2", ""}, {"", ""}}},
        // U+1F600 (UTF-16 D83D DE00) sorts before U+E000, unlike in UTF-8 byte order.
        {"{\"files\":{\"\xEE\x80\x80\":{\"name\":\"e000\"},\"\xF0\x9F\x98\x80\":{\"name\":"
         "\"1f600\"},"
         "\"z\":{\"name\":\"z\"}}}",
         Entries{{"z", ""}, {"1f600", ""}, {"e000", ""}}},
        {R"({"files":5})", std::nullopt},
        {R"({"files":"x"})", std::nullopt},
        {R"({"files":true})", std::nullopt},
        {R"({"files":[5]})", std::nullopt},
        {R"({"files":[[]]})", std::nullopt},
        {R"({"files":["a"]})", std::nullopt},
        {R"({"files":[{"name":"a"},{"name":true}]})", std::nullopt},
        {R"({"files":[{"hash":{}}]})", std::nullopt},
        {R"({"files":{"a":1}})", std::nullopt},
        {"null", std::nullopt},
        {"[]", std::nullopt},
        {R"("files")", std::nullopt},
        {"3", std::nullopt},
    };
    for (const auto& c : cases) {
        // A text that fails to parse has already failed the test inside Parse.
        const auto read = ReadFileEntries(Parse(c.json));
        // Usability must match before contents are compared; an unusable case needs no further
        // checks.
        ASSERT_EQ(read.has_value(), c.entries.has_value()) << c.json;
        if (!read) {
            continue;
        }
        // ASSERT, so the index loop below stays within both vectors.
        ASSERT_EQ(read->size(), c.entries->size()) << c.json;
        for (size_t i = 0; i < read->size(); ++i) {
            EXPECT_EQ((*read)[i].name, QString::fromUtf8((*c.entries)[i].first)) << c.json;
            EXPECT_EQ((*read)[i].hash, QString::fromUtf8((*c.entries)[i].second)) << c.json;
        }
    }
}

// An absent, null or empty "sha256" reads as empty text; exactly 64 lower-case hex digits are
// kept. Upper case, 63 or 65 digits, a non-hex character, or a value that is not a string makes
// the list unusable.
TEST(ReadFileEntries, Sha256IsLowerCaseHexOrAbsent) {
    const std::string hex(64, 'a');
    const struct {
        std::string sha256Member;  // the entry's "sha256" member as written; "" leaves it out
        std::optional<std::string> read;  // nullopt: the list is unusable
    } cases[] = {
        {"", ""},
        {"null", ""},
        {"\"" + hex + "\"", hex},
        {"\"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\"",
         "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"},
        {"\"" + std::string(64, 'A') + "\"", std::nullopt},
        {"\"" + hex.substr(1) + "\"", std::nullopt},
        {"\"" + hex + "0\"", std::nullopt},
        {"\"" + hex.substr(1) + "g\"", std::nullopt},
        {"\"\"", ""},  // the checker's value for a file it could not read
        {"5", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const auto& c : cases) {
        // The member goes after "name" only when one is given; for the case "null" the text is
        // {"files":[{"hash":"CBF43926","name":"a","sha256":null}]}.
        const std::string json = R"({"files":[{"hash":"CBF43926","name":"a")" +
                                 (c.sha256Member.empty() ? "" : ",\"sha256\":" + c.sha256Member) +
                                 "}]}";
        const auto read = ReadFileEntries(Parse(json.c_str()));
        ASSERT_EQ(read.has_value(), c.read.has_value()) << json;
        if (read) {
            ASSERT_EQ(read->size(), 1u);
            EXPECT_EQ((*read)[0].sha256.toStdString(), *c.read) << json;
        }
    }
}

}  // namespace
