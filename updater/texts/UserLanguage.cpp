#include "updater/texts/UserLanguage.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <optional>

namespace {

constexpr uint16_t kEnglishUnitedStates = 0x0409;
constexpr uint16_t kChineseSimplified = 0x0804;  // Chinese (PRC)
constexpr uint16_t kChineseTaiwan = 0x0404;
constexpr uint16_t kChineseHongKong = 0x0C04;
constexpr uint16_t kChineseSingapore = 0x1004;
constexpr uint16_t kChineseMacao = 0x1404;
constexpr uint16_t kJapanese = 0x0411;

uint16_t ChineseRegionId(const QString& region) {
    if (region == u"TW") return kChineseTaiwan;
    if (region == u"HK") return kChineseHongKong;
    if (region == u"SG") return kChineseSingapore;
    if (region == u"MO") return kChineseMacao;
    return kChineseSimplified;
}

// zh_Hant_HK, zh-Hans, zh_TW: an explicit script decides between the two writings, the region
// picks the identifier within it; without a script the region alone decides.
uint16_t ChineseId(const QStringList& parts) {
    QString script;
    QString region;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.size() == 4 && script.isEmpty()) {
            script = part.toLower();
        } else if (part.size() == 2 && region.isEmpty()) {
            region = part.toUpper();
        }
    }
    if (script == u"hans") {
        return region == u"SG" ? kChineseSingapore : kChineseSimplified;
    }
    if (script == u"hant") {
        const uint16_t id = ChineseRegionId(region);
        return id == kChineseSimplified || id == kChineseSingapore ? kChineseTaiwan : id;
    }
    return ChineseRegionId(region);
}

// One locale name ("zh_CN.UTF-8", "zh-Hant-TW", "ja_JP@euro"); nullopt for a language the
// catalogue does not hold.
std::optional<uint16_t> IdOfLocaleName(const QString& name) {
    QString base = name.trimmed();
    const qsizetype cut = base.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0) base.truncate(cut);
    const QStringList parts = base.split(QRegularExpression(QStringLiteral("[-_]")));
    const QString language = parts.value(0).toLower();
    if (language == u"zh") return ChineseId(parts);
    if (language == u"ja") return kJapanese;
    if (language == u"en" || language == u"c" || language == u"posix") {
        return kEnglishUnitedStates;
    }
    return std::nullopt;
}

}  // namespace

uint16_t LanguageIdFromUiLanguages(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        if (const std::optional<uint16_t> id = IdOfLocaleName(name)) return *id;
    }
    return kEnglishUnitedStates;
}

QStringList UiLanguagesFromEnvironment(const QString& language, const QString& lcAll,
                                       const QString& lcMessages, const QString& lang) {
    // gettext's order: LANGUAGE (a preference list) over LC_ALL over LC_MESSAGES over LANG;
    // a variable set to the empty string counts as unset.
    if (!language.isEmpty()) return language.split(u':', Qt::SkipEmptyParts);
    for (const QString* value : {&lcAll, &lcMessages, &lang}) {
        if (!value->isEmpty()) return {*value};
    }
    return {};
}

uint16_t UserLanguageId() {
    // The variables are read here rather than through QLocale::system() so that the whole rule
    // lives in the two pure functions above. The environment does not change during a run.
    static const uint16_t id = LanguageIdFromUiLanguages(UiLanguagesFromEnvironment(
        qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
        qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG")));
    return id;
}
