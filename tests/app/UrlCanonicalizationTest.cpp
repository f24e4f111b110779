/*
 * Table-driven test of CanonicalizeUrl, which rewrites its QString argument in place and returns
 * whether the text was accepted as a URL. Each UrlCase pairs an input with the expected return
 * value and the expected text afterwards, and the parameterized body calls the function once on a
 * copy and checks both. The cases cover blanks, literal percent signs and non-ASCII letters
 * becoming escapes, fragments dropped, queries kept, dot segments resolved, backslashes turned
 * into slashes, and rejected inputs left untouched.
 */
#include <gtest/gtest.h>

#include "updater/app/UrlCanonicalization.h"

namespace {

// name becomes the generated test name through the lambda at the end of the instantiation, so it
// must hold only letters, digits or underscores.
struct UrlCase {
    const char* name;
    QString in;
    bool result;
    QString out;
};

class CanonicalizeUrlTest : public ::testing::TestWithParam<UrlCase> {};

// The copy is needed because CanonicalizeUrl writes its result back into the argument; for
// rejected input the expected text is the unchanged original.
TEST_P(CanonicalizeUrlTest, MakesAddressesFetchable) {
    QString url = GetParam().in;
    EXPECT_EQ(CanonicalizeUrl(url), GetParam().result);
    EXPECT_EQ(url, GetParam().out);
}

// Two traced cases: in "50%off%2" neither percent sign starts a full two-digit escape, so both
// become "%25"; in "/a/%2e%2E/b" the escapes decode to "..", so the path resolves to "/b".
INSTANTIATE_TEST_SUITE_P(
    Cases, CanonicalizeUrlTest,
    ::testing::Values(
        UrlCase{"Plain", "http://127.0.0.1:8080/dir/file.txt", true,
                "http://127.0.0.1:8080/dir/file.txt"},
        UrlCase{"Blank", "http://h/my file.txt", true, "http://h/my%20file.txt"},
        UrlCase{"LiteralPercent", "http://h/100%.txt", true, "http://h/100%25.txt"},
        UrlCase{"PercentBeforeHexLikeText", "http://h/50%off%2", true, "http://h/50%25off%252"},
        UrlCase{"EscapesAreDecodedThenEncodedAgain", "http://h/a%20b%41.txt", true,
                "http://h/a%20bA.txt"},
        UrlCase{"EncodedPercentStays", "http://h/50%25.txt", true, "http://h/50%25.txt"},
        UrlCase{"FragmentIsDropped", "http://h/notes#1.txt", true, "http://h/notes"},
        UrlCase{"QueryIsKept", "http://h/m.json?channel=beta", true,
                "http://h/m.json?channel=beta"},
        UrlCase{"QueryKeepsEscapesAndEscapesBlanks",
                QString::fromUtf8("http://h/a b/m.json?q=a%26b c&x=ü&p=50%#top"), true,
                "http://h/a%20b/m.json?q=a%26b%20c&x=%C3%BC&p=50%25"},
        UrlCase{"QueryAfterHost", "http://h:81?x=1#f", true, "http://h:81/?x=1"},
        UrlCase{"EscapedHashAndQuestionMarkStayInPath", "http://h/notes%231/why%3f.txt", true,
                "http://h/notes%231/why%3F.txt"},
        UrlCase{"NonAsciiLetters", QString::fromUtf8("https://h/données/日本.txt"), true,
                "https://h/donn%C3%A9es/%E6%97%A5%E6%9C%AC.txt"},
        UrlCase{"DotSegments", "http://h/a/./b/../c.txt", true, "http://h/a/c.txt"},
        UrlCase{"DotsNeverClimbAboveRoot", "http://h/../../x", true, "http://h/x"},
        UrlCase{"TrailingDotDot", "http://h/a/b/..", true, "http://h/a/"},
        UrlCase{"EncodedDotsAreSegmentsToo", "http://h/a/%2e%2E/b", true, "http://h/b"},
        UrlCase{"Backslashes", "http://h/dir\\sub\\f.txt", true, "http://h/dir/sub/f.txt"},
        UrlCase{"HostOnly", "http://h:81", true, "http://h:81/"},
        UrlCase{"SafeCharactersStay", "http://h/a-b_c.d~e!$&'()*+,;=:@", true,
                "http://h/a-b_c.d~e!$&'()*+,;=:@"},
        UrlCase{"UnsafeCharacters", "http://h/<a>\"{|}^`[]", true,
                "http://h/%3Ca%3E%22%7B%7C%7D%5E%60%5B%5D"},
        UrlCase{"NoScheme", "just a name.txt", false, "just a name.txt"},
        UrlCase{"Empty", "", false, ""}, UrlCase{"BadScheme", "1http://h/x", false, "1http://h/x"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
