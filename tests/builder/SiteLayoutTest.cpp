// The pure rules of a published site: version texts, addresses and the manifest's bytes.

#include "builder/core/SiteLayout.h"

#include <gtest/gtest.h>

namespace {

// A version is refused exactly when VersionTextProblem returns a non-empty message. Blanks and a
// leading dot pass, while empty text, "." and "..", and either kind of slash, none of which can
// serve as a single folder name, are refused.
TEST(SiteLayout, VersionTextsThatCannotNameAFolder) {
    struct Case {
        const char* shows;
        QString version;
        bool refused;
    };
    const Case cases[] = {
        {"a plain version", "2.1", false}, {"blanks and letters", "2.1 beta", false},
        {"a leading dot", ".2", false},    {"empty", "", true},
        {"the current folder", ".", true}, {"the parent folder", "..", true},
        {"a slash", "2/1", true},          {"a backslash", "2\\1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!VersionTextProblem(c.version).isEmpty(), c.refused) << c.shows;
    }
}

TEST(SiteLayout, OnlyHttpBaseAddresses) {
    struct Case {
        QString base;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.com/app", true}, {"http://127.0.0.1:8080/", true},
        {"HTTPS://example.com", true},     {"ftp://example.com/app", false},
        {"example.com/app", false},        {"https:///app", false},
        {"file:///srv/app", false},        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsHttpBaseAddress(c.base), c.accepted) << c.base.toStdString();
    }
}

// Trailing slashes on the base are dropped before "/version" is appended, and the version is
// percent-encoded from its UTF-8 bytes: a blank becomes %20, # becomes %23, ? becomes %3F, and
// each Chinese character becomes three escaped bytes. In every case the file list address is the
// mirror address plus ".json".
TEST(SiteLayout, AddressesOfAVersion) {
    struct Case {
        const char* shows;
        QString base;
        QString version;
        QString fileList;
        QString mirror;
    };
    const Case cases[] = {
        {"plain", "https://example.com/app", "2.1", "https://example.com/app/2.1/files.json",
         "https://example.com/app/2.1/files"},
        {"trailing slash on the base", "https://example.com/app/", "2.1",
         "https://example.com/app/2.1/files.json", "https://example.com/app/2.1/files"},
        {"several trailing slashes", "https://example.com//", "3",
         "https://example.com/3/files.json", "https://example.com/3/files"},
        {"version percent-encoded", "http://h/a", "2.1 beta#1?",
         "http://h/a/2.1%20beta%231%3F/files.json", "http://h/a/2.1%20beta%231%3F/files"},
        {"non-ASCII version", "http://h", QString::fromUtf8("版本2"),
         "http://h/%E7%89%88%E6%9C%AC2/files.json", "http://h/%E7%89%88%E6%9C%AC2/files"},
    };
    for (const Case& c : cases) {
        const SiteAddresses at = VersionAddresses(c.base, c.version);
        EXPECT_EQ(at.fileList, c.fileList) << c.shows;
        EXPECT_EQ(at.mirror, c.mirror) << c.shows;
    }
}

// Keys are sorted at every level with no spaces, the curly quotes in the title stay unescaped, and
// an empty title or help address drops its key rather than writing an empty string.
TEST(SiteLayout, ManifestInTheCompactWrittenForm) {
    ManifestFields fields{"2.1",
                          {"https://e.com/app/2.1/files.json", "https://e.com/app/2.1/files"},
                          "start.sh",
                          QString::fromUtf8("App “update”"),
                          "https://e.com/help"};
    EXPECT_EQ(
        WriteManifest(fields),
        QByteArray(R"({"help":"https://e.com/help","latest":{"mirror":"https://e.com/app/2.1/)"
                   R"(files","url":"https://e.com/app/2.1/files.json","version":"2.1"},)"
                   R"("main":"start.sh","title":"App “update”"})"));
    fields.title.clear();
    fields.helpUrl.clear();
    EXPECT_EQ(
        WriteManifest(fields),
        QByteArray(R"({"latest":{"mirror":"https://e.com/app/2.1/files","url":)"
                   R"("https://e.com/app/2.1/files.json","version":"2.1"},"main":"start.sh"})"));
}

}  // namespace
