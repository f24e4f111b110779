// What the updater (and verify) take from a manifest, and which manifests they refuse.
#include <gtest/gtest.h>

#include "updater/engine/ManifestValues.h"

namespace {

std::string Or(const std::optional<QString>& text) {
    return text ? text->toStdString() : std::string("<none>");
}

}  // namespace

// The table shows that numbers and null read as text, that a title or help that is no string is
// absent without refusing the manifest, and that a title read before the refusal is kept: "a
// latest that is text" keeps "T" while "no latest" does not.
TEST(ManifestValues, ReadsTextByTheUpdatersRulesAndKeepsTheTitleOfALateRefusal) {
    struct Case {
        const char* shows;
        const char* manifest;
        bool ok;
        const char* version;  // when ok
        const char* title;    // "<none>" when not read
        const char* help;
    } cases[] = {
        {"a full manifest",
         R"({"latest":{"version":"2.1","url":"u","mirror":"m"},"main":"a","title":"T",)"
         R"("help":"h"})",
         true, "2.1", "T", "h"},
        {"numbers and null read as text",
         R"({"latest":{"version":2.5,"url":null,"mirror":7},"main":null})", true, "2.5", "<none>",
         "<none>"},
        {"no latest", R"({"main":"a","title":"T"})", false, "", "<none>", "<none>"},
        {"a null latest", R"({"latest":null,"main":"a","title":"T"})", false, "", "<none>",
         "<none>"},
        {"a latest that is text", R"({"latest":"2.1","main":"a","title":"T"})", false, "", "T",
         "<none>"},
        {"a main that is no text", R"({"latest":{},"main":true,"title":"T"})", false, "", "<none>",
         "<none>"},
        {"a url that is no text",
         R"({"latest":{"version":"2","url":[],"mirror":"m"},"main":"a","title":"T","help":"h"})",
         false, "", "T", "h"},
        {"a title and help that are no strings",
         R"({"latest":{"version":"2","url":"u","mirror":"m"},"main":"a","title":3,"help":{}})",
         true, "2", "<none>", "<none>"},
        {"a document that is an array", R"([{"latest":{}}])", false, "", "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        // Every manifest in the table parses as JSON, so the parse result is dereferenced
        // directly.
        const ManifestValues values =
            ReadManifestValues(*ParseJsonText(QString::fromUtf8(c.manifest)));
        EXPECT_EQ(values.ok, c.ok) << c.shows;
        // Version is compared only for accepted manifests; the cases say nothing about it on
        // refusal.
        if (c.ok) {
            EXPECT_EQ(values.version, QString::fromUtf8(c.version)) << c.shows;
        }
        EXPECT_EQ(Or(values.title), c.title) << c.shows;
        EXPECT_EQ(Or(values.help), c.help) << c.shows;
    }
}
