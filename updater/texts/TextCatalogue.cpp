/*
 * Holds every user-visible text in one constant table of key/text pairs, copies it once into a
 * read-only hash, and answers lookups by text id and Windows language identifier.
 * GetTextForLanguage first tries the language-free "ALL_" key, then the key built from
 * LanguagePrefix. GetText does the same with the process's cached UserLanguageId. No lookup writes
 * to the hash after it is built, and a missing key yields an empty string rather than another
 * language's text.
 */
#include "updater/texts/TextCatalogue.h"

#include <QHash>
#include <iterator>

namespace {

// One row of the table. Both members point at UTF-16 literals with static storage duration, so the
// table needs no construction at run time and can be constexpr.
struct CatalogueEntry {
    // A language prefix ("ENG_", "CHS_", "CHT_", "JPN_" or "ALL_") directly followed by the text
    // id, e.g. "JPN_TEXT_ERROR_CAPTION". Lookups build the same string, so a slip in either half
    // makes the text unreachable.
    const char16_t* key;
    // The shown text or a format for FormatText. Each language's version of an id must keep the
    // same %s/%d conversions in the same order, since callers pass one argument list for all; e.g.
    // TEXT_ERROR_DOWNLOAD takes the file name first, then the number.
    const char16_t* text;
};

// Keys are a language prefix followed by the text id. The texts are shown to users as they
// stand: full-width punctuation, U+3000 blanks and the absence of a final stop are deliberate.
// clang-format off
constexpr CatalogueEntry kCatalogueEntries[] = {
    {u"ALL_TEXT_TOTAL_FILES", u"%d / %d"},
    {u"ENG_TEXT_WINDOW_TITLE", u"QuorvixUpdater"},
    {u"CHS_TEXT_WINDOW_TITLE", u"Vantrel自动更新"},
    {u"CHT_TEXT_WINDOW_TITLE", u"Vantrel自動更新"},
    {u"JPN_TEXT_WINDOW_TITLE", u"QuorvixUpdater"},
    {u"ENG_TEXT_ERROR_PARSE_COMMANDLINE", u"Error: Parsing parameters failed, we recommend you to get the update tool again."},
    {u"CHS_TEXT_ERROR_PARSE_COMMANDLINE", u"错误：解析参数失败，建议您重新获取更新工具."},
    {u"CHT_TEXT_ERROR_PARSE_COMMANDLINE", u"錯誤：校對失敗，請重新獲取更新工具."},
    {u"JPN_TEXT_ERROR_PARSE_COMMANDLINE", u"エラー：パラメーターの解析に失敗しました。更新ツールを再取得してください."},
    {u"ENG_TEXT_ERROR_CAPTION", u"Error"},
    {u"CHS_TEXT_ERROR_CAPTION", u"错误"},
    {u"CHT_TEXT_ERROR_CAPTION", u"錯誤"},
    {u"JPN_TEXT_ERROR_CAPTION", u"エラー"},
    {u"ENG_TEXT_HELP_CAPTION", u"Get help"},
    {u"CHS_TEXT_HELP_CAPTION", u"获取帮助"},
    {u"CHT_TEXT_HELP_CAPTION", u"獲得幫助"},
    {u"JPN_TEXT_HELP_CAPTION", u"ヘルプの表示"},
    {u"ENG_TEXT_ERROR_CURL_INIT", u"Error: Failed to load the web module, please get the update tool again."},
    {u"CHS_TEXT_ERROR_CURL_INIT", u"错误：加载Web模块失败，请您重新获取更新工具."},
    {u"CHT_TEXT_ERROR_CURL_INIT", u"錯誤：加載Web模組失敗，請重新獲取更新工具."},
    {u"JPN_TEXT_ERROR_CURL_INIT", u"エラー：Webモジュールをロードできませんでした。更新ツールを再取得してください."},
    {u"ENG_TEXT_ERROR_GET_CONFIG", u"Error: Failed to read remote configuration file, we recommend you to check if your network is free, or contact your administrator for help: %d."},
    {u"CHS_TEXT_ERROR_GET_CONFIG", u"错误：读取远程配置文件失败，建议您检查网络是否畅通，或联系管理员获取帮助: %d."},
    {u"CHT_TEXT_ERROR_GET_CONFIG", u"錯誤：讀取遠端組態文件失敗，請檢查網絡情況，或聯絡系統管理員協助: %d."},
    {u"JPN_TEXT_ERROR_GET_CONFIG", u"エラー：リモートファイルの読み取りに失敗しました、ネットワークの接続が正しいことを確認してください。もしくはGMに連絡してください: %d."},
    {u"ENG_TEXT_STATE_LOADING_SUCCESS", u"Successfully loaded update configuration file"},
    {u"CHS_TEXT_STATE_LOADING_SUCCESS", u"成功加载更新配置文件"},
    {u"CHT_TEXT_STATE_LOADING_SUCCESS", u"成功加載更新組態文件"},
    {u"JPN_TEXT_STATE_LOADING_SUCCESS", u"プロフィール更新の読み込みが正常に終了しました"},
    {u"ENG_TEXT_STATE_LOADING", u"Loading update profile in progress..."},
    {u"CHS_TEXT_STATE_LOADING", u"正在加载更新配置文件..."},
    {u"CHT_TEXT_STATE_LOADING", u"正在加載更新配置文件..."},
    {u"JPN_TEXT_STATE_LOADING", u"プロフィールの更新を読み込み中です..."},
    {u"ENG_TEXT_ERROR_LOADCONF", u"Error: Parsing update configuration file failed, please contact administrator to solve the problem."},
    {u"CHS_TEXT_ERROR_LOADCONF", u"错误：解析更新配置文件失败，请联系管理员解决问题"},
    {u"CHT_TEXT_ERROR_LOADCONF", u"錯誤：校對更新組態文件失敗，請聯絡系統管理員解決問題"},
    {u"JPN_TEXT_ERROR_LOADCONF", u"エラー：プロフィール更新の解析に失敗しました。GMに連絡してください"},
    {u"ENG_TEXT_ERROR_DOWNLOAD", u"Error: Downloading file %s failed, we suggest you check your network or contact your administrator to solve the problem. (%d)"},
    {u"CHS_TEXT_ERROR_DOWNLOAD", u"错误：下载文件 %s 失败, 建议您检查网络情况或联系管理员解决问题 (%d)"},
    {u"CHT_TEXT_ERROR_DOWNLOAD", u"錯誤：下載文件 %s 失敗, 請檢查網絡情況或聯絡系統管理員解決問題 (%d)"},
    {u"JPN_TEXT_ERROR_DOWNLOAD", u"エラー：ファイル　%s　のダウンロードに失敗しました。ネットワークの接続が正しいことを確認してください。もしくはGMに連絡してください (%d)"},
    {u"ENG_TEXT_ERROR_REPLACE_FILE", u"Error: Failed to replace file (%s), suggest you restart your system or contact your administrator to solve the problem: %s."},
    {u"CHS_TEXT_ERROR_REPLACE_FILE", u"错误：替换文件 (%s) 失败, 建议您重新启动系统或联系管理员解决问题: %s"},
    {u"CHT_TEXT_ERROR_REPLACE_FILE", u"錯誤：替換文件 (%s) 失敗, 請重新啟動系統或聯絡系統管理員解決問題: %s"},
    {u"JPN_TEXT_ERROR_REPLACE_FILE", u"エラー：ファイル　(%s)　の置換に失敗しました。システムを再起動してください。もしくはGMに連絡してください (%s)"},
    {u"ENG_TEXT_ERROR_UPDATE_SELF", u"Error: Failed to update the current tool (%s), we recommend that you restart your computer or contact your administrator to resolve the problem: (%s)."},
    {u"CHS_TEXT_ERROR_UPDATE_SELF", u"错误：更新当前工具失败 (%s)，建议您重启计算机或联系管理员解决问题: (%s)"},
    {u"CHT_TEXT_ERROR_UPDATE_SELF", u"錯誤：更新當前工具失敗（%s），請重新啟動系統或聯絡系統管理員解決問題：（%s）"},
    {u"JPN_TEXT_ERROR_UPDATE_SELF", u"エラー: 現在のツール (%s) の更新に失敗しました。問題を解決するには、コンピュータを再起動するか、管理者に連絡することをお勧めします: (%s)"},
    {u"ENG_TEXT_STATE_DOWNLOADED", u"Downloading the files that need to be updated."},
    {u"CHS_TEXT_STATE_DOWNLOADED", u"正在下载需要更新的文件"},
    {u"CHT_TEXT_STATE_DOWNLOADED", u"更新所需文件正下載中"},
    {u"JPN_TEXT_STATE_DOWNLOADED", u"必要な更新ファイルをダウンロードしています"},
    {u"ENG_TEXT_STATE_DOWNLOAD_END", u"All files to be updated are downloaded."},
    {u"CHS_TEXT_STATE_DOWNLOAD_END", u"所有待更新文件下载完毕"},
    {u"CHT_TEXT_STATE_DOWNLOAD_END", u"更新所需文件已完成下載"},
    {u"JPN_TEXT_STATE_DOWNLOAD_END", u"更新ファイルのダウンロードが完了しました"},
    {u"ENG_TEXT_STATE_STARTPARSE", u"Parsing the contents of the configuration file."},
    {u"CHS_TEXT_STATE_STARTPARSE", u"正在解析配置文件内容"},
    {u"CHT_TEXT_STATE_STARTPARSE", u"正在校對組態文件內容"},
    {u"JPN_TEXT_STATE_STARTPARSE", u"プロファイルの内容を解析しています"},
    {u"ENG_TEXT_STATE_UPDATE_SUCCESS", u"The automatic update is finished and the main program will be restarted soon"},
    {u"CHS_TEXT_STATE_UPDATE_SUCCESS", u"自动更新运行结束，即将重新启动主程序"},
    {u"CHT_TEXT_STATE_UPDATE_SUCCESS", u"自動更新已經完成, 主程式即將重新啟動"},
    {u"JPN_TEXT_STATE_UPDATE_SUCCESS", u"自動更新が終了しました、今からメインプログラムを再起動します"},
    {u"ENG_TEXT_STATE_PERMISSION_DENIED", u"Access to file directory denied, we recommend that you restart your computer or contact your administrator to resolve the problem: (%s)"},
    {u"CHS_TEXT_STATE_PERMISSION_DENIED", u"拒绝访问文件目录，建议您重新启动计算机或与管理员联系以解决此问题: (%s)"},
    {u"CHT_TEXT_STATE_PERMISSION_DENIED", u"拒絕訪問檔案目錄，建議您重新啟動電腦或與管理員聯系以解决此問題: (%s)"},
    {u"JPN_TEXT_STATE_PERMISSION_DENIED", u"ファイルディレクトリへのアクセスを拒否すると、お使いのコンピュータを再起動するか、または問題を解決するために管理者に連絡することをお勧めします: (%s)"},
    {u"ENG_TEXT_ERROR_SIGNATURE_MANIFEST", u"Error: The update manifest (%s) does not carry a valid signature of the publisher, so it was not used and nothing was changed. Please contact your administrator."},
    {u"CHS_TEXT_ERROR_SIGNATURE_MANIFEST", u"错误：更新清单 (%s) 没有发布者的有效签名，因此未被使用，也未做任何更改。请联系管理员。"},
    {u"CHT_TEXT_ERROR_SIGNATURE_MANIFEST", u"錯誤：更新清單 (%s) 沒有發佈者的有效簽章，因此未被使用，也未做任何變更。請聯絡系統管理員。"},
    {u"JPN_TEXT_ERROR_SIGNATURE_MANIFEST", u"エラー：更新マニフェスト (%s) に発行者の有効な署名がないため、使用されず、何も変更されていません。管理者に連絡してください。"},
    {u"ENG_TEXT_ERROR_SIGNATURE_FILELIST", u"Error: The file list (%s) does not carry a valid signature of the publisher, so it was not used and nothing was changed. Please contact your administrator."},
    {u"CHS_TEXT_ERROR_SIGNATURE_FILELIST", u"错误：文件列表 (%s) 没有发布者的有效签名，因此未被使用，也未做任何更改。请联系管理员。"},
    {u"CHT_TEXT_ERROR_SIGNATURE_FILELIST", u"錯誤：檔案清單 (%s) 沒有發佈者的有效簽章，因此未被使用，也未做任何變更。請聯絡系統管理員。"},
    {u"JPN_TEXT_ERROR_SIGNATURE_FILELIST", u"エラー：ファイルリスト (%s) に発行者の有効な署名がないため、使用されず、何も変更されていません。管理者に連絡してください。"},
    {u"ENG_TEXT_ERROR_SHA256_MISSING", u"Error: The file list (%s) does not give a SHA-256 for every file, which a signed update requires, so nothing was changed. Please contact your administrator."},
    {u"CHS_TEXT_ERROR_SHA256_MISSING", u"错误：文件列表 (%s) 未给出每个文件的 SHA-256，而签名更新需要它，因此未做任何更改。请联系管理员。"},
    {u"CHT_TEXT_ERROR_SHA256_MISSING", u"錯誤：檔案清單 (%s) 未提供每個檔案的 SHA-256，而簽章更新需要它，因此未做任何變更。請聯絡系統管理員。"},
    {u"JPN_TEXT_ERROR_SHA256_MISSING", u"エラー：ファイルリスト (%s) にすべてのファイルの SHA-256 がありません。署名付きの更新にはこれが必要なため、何も変更されていません。管理者に連絡してください。"},
    {u"ENG_TEXT_ERROR_TRUSTED_KEY", u"Error: The trusted key file (%s) cannot be read, so no update can be checked. Please get the update tool again or contact your administrator."},
    {u"CHS_TEXT_ERROR_TRUSTED_KEY", u"错误：无法读取受信任的密钥文件 (%s)，因此无法校验任何更新。请重新获取更新工具或联系管理员。"},
    {u"CHT_TEXT_ERROR_TRUSTED_KEY", u"錯誤：無法讀取受信任的金鑰檔案 (%s)，因此無法驗證任何更新。請重新獲取更新工具或聯絡系統管理員。"},
    {u"JPN_TEXT_ERROR_TRUSTED_KEY", u"エラー：信頼された鍵ファイル (%s) を読み取れないため、更新を検証できません。更新ツールを再取得するか、管理者に連絡してください。"},
    {u"ENG_TEXT_ERROR_ALREADY_RUNNING", u"Another update of this application is already running. Please wait until it has finished."},
    {u"CHS_TEXT_ERROR_ALREADY_RUNNING", u"此应用程序的另一个更新正在进行中，请等待其完成。"},
    {u"CHT_TEXT_ERROR_ALREADY_RUNNING", u"此應用程式的另一個更新正在進行中，請等待其完成。"},
    {u"JPN_TEXT_ERROR_ALREADY_RUNNING", u"このアプリケーションの別の更新が実行中です。終了するまでお待ちください。"},
};
// clang-format on

using Catalogue = QHash<QString, QString>;

// Returns the one shared hash, built from kCatalogueEntries on the first call. Every later call
// hands back a reference to that same object.
const Catalogue& TheCatalogue() {
    // A function-local static is initialised once even when several threads arrive together.
    static const Catalogue catalogue = [] {
        // Filled inside an immediately invoked lambda so that the static itself can be const once
        // the loop has finished.
        Catalogue built;
        // std::size counts the table rows, so the hash gets its buckets once instead of growing
        // while the rows are inserted.
        built.reserve(std::size(kCatalogueEntries));
        for (const CatalogueEntry& entry : kCatalogueEntries) {
            // QHash::insert replaces an existing value, so a key listed twice would keep only its
            // later text.
            built.insert(QString::fromUtf16(entry.key), QString::fromUtf16(entry.text));
        }
        return built;
    }();
    return catalogue;
}

// Maps a language identifier to a key prefix using only its primary language (low 10 bits) and,
// for Chinese, its sublanguage bits. For example, 0x0804 gives primary 0x04 and high bits 0x0800,
// so "CHS_", while 0x0C04 has high bits 0x0C00 and gets "CHT_".
QString LanguagePrefix(uint16_t languageId) {
    const uint16_t primary = languageId & 0x03FF;
    if (primary == 0x04) {
        // Only Chinese (PRC) reads simplified; Singapore and the neutral identifier go with
        // the traditional texts.
        return (languageId & 0xFC00) == 0x0800 ? QStringLiteral("CHS_") : QStringLiteral("CHT_");
    }
    // Any Japanese sublanguage, e.g. 0x0411, shares the one Japanese set.
    if (primary == 0x11) return QStringLiteral("JPN_");
    // Every language the table has no prefix for reads the English texts, and so does every
    // English variant.
    return QStringLiteral("ENG_");
}

}  // namespace

// Two lookups in a fixed order. A common "ALL_" entry wins over any per-language entry for the
// same id, so "TEXT_TOTAL_FILES" yields "%d / %d" whatever languageId is.
QString GetTextForLanguage(uint16_t languageId, const QString& textId) {
    const Catalogue& catalogue = TheCatalogue();
    // Look-ups with value() never insert, so the shared catalogue is only ever read.
    const auto common = catalogue.constFind(QStringLiteral("ALL_") + textId);
    // constFind gives the end iterator for a missing key, which is what lets an absent common text
    // fall through to the language lookup.
    if (common != catalogue.constEnd()) return common.value();
    // value() returns a default-constructed QString for a missing key, so an id unknown in the
    // chosen language gives "" with no fallback to English.
    return catalogue.value(LanguagePrefix(languageId) + textId);
}

// The language comes from UserLanguageId(), whose reading of the environment is cached, so
// repeated calls cost only the hash lookups.
QString GetText(const QString& textId) {
    return GetTextForLanguage(UserLanguageId(), textId);
}
