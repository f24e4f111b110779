/*
 * Checks the text catalogue through GetTextForLanguage and GetText. Every id the updater uses must
 * exist in each of the four held languages, with the same printf conversions as English. Chosen
 * texts must match character for character, language ids must select the right caption, and a
 * shared text must read the same everywhere. Unknown ids must give an empty QString, and the first
 * lookups made from many threads at once must all succeed. Conversions reduces a format to its
 * conversion letters so translations can be compared without comparing wording, and Caption is a
 * short probe of which language an id selects.
 */
#include "updater/texts/TextCatalogue.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <latch>
#include <thread>
#include <vector>
#include "QStringPrinting.h"

using namespace Qt::StringLiterals;

namespace {

// The four language ids the catalogue holds texts for. kLanguages keeps them in this order, and
// ConcurrentFirstLookupsAllSucceed relies on that order when it pairs kLanguages[i % 4] with
// expected[i % 4].
constexpr uint16_t kEnglish = 0x0409;
constexpr uint16_t kSimplified = 0x0804;
constexpr uint16_t kTraditional = 0x0404;
constexpr uint16_t kJapanese = 0x0411;
constexpr uint16_t kLanguages[] = {kEnglish, kSimplified, kTraditional, kJapanese};

// The ids the rest of the updater looks up.
const QStringList kLanguageIds = {"TEXT_WINDOW_TITLE",
                                  "TEXT_ERROR_PARSE_COMMANDLINE",
                                  "TEXT_ERROR_CAPTION",
                                  "TEXT_HELP_CAPTION",
                                  "TEXT_ERROR_CURL_INIT",
                                  "TEXT_ERROR_GET_CONFIG",
                                  "TEXT_STATE_LOADING_SUCCESS",
                                  "TEXT_STATE_LOADING",
                                  "TEXT_ERROR_LOADCONF",
                                  "TEXT_ERROR_DOWNLOAD",
                                  "TEXT_ERROR_REPLACE_FILE",
                                  "TEXT_ERROR_UPDATE_SELF",
                                  "TEXT_STATE_DOWNLOADED",
                                  "TEXT_STATE_DOWNLOAD_END",
                                  "TEXT_STATE_STARTPARSE",
                                  "TEXT_STATE_UPDATE_SUCCESS",
                                  "TEXT_STATE_PERMISSION_DENIED",
                                  "TEXT_ERROR_SIGNATURE_MANIFEST",
                                  "TEXT_ERROR_SIGNATURE_FILELIST",
                                  "TEXT_ERROR_SHA256_MISSING",
                                  "TEXT_ERROR_TRUSTED_KEY",
                                  "TEXT_ERROR_ALREADY_RUNNING"};

QString Caption(uint16_t languageId) {
    return GetTextForLanguage(languageId, QStringLiteral("TEXT_ERROR_CAPTION"));
}

// The printf conversions of a format in order, e.g. "sd" for "... %s ... (%d)".
QString Conversions(const QString& format) {
    QString result;
    // Static, so the pattern is compiled once for all calls. %% is matched as a single conversion,
    // so its second % can never start another match. For example, "100%% (%d)" captures "%" and
    // then "d"; the "%" is dropped, which gives "d".
    static const QRegularExpression conversion(QStringLiteral("%([sd%])"));
    for (const auto& match : conversion.globalMatch(format)) {
        if (match.captured(1) != u"%") result += match.captured(1);
    }
    return result;
}

TEST(TextCatalogue, EveryLanguageHoldsEveryIdWithTheSameArguments) {
    for (const QString& id : kLanguageIds) {
        // English is the reference. Every language, English included, must yield the same sequence
        // of conversion letters as English does for that id.
        const QString english = GetTextForLanguage(kEnglish, id);
        for (uint16_t language : kLanguages) {
            const QString text = GetTextForLanguage(language, id);
            EXPECT_FALSE(text.isEmpty()) << id.toStdString() << " in " << language;
            // A translation that takes other arguments would be filled wrongly by its caller.
            EXPECT_EQ(Conversions(text), Conversions(english))
                << id.toStdString() << " in " << language;
        }
    }
    // Pins the English reference itself, so a change that altered English and every translation
    // alike would still fail. TEXT_ERROR_DOWNLOAD takes a string and then a number;
    // TEXT_ERROR_UPDATE_SELF takes two strings.
    EXPECT_EQ(Conversions(GetTextForLanguage(kEnglish, "TEXT_ERROR_DOWNLOAD")), u"sd"_s);
    EXPECT_EQ(Conversions(GetTextForLanguage(kEnglish, "TEXT_ERROR_UPDATE_SELF")), u"ss"_s);
}

TEST(TextCatalogue, TextsKeepTheirExactCharacters) {
    struct Case {
        uint16_t language;
        const char* id;
        QString text;
    };
    const Case cases[] = {
        {kEnglish, "TEXT_STATE_UPDATE_SUCCESS",
         u"The automatic update is finished and the main program will be restarted soon"_s},
        {kEnglish, "TEXT_ERROR_GET_CONFIG",
         u"Error: Failed to read remote configuration file, we recommend you to check if your "
         u"network is free, or contact your administrator for help: %d."_s},
        {kSimplified, "TEXT_ERROR_PARSE_COMMANDLINE",
         u"错误\uFF1A解析参数失败\uFF0C建议您重新获取更新工具."_s},
        {kSimplified, "TEXT_ERROR_LOADCONF", u"错误：解析更新配置文件失败，请联系管理员解决问题"_s},
        {kSimplified, "TEXT_WINDOW_TITLE", u"Vantrel自动更新"_s},
        {kTraditional, "TEXT_ERROR_UPDATE_SELF",
         u"錯誤：更新當前工具失敗\uFF08%s\uFF09，請重新啟動系統或聯絡系統管理員解決問題：\uFF08%s\uFF09"_s},
        {kTraditional, "TEXT_STATE_UPDATE_SUCCESS", u"自動更新已經完成, 主程式即將重新啟動"_s},
        {kJapanese, "TEXT_ERROR_DOWNLOAD",
         u"エラー：ファイル\u3000%"
         u"s\u3000のダウンロードに失敗しました。ネットワークの接続が正しいこと"
         u"を確認してください。もしくはGMに連絡してください (%d)"_s},
        {kJapanese, "TEXT_ERROR_REPLACE_FILE",
         u"エラー：ファイル\u3000(%s)\u3000の置換に失敗しました。システムを再起動してください。もし"
         u"くはGMに連絡してください (%s)"_s},
        {kJapanese, "TEXT_WINDOW_TITLE", u"QuorvixUpdater"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTextForLanguage(c.language, c.id), c.text) << c.id << " in " << c.language;
    }
}

TEST(TextCatalogue, LanguageIdentifierPicksTheLanguage) {
    struct Case {
        uint16_t languageId;
        QString caption;
    };
    // Only 0x0804 gives the Simplified caption. Every other id in this table that ends in 04,
    // 0x0004 and 0x7C04 included, gives the Traditional one. 0x0411 and 0x0011 give the Japanese
    // one, and every remaining id, 0x0000 and 0xFFFF included, falls back to English.
    const Case cases[] = {
        {0x0804, u"错误"_s},   {0x0404, u"錯誤"_s},  {0x0C04, u"錯誤"_s},  {0x1004, u"錯誤"_s},
        {0x1404, u"錯誤"_s},   {0x0004, u"錯誤"_s},  {0x7C04, u"錯誤"_s},  {0x0411, u"エラー"_s},
        {0x0011, u"エラー"_s}, {0x0409, u"Error"_s}, {0x0407, u"Error"_s}, {0x0809, u"Error"_s},
        {0x0000, u"Error"_s},  {0x0412, u"Error"_s}, {0xFFFF, u"Error"_s},
    };
    for (const Case& c : cases) {
        // std::hex makes a failure print the id in hexadecimal, in the same form as the table.
        EXPECT_EQ(Caption(c.languageId), c.caption) << std::hex << c.languageId;
    }
}

TEST(TextCatalogue, CommonTextIsTheSameInEveryLanguage) {
    // 0x0407, which the caption table maps to English, is included to show that the shared text
    // also comes back for an id outside the four held languages.
    for (uint16_t language : {kEnglish, kSimplified, kTraditional, kJapanese, uint16_t{0x0407}}) {
        EXPECT_EQ(GetTextForLanguage(language, "TEXT_TOTAL_FILES"), u"%d / %d"_s);
    }
}

TEST(TextCatalogue, UnknownOrMisspelledIdsGiveEmptyText) {
    // Each miss is a near variant of a real id: a foreign prefix, lowercase, a trailing blank, an
    // extra suffix, or the empty string. A lookup must therefore match the whole id exactly, case
    // included.
    const char* ids[] = {"TEXT_NO_SUCH_TEXT",  "ENG_TEXT_ERROR_CAPTION", "ALL_TEXT_TOTAL_FILES",
                         "text_error_caption", "TEXT_ERROR_CAPTION ",    "",
                         "TEXT_TOTAL_FILES_X"};
    for (const char* id : ids) {
        for (uint16_t language : kLanguages) {
            EXPECT_EQ(GetTextForLanguage(language, id), QString()) << id << " in " << language;
        }
        EXPECT_EQ(GetText(id), QString()) << id;
    }
    // A miss leaves the catalogue as it was.
    EXPECT_EQ(Caption(kJapanese), u"エラー"_s);
    // GetText uses the process's own language, so it must agree with an explicit lookup under
    // UserLanguageId().
    EXPECT_EQ(GetText("TEXT_ERROR_CAPTION"), Caption(UserLanguageId()));
}

TEST(TextCatalogue, ConcurrentFirstLookupsAllSucceed) {
    // Each test runs in its own process under ctest, so this is the process's first lookup.
    constexpr int kThreads = 20;
    // The latch lets the threads go only once all twenty have arrived, so their first lookups
    // overlap as closely as possible.
    std::latch start(kThreads);
    std::vector<QString> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes only its own slot of results, so the threads need no lock between
            // them.
            results[i] = GetTextForLanguage(kLanguages[i % 4], "TEXT_HELP_CAPTION");
        });
    }
    // Joining every thread before reading makes each slot's write visible to this thread.
    for (std::thread& thread : threads) thread.join();
    // Ordered like kLanguages, so results[i] is compared with the text for kLanguages[i % 4].
    const QString expected[] = {u"Get help"_s, u"获取帮助"_s, u"獲得幫助"_s, u"ヘルプの表示"_s};
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(results[i], expected[i % 4]) << i;
}

}  // namespace
