// minisign's key and signature files as the updater reads them, the signing time in a trusted
// comment, and the address of a document's signature. Keys and signatures come from the real
// minisign program.
#include <gtest/gtest.h>

#include <QByteArrayList>
#include <functional>

#include "MinisignTool.h"
#include "updater/engine/MinisignFormat.h"
#include "updater/engine/MinisignVerify.h"
#include "updater/engine/SignatureAddress.h"

namespace {

// The file's lines, edited by `edit`, joined again with "\n" endings.
QByteArray EditLines(const QByteArray& file, const std::function<void(QByteArrayList&)>& edit) {
    // trimmed drops the final newline before splitting, so there is no empty last element; join
    // puts exactly one "\n" back at the end.
    QByteArrayList lines = file.trimmed().split('\n');
    edit(lines);
    return lines.join('\n') + '\n';
}

// The base64 line re-encoded after `edit` changed its decoded bytes.
QByteArray EditDecoded(const QByteArray& base64, const std::function<void(QByteArray&)>& edit) {
    // Decoding, editing and re-encoding changes the binary content while the line stays valid,
    // padded base64.
    QByteArray bytes = QByteArray::fromBase64(base64);
    edit(bytes);
    return bytes.toBase64();
}

// Two minisign tools, each with its own key, are shared by all tests in the suite and created
// once.
class MinisignFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        publisher_ = new MinisignTool;
        stranger_ = new MinisignTool;
    }
    static void TearDownTestSuite() {
        delete publisher_;
        delete stranger_;
    }
    void SetUp() override {
        // Each test fails at once if the minisign program is not available.
        ASSERT_TRUE(publisher_->IsReady()) << "minisign is needed (scripts/install-deps.sh)";
        ASSERT_TRUE(stranger_->IsReady());
    }
    static MinisignTool* publisher_;
    static MinisignTool* stranger_;
};
MinisignTool* MinisignFiles::publisher_ = nullptr;
MinisignTool* MinisignFiles::stranger_ = nullptr;

}  // namespace

TEST_F(MinisignFiles, PublicKeyIsReadStrictly) {
    const QByteArray good = publisher_->PublicKeyFile();
    ASSERT_TRUE(ParseMinisignPublicKey(good));
    // The cases show that the key parser accepts CRLF and a missing final newline. It refuses
    // extra or blank lines, a wrong decoded length, a wrong algorithm id, bad base64, missing
    // padding, a leading blank and an over-long comment.
    const struct {
        const char* shows;
        QByteArray file;
        bool accepted;
    } cases[] = {
        {"as minisign writes it", good, true},
        {"CRLF line ends", QByteArray(good).replace("\n", "\r\n"), true},
        {"no line end after the key", good.trimmed(), true},
        {"empty file", "", false},
        {"key line only", good.split('\n')[1], false},
        {"comment without its prefix",
         EditLines(good, [](QByteArrayList& l) { l[0] = "comment: minisign public key"; }), false},
        {"a third line", good + "RWQ=\n", false},
        {"blank line at the end", good + "\n", false},
        {"one key byte short",
         EditLines(
             good,
             [](QByteArrayList& l) { l[1] = EditDecoded(l[1], [](QByteArray& b) { b.chop(1); }); }),
         false},
        {"one key byte too many",
         EditLines(good,
                   [](QByteArrayList& l) {
                       // One extra decoded byte makes the key line one byte too long.
                       l[1] = EditDecoded(l[1], [](QByteArray& b) { b.append('x'); });
                   }),
         false},
        {"signature algorithm in a key",
         EditLines(good,
                   [](QByteArrayList& l) {
                       // Setting the second algorithm byte to 'D' gives the id that this case
                       // names a signature algorithm.
                       l[1] = EditDecoded(l[1], [](QByteArray& b) { b[1] = 'D'; });
                   }),
         false},
        {"not base64", EditLines(good, [](QByteArrayList& l) { l[1][5] = '*'; }), false},
        {"padding missing", EditLines(good, [](QByteArrayList& l) { l[1].append("=="); }), false},
        {"blank before the key", EditLines(good, [](QByteArrayList& l) { l[1].prepend(' '); }),
         false},
        {"long comment",
         EditLines(good, [](QByteArrayList& l) { l[0].append(QByteArray(2000, 'c')); }), false},
    };
    // Only acceptance is checked here, not the parsed values.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseMinisignPublicKey(c.file).has_value(), c.accepted) << c.shows;
    }
}

TEST_F(MinisignFiles, SignatureFileIsReadStrictly) {
    // The signature file's lines are used by index: 0 untrusted comment, 1 signature, 2 trusted
    // comment, 3 global signature.
    const QByteArray good = publisher_->Sign("document");
    ASSERT_TRUE(ParseMinisignSignature(good));
    const QByteArray line = "x";
    // Both prehashed and legacy signatures parse. A missing or unprefixed comment line, a fifth
    // line, short signatures, an unknown algorithm and bad base64 are refused.
    const struct {
        const char* shows;
        QByteArray file;
        bool accepted;
    } cases[] = {
        {"as minisign writes it", good, true},
        {"legacy signature", publisher_->Sign("document", MinisignTool::Legacy), true},
        {"CRLF line ends", QByteArray(good).replace("\n", "\r\n"), true},
        {"empty file", "", false},
        {"an HTML error page", "<html><body>404 Not Found</body></html>", false},
        {"trusted comment line missing", EditLines(good, [](QByteArrayList& l) { l.removeAt(2); }),
         false},
        {"trusted comment without its prefix",
         EditLines(good, [](QByteArrayList& l) { l[2] = l[2].mid(8); }), false},
        {"untrusted comment without its prefix",
         EditLines(good, [](QByteArrayList& l) { l[0] = "signature"; }), false},
        {"a fifth line", good + "more\n", false},
        {"signature a byte short",
         EditLines(
             good,
             [](QByteArrayList& l) { l[1] = EditDecoded(l[1], [](QByteArray& b) { b.chop(1); }); }),
         false},
        {"global signature a byte short",
         EditLines(
             good,
             [](QByteArrayList& l) { l[3] = EditDecoded(l[3], [](QByteArray& b) { b.chop(1); }); }),
         false},
        {"unknown algorithm",
         EditLines(good,
                   [](QByteArrayList& l) {
                       // Changing the first algorithm byte leaves an algorithm id the parser does
                       // not know.
                       l[1] = EditDecoded(l[1], [](QByteArray& b) { b[0] = 'X'; });
                   }),
         false},
        {"not base64", EditLines(good, [](QByteArrayList& l) { l[3][4] = '!'; }), false},
    };
    // Every malformed file must fail to parse rather than parse and later fail verification.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseMinisignSignature(c.file).has_value(), c.accepted) << c.shows;
    }
}

// Verification covers the exact document bytes and the trusted comment; the untrusted comment can
// change freely. Swapping in another key's id is refused. So is turning the prehashed id into the
// legacy one ('d'), which makes the signature be checked the wrong way.
TEST_F(MinisignFiles, VerifiesOnlyThePublishersExactBytes) {
    const QByteArray document = R"({"latest":{"version":"2.0"}})";
    const std::optional<MinisignPublicKey> key =
        ParseMinisignPublicKey(publisher_->PublicKeyFile());
    ASSERT_TRUE(key);
    const QByteArray prehashed = publisher_->Sign(document);
    const struct {
        const char* shows;
        QByteArray signatureFile;
        QByteArray document;
        bool verified;
    } cases[] = {
        {"prehashed signature", prehashed, document, true},
        {"legacy signature", publisher_->Sign(document, MinisignTool::Legacy), document, true},
        {"untrusted comment edited",
         EditLines(prehashed, [](QByteArrayList& l) { l[0] = "untrusted comment: edited"; }),
         document, true},
        {"document changed", prehashed, QByteArray(document).replace("2.0", "2.1"), false},
        {"one byte more", prehashed, document + " ", false},
        {"trusted comment edited",
         EditLines(prehashed, [](QByteArrayList& l) { l[2].replace("timestamp:", "timestamp:9"); }),
         document, false},
        {"signed by another key", stranger_->Sign(document), document, false},
        {"another key's id on the publisher's signature",
         EditLines(prehashed,
                   [&](QByteArrayList& l) {
                       // In minisign's binary layout, bytes 2 to 9 after the two algorithm bytes
                       // are the key id; they are copied from the stranger's key.
                       const QByteArray strangerKey =
                           QByteArray::fromBase64(stranger_->PublicKeyFile().split('\n')[1]);
                       l[1] = EditDecoded(
                           l[1], [&](QByteArray& b) { b.replace(2, 8, strangerKey.mid(2, 8)); });
                   }),
         document, false},
        {"prehashed flag dropped",
         EditLines(prehashed,
                   [](QByteArrayList& l) {
                       l[1] = EditDecoded(l[1], [](QByteArray& b) { b[1] = 'd'; });
                   }),
         document, false},
    };
    for (const auto& c : cases) {
        const std::optional<MinisignSignature> signature = ParseMinisignSignature(c.signatureFile);
        // Every case parses, so only VerifyMinisign decides the outcome.
        ASSERT_TRUE(signature) << c.shows;
        EXPECT_EQ(VerifyMinisign(*key, *signature, c.document), c.verified) << c.shows;
    }
}

// The timestamp field may stand at any tab-separated position. Only plain digits that fit qint64
// are read; a sign, a space, an empty value or a repeated field gives nullopt.
TEST(TrustedTimestamp, ReadsMinisignsTimestampField) {
    const struct {
        QByteArray comment;
        std::optional<qint64> seconds;
    } cases[] = {
        {"timestamp:1797482652\tfile:m.json\thashed", 1797482652},
        {"timestamp:1797482652\tfile:m.json", 1797482652},
        {"file:m.json\ttimestamp:5", 5},
        {"timestamp:0", 0},
        {"a comment of the publisher's own", std::nullopt},
        {"timestamp:", std::nullopt},
        {"timestamp:12a", std::nullopt},
        {"timestamp:-5", std::nullopt},
        {"timestamp: 5", std::nullopt},
        {"timestamp:99999999999999999999", std::nullopt},
        {"timestamp:1\ttimestamp:2", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrustedTimestamp(c.comment), c.seconds) << c.comment.constData();
    }
}

// ".minisig" is appended to the path, before the query and fragment. A literal space is
// percent-encoded, an encoded "?" stays part of the path, and a bare root gives "/.minisig".
TEST(SignatureAddress, AppendsToThePathAndKeepsTheQuery) {
    const struct {
        const char* document;
        const char* signature;
    } cases[] = {
        {"https://example.com/app/m.json", "https://example.com/app/m.json.minisig"},
        {"https://example.com/m.json?c=beta", "https://example.com/m.json.minisig?c=beta"},
        {"http://127.0.0.1:8080/a/m.json?c=beta&x=1#top",
         "http://127.0.0.1:8080/a/m.json.minisig?c=beta&x=1#top"},
        {"https://example.com/my%20app/m.json", "https://example.com/my%20app/m.json.minisig"},
        {"https://example.com/m%3Fc%3Dbeta.json", "https://example.com/m%3Fc%3Dbeta.json.minisig"},
        {"https://example.com/my app/m.json", "https://example.com/my%20app/m.json.minisig"},
        {"https://example.com/", "https://example.com/.minisig"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignatureAddress(QString::fromUtf8(c.document)).toStdString(), c.signature)
            << c.document;
    }
}
