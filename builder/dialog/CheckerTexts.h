/*
 * Holds every text the dialog shows as an inline constant, so all translation units share one
 * QString per text. Texts with %1 and %2 are filled with QString::arg where they are used. kSaved
 * is instead followed directly by the path.
 */
#pragma once
// The dialog's fixed texts (the tool has no catalogue: one language, as publishers know it).

#include <QString>

namespace CheckerTexts {

inline const QString kCaption = QStringLiteral("Vantrel更新配置工具");
inline const QString kDirectoryLabel = QStringLiteral("文件目录：");
inline const QString kBrowse = QStringLiteral("...");
inline const QString kCreateList = QStringLiteral("创建文件列表");
inline const QString kCompare = QStringLiteral("对比差异文件");
inline const QString kScan = QStringLiteral("扫描");
inline const QString kNameColumn = QStringLiteral("文件名");
inline const QString kHashColumn = QStringLiteral("哈希值");
inline const QString kBrowseTitle = QStringLiteral("请选择处理结果存储路径");

inline const QString kNoticeCaption = QStringLiteral("提示");
inline const QString kScanDone = QStringLiteral("成功：所有文件已经全部扫描完毕");
inline const QString kSaved = QStringLiteral("提示：已经将生成的内容保存到 ");  // + path

inline const QString kErrorCaption = QStringLiteral("错误");
inline const QString kScanRunning = QStringLiteral("错误：文件扫描尚未完成");

inline const QString kSaveTitle = QStringLiteral("Save File As");
// Uses Qt's filter syntax: the label comes before the parentheses, and '*' matches every name,
// including names without a dot.
inline const QString kFileFilter = QStringLiteral("All files(*.*) (*)");
inline const QString kBaselineTitle = QStringLiteral("基线版本");
inline const QString kBaselineErrorCaption = QStringLiteral("ERROR");
inline const QString kDecodingFailed = QStringLiteral("编码转换失败");
inline const QString kParsingFailed = QStringLiteral("解析失败");

// Texts of situations the first design left without a message.
inline const QString kSaveFailed = QStringLiteral("错误：无法保存到 %1\n%2");
// OnCompare fills %1 with the baseline path and %2 with QFile's error string.
inline const QString kBaselineUnreadable = QStringLiteral("错误：无法读取基线文件 %1\n%2");
inline const QString kReplaceCaption = QStringLiteral("确认另存为");
// %1 receives the extended target path. The question is asked only when ApplyJsonExtension changed
// the chosen name and that file exists.
inline const QString kReplaceQuestion = QStringLiteral("%1 已存在。\n要替换它吗？");
inline const QString kWarningCaption = QStringLiteral("警告");
inline const QString kLeftOutIntro = QStringLiteral("以下项目未能列入文件列表：");
// %1 is the problem's name, or '.' when the name is empty, as DescribeProblem gives it.
inline const QString kUndecodableName = QStringLiteral("文件名不是有效的 UTF-8 编码：%1");
inline const QString kUnreadableDirectory = QStringLiteral("无法打开目录：%1");
inline const QString kLinkCycle = QStringLiteral("目录链接指向其上级目录，未进入：%1");
// %1 is the number of problems beyond the first kMaxListedProblems that the scan warning lists.
inline const QString kMoreItems = QStringLiteral("……另有 %1 项");

}  // namespace CheckerTexts
