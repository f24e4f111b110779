/*
 * Checks how the updater picks its language from the environment. UiLanguagesFromEnvironment turns
 * LANGUAGE, LC_ALL, LC_MESSAGES and LANG into a list of locale names, and
 * LanguageIdFromUiLanguages turns that list into a language id. A separate probe process confirms
 * the two together from a real process environment. ProbeWith starts the probe with only the given
 * variables, so none of the test runner's own locale leaks in.
 */
#include "updater/texts/UserLanguage.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "QStringPrinting.h"

using namespace Qt::StringLiterals;

namespace {

TEST(UserLanguage, LocaleNamesMapToLanguageIdentifiers) {
    struct Case {
        QStringList names;
        uint16_t expected;
    };
    // Matching ignores case, the separator and any encoding suffix. A Hant script or a TW region
    // gives Traditional, HK, SG and MO each give their own id, and a bare zh gives Simplified.
    // zhx, other languages, C, POSIX, an empty name or no name at all give English. English and C
    // also end the search, as the "en_US, ja_JP" and "C, ja" cases show.
    const Case cases[] = {
        {{"zh_CN"}, 0x0804},
        {{"zh_CN.UTF-8"}, 0x0804},
        {{"zh-CN"}, 0x0804},
        {{"zh_Hans"}, 0x0804},
        {{"zh-Hans-CN"}, 0x0804},
        {{"zh"}, 0x0804},
        {{"zh_TW.UTF-8"}, 0x0404},
        {{"zh_TW.Big5"}, 0x0404},
        {{"zh-Hant"}, 0x0404},
        {{"zh-Hant-TW"}, 0x0404},
        {{"zh_HK"}, 0x0C04},
        {{"zh-Hant-HK"}, 0x0C04},
        {{"zh_SG.GB2312"}, 0x1004},
        {{"zh-Hans-SG"}, 0x1004},
        {{"zh_MO"}, 0x1404},
        {{"ja_JP.UTF-8"}, 0x0411},
        {{"ja"}, 0x0411},
        {{"ja-JP"}, 0x0411},
        {{"JA_jp.eucJP"}, 0x0411},
        {{"en_US.UTF-8"}, 0x0409},
        {{"en_GB"}, 0x0409},
        {{"de_DE.UTF-8"}, 0x0409},
        {{"C.UTF-8"}, 0x0409},
        {{"POSIX"}, 0x0409},
        {{""}, 0x0409},
        {{}, 0x0409},
        {{"zhx_CN"}, 0x0409},
        // The first name in a language the catalogue holds decides.
        {{"fr_FR", "ja_JP"}, 0x0411},
        {{"en_US", "ja_JP"}, 0x0409},
        {{"de", "zh_TW", "ja"}, 0x0404},
        {{"C", "ja"}, 0x0409},
        {{"fr", "fr-Latn-FR", "fr-FR", "ja", "ja-Jpan-JP", "ja-JP"}, 0x0411},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageIdFromUiLanguages(c.names), c.expected)
            << c.names.join(u',').toStdString();
    }
}

TEST(UserLanguage, EnvironmentFollowsGettextPrecedence) {
    struct Case {
        QString language, lcAll, lcMessages, lang;
        QStringList expected;
    };
    // A set LANGUAGE outranks everything else and is split at colons, with empty entries dropped.
    // Otherwise the first non-empty of LC_ALL, LC_MESSAGES and LANG gives a one-name list, and all
    // four empty give an empty list.
    const Case cases[] = {
        {"", "", "", "", {}},
        {"", "", "", "zh_CN.UTF-8", {"zh_CN.UTF-8"}},
        {"", "", "ja_JP.UTF-8", "zh_CN.UTF-8", {"ja_JP.UTF-8"}},
        {"", "zh_TW.UTF-8", "ja_JP.UTF-8", "zh_CN.UTF-8", {"zh_TW.UTF-8"}},
        {"ja:zh_TW", "zh_TW.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8", {"ja", "zh_TW"}},
        {"fr::ja:", "", "", "en_US", {"fr", "ja"}},
        {"", "", "", "C", {"C"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiLanguagesFromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.language.toStdString() << "|" << c.lcAll.toStdString() << "|"
            << c.lcMessages.toStdString() << "|" << c.lang.toStdString();
    }
}

// Runs the probe program with exactly these variables and returns its line.
QString ProbeWith(const QList<std::pair<QString, QString>>& variables) {
    // A default-constructed QProcessEnvironment is empty, so the probe sees only the listed
    // variables.
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables) environment.insert(name, value);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(QUORVIX_LANGUAGE_PROBE), {});
    // A probe that hangs returns a text matching no expected line, so the case fails after 30 s
    // instead of blocking the test.
    if (!probe.waitForFinished(30000)) return QStringLiteral("probe did not finish");
    // trimmed removes the newline the probe prints at the end of its line.
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

TEST(UserLanguage, ProcessTakesItsLanguageFromTheEnvironment) {
    struct Case {
        QList<std::pair<QString, QString>> variables;
        QString expected;
    };
    // Each expected string is the probe's line: the id in lowercase hex without leading zeros,
    // then the caption. An empty LC_ALL counts as unset and lets LANG decide, and LANGUAGE wins
    // even over a set LC_ALL.
    const Case cases[] = {
        {{}, u"409 Error"_s},
        {{{"LANG", "zh_CN.UTF-8"}}, u"804 错误"_s},
        {{{"LANG", "zh_TW.UTF-8"}}, u"404 錯誤"_s},
        {{{"LANG", "ja_JP.UTF-8"}}, u"411 エラー"_s},
        {{{"LANG", "de_DE.UTF-8"}}, u"409 Error"_s},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, u"411 エラー"_s},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "zh_HK.UTF-8"}},
         u"c04 錯誤"_s},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}, {"LANGUAGE", "en_US"}},
         u"409 Error"_s},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", ""}}, u"411 エラー"_s},
    };
    for (const Case& c : cases) {
        QStringList shown;
        for (const auto& [name, value] : c.variables) shown << name + u'=' + value;
        EXPECT_EQ(ProbeWith(c.variables), c.expected) << shown.join(u' ').toStdString();
    }
}

}  // namespace
