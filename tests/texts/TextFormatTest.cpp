/*
 * Checks FormatText, which fills %s and %d conversions from a QVariantList in order. %% becomes a
 * single %, unknown conversions and a trailing % stay as written, missing arguments leave their
 * conversions, extra arguments are dropped, and text brought in by an argument is not scanned
 * again. The second test applies it to formats taken from the catalogue.
 */
#include "updater/texts/TextFormat.h"

#include <gtest/gtest.h>

#include "QStringPrinting.h"
#include "updater/texts/TextCatalogue.h"

using namespace Qt::StringLiterals;

namespace {

TEST(TextFormat, FillsConversionsInOrder) {
    struct Case {
        QString format;
        QVariantList arguments;
        QString expected;
    };
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit in an int before the
    // minus applies. %x is not a conversion FormatText knows, so it stays unchanged and takes no
    // argument, and "a" goes to the %s after it.
    const Case cases[] = {
        {u"%d / %d"_s, {3, 10}, u"3 / 10"_s},
        {u"file %s failed (%d)"_s, {u"a b.dll"_s, 28}, u"file a b.dll failed (28)"_s},
        {u"%d"_s, {-2147483647 - 1}, u"-2147483648"_s},
        {u"100%%"_s, {}, u"100%"_s},
        {u"%d%% done"_s, {50}, u"50% done"_s},
        {u"%%s %s"_s, {u"x"_s}, u"%s x"_s},
        // An argument's own % signs are not conversions.
        {u"%s and %d"_s, {u"%d%%"_s, 7}, u"%d%% and 7"_s},
        {u"(%s)"_s, {u"ファイル\u3000名"_s}, u"(ファイル\u3000名)"_s},
        {u"%s"_s, {QString()}, QString()},
        // Missing arguments leave their conversions; extra ones are ignored.
        {u"%s: %d"_s, {u"only"_s}, u"only: %d"_s},
        {u"%s %s"_s, {}, u"%s %s"_s},
        {u"%d"_s, {1, 2, 3}, u"1"_s},
        {u"no conversions"_s, {1}, u"no conversions"_s},
        // Unknown conversions and a % at the very end stay as they are.
        {u"%x %s"_s, {u"a"_s}, u"%x a"_s},
        {u"50%"_s, {}, u"50%"_s},
        {u"%"_s, {1}, u"%"_s},
        {u"%s%"_s, {u"a"_s}, u"a%"_s},
        {QString(), {1}, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatText(c.format, c.arguments), c.expected) << c.format.toStdString();
    }
}

TEST(TextFormat, FillsCatalogueFormats) {
    EXPECT_EQ(
        FormatText(GetTextForLanguage(0x0411, u"TEXT_ERROR_DOWNLOAD"_s), {u"bin/a.so"_s, 28}),
        u"エラー：ファイル\u3000bin/a.so\u3000のダウンロードに失敗しました。ネットワークの接続が"
        u"正しいことを確認してください。もしくはGMに連絡してください (28)"_s);
    EXPECT_EQ(FormatText(GetTextForLanguage(0x0409, u"TEXT_TOTAL_FILES"_s), {7, 12}), u"7 / 12"_s);
    EXPECT_EQ(
        FormatText(GetTextForLanguage(0x0804, u"TEXT_STATE_PERMISSION_DENIED"_s), {u"/opt/app"_s}),
        u"拒绝访问文件目录，建议您重新启动计算机或与管理员联系以解决此问题: (/opt/app)"_s);
}

}  // namespace
