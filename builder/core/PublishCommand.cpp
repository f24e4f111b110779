/*
 * Runs the publish command, one step after another, each of which can stop it with its exit code.
 * The options are parsed, then checked as far as they can be without reading the release. The
 * release is scanned into rows with their hashes, and --main is matched against those rows. A
 * PublishPlan carrying the file list and manifest documents goes to PublishVersion, and on success
 * the upload steps are printed. Errors go out through PrintCheckerError, and a parsed
 * PublishOptions value is what every helper reads.
 */
#include "builder/core/PublishCommand.h"

#include "builder/core/PublishSite.h"
#include "builder/core/ScanFolder.h"
#include "builder/core/ScanReport.h"
#include "builder/core/SiteLayout.h"
#include "shared/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

namespace {

constexpr int kExitPublished = 0;
constexpr int kExitFailed = 1;
// Only parse errors give 2; every refusal or failure after a clean parse gives 1.
constexpr int kExitUsage = 2;

struct PublishOptions {
    QString releaseDir;
    QString version;
    QString baseUrl;
    QString mainProgram;
    QString title;
    QString helpUrl;
    QString siteDir;
    // Asks the scan for a sha256 member per entry; handed to the scan call in ScanRelease.
    bool sha256 = false;
    // Empty while parsing goes well; the first problem stops the loop and is the one printed.
    QString usageError;
};

// Reads from the third argument on, skipping the program and the command word.
PublishOptions ParsePublishOptions(const QStringList& arguments) {
    PublishOptions options;
    struct ValueOption {
        const char* name;
        QString* into;
        // Records that the option appeared even with an empty value; only --version's flag is read
        // afterwards.
        bool seen = false;
    };
    // "-o" and "--output" fill the same field, so whichever comes last wins.
    ValueOption valueOptions[] = {
        {"--version", &options.version},  {"--base-url", &options.baseUrl},
        {"--main", &options.mainProgram}, {"--title", &options.title},
        {"--help-url", &options.helpUrl}, {"--output", &options.siteDir},
        {"-o", &options.siteDir},
    };
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 2; i < arguments.size() && options.usageError.isEmpty(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" and anything not starting with '-' are positional, as is everything after
        // "--".
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            positional.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (argument == u"--sha256") {
            options.sha256 = true;
            continue;
        }
        bool known = false;
        for (ValueOption& option : valueOptions) {
            const QString name = QString::fromLatin1(option.name);
            const bool glued = name == u"-o" ? argument.startsWith(name) && argument != name
                                             : argument.startsWith(name + u'=');
            if (argument != name && !glued) {
                continue;
            }
            known = true;
            if (glued) {
                *option.into = argument.mid(name.size() + (name == u"-o" ? 0 : 1));
            } else if (i + 1 < arguments.size()) {
                *option.into = arguments[++i];
            } else {
                options.usageError = name + QStringLiteral(" needs a value");
            }
            option.seen = true;
            break;
        }
        if (!known) {
            options.usageError = QStringLiteral("unknown option ") + argument;
        }
    }
    if (!options.usageError.isEmpty()) {
        return options;
    }
    // Required options are checked in a fixed order, so only the first missing one is named.
    if (positional.size() != 1) {
        options.usageError = QStringLiteral("publish takes exactly one release directory");
    } else if (!valueOptions[0].seen) {  // an empty --version is refused later, as a value
        options.usageError = QStringLiteral("publish needs --version VERSION");
    } else if (options.baseUrl.isEmpty()) {
        options.usageError = QStringLiteral("publish needs --base-url URL");
    } else if (options.mainProgram.isEmpty()) {
        options.usageError = QStringLiteral("publish needs --main FILE");
    } else if (options.siteDir.isEmpty()) {
        options.usageError = QStringLiteral("publish needs -o SITE_DIR");
    } else {
        // The release directory is normalised only when every required option is present.
        options.releaseDir = NormaliseScanRoot(positional.first());
    }
    return options;
}

// Checks that need no scan, so a mistake is reported at once.
QString EarlyRefusal(const PublishOptions& options) {
    // Cheap text checks come first, then the file-system ones, so a bad version or address is
    // reported without touching disk.
    const QString versionProblem = VersionTextProblem(options.version);
    if (!versionProblem.isEmpty()) {
        return versionProblem;
    }
    // The version becomes a folder in the site beside the manifest, so it may not take the
    // manifest's name.
    if (options.version == QLatin1String(kManifestName)) {
        return QStringLiteral("the version %1 would take the manifest's name").arg(options.version);
    }
    if (!IsHttpBaseAddress(options.baseUrl)) {
        return QStringLiteral("the base URL %1 is not an http or https address")
            .arg(options.baseUrl);
    }
    if (!QFileInfo(options.releaseDir).isDir()) {
        return QStringLiteral("%1 is not a directory").arg(options.releaseDir);
    }
    const QFileInfo site(options.siteDir);
    if (site.exists() && !site.isDir()) {
        return QStringLiteral("%1 is not a directory").arg(options.siteDir);
    }
    // The release is resolved through links, and the site is only cleaned because it may not exist
    // yet; the check on "/" keeps "/srv/rel2" from counting as inside "/srv/rel".
    const QString release = QDir(options.releaseDir).canonicalPath();
    const QString siteFolder = QDir::cleanPath(site.absoluteFilePath());
    if (siteFolder == release || siteFolder.startsWith(release + u'/')) {
        return QStringLiteral("the site %1 lies inside the release; it would publish itself")
            .arg(options.siteDir);
    }
    const QString versionDir = options.siteDir + u'/' + options.version;
    // isSymLink catches a dangling link, which exists() reports as absent because it follows the
    // link.
    if (QFileInfo::exists(versionDir) || QFileInfo(versionDir).isSymLink()) {
        return QStringLiteral("version %1 is already published in %2")
            .arg(options.version, options.siteDir);
    }
    return QString();
}

// Gathers the scan's batches into one vector in the order they arrive; nullopt once the reasons
// have been printed.
std::optional<std::vector<FileEntry>> ScanRelease(const PublishOptions& options) {
    std::vector<FileEntry> rows;
    const ScanResult result =
        ScanFolder(QFile::encodeName(options.releaseDir),
                   options.sha256 ? DigestSet::WithSha256 : DigestSet::Crc32Only,
                   [&](std::vector<FileEntry>&& batch) {
                       rows.insert(rows.end(), std::make_move_iterator(batch.begin()),
                                   std::make_move_iterator(batch.end()));
                   });
    if (!ReportScanProblems(result)) {
        PrintCheckerError(QStringLiteral("nothing published: the list would leave files out"));
        return std::nullopt;
    }
    // A file listed without a hash can never be checked by a client: it would be fetched
    // again on every update, so such a release is not published.
    bool unreadable = false;
    // Every unreadable file is named before giving up, not only the first.
    for (const FileEntry& row : rows) {
        if (row.hash.isEmpty()) {
            PrintCheckerError(QStringLiteral("cannot read %1").arg(row.name));
            unreadable = true;
        }
    }
    if (unreadable) {
        PrintCheckerError(QStringLiteral("nothing published: every file must be readable"));
        return std::nullopt;
    }
    return rows;
}

// The release's name for --main ("./start.sh" and "start.sh" both name start.sh), or empty.
QString MainProgramName(const QString& given, const std::vector<FileEntry>& rows) {
    // The result must equal a row's name exactly, so an absolute path or one leading outside the
    // release matches nothing and yields empty.
    QString name = QDir::cleanPath(given);
    while (name.startsWith(QStringLiteral("./"))) {
        name.remove(0, 2);
    }
    for (const FileEntry& row : rows) {
        if (row.name == name) {
            return name;
        }
    }
    return QString();
}

bool HoldsTheUpdater(const std::vector<FileEntry>& rows) {
    for (const FileEntry& row : rows) {
        // Only the last path part is compared, so an updater in any subdirectory counts; the
        // comparison is case-sensitive.
        if (row.name.section(u'/', -1) == u"QuorvixUpdater") {
            return true;
        }
    }
    return false;
}

// A path as one shell word, so the printed command can be pasted as it is.
QString ShellWord(const QString& text) {
    // Text made only of these characters needs no quoting; anything else is single-quoted, and
    // each quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=+-]+$"));
    if (plain.match(text).hasMatch()) {
        return text;
    }
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

void PrintNextSteps(const PublishOptions& options, const PublishResult& result, qsizetype files) {
    const QString site = QDir::cleanPath(options.siteDir);
    // BASE/VERSION/ with the version as it appears in addresses.
    const QString versionUrl = VersionAddresses(options.baseUrl, options.version)
                                   .mirror.chopped(qsizetype(sizeof kMirrorFolderName) - 1);
    const QString manifestUrl =
        versionUrl.left(versionUrl.chopped(1).lastIndexOf(u'/') + 1) + QLatin1String(kManifestName);
    const QString text =
        QStringLiteral(
            "Published version %1 in %2: %3 files, %4 bytes (%5 hard-linked, %6 copied).\n"
            "Sign (when you sign): minisign -Sm %9 %10\n"
            "Upload first:         %2/%1/ to %7\n"
            "Upload last:          %2/manifest.json to %8\n"
            "Signatures (.minisig) go beside their documents. Keep earlier versions\n"
            "online: clients may still be updating to them.\n")
            .arg(options.version, site, QString::number(files), QString::number(result.bytes),
                 QString::number(result.linked), QString::number(result.copied), versionUrl,
                 manifestUrl, ShellWord(site + QStringLiteral("/manifest.json")),
                 ShellWord(site + u'/' + options.version + QStringLiteral("/files.json")));
    // Converted to the local encoding for the terminal, and flushed so the text is out before the
    // exit code is seen.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

}  // namespace

int RunPublishCommand(const QStringList& arguments) {
    const PublishOptions options = ParsePublishOptions(arguments);
    if (!options.usageError.isEmpty()) {
        PrintCheckerError(options.usageError);
        return kExitUsage;
    }
    // Refusals come before the scan, which may read a large tree, so mistakes surface at once.
    const QString refusal = EarlyRefusal(options);
    if (!refusal.isEmpty()) {
        PrintCheckerError(refusal);
        return kExitFailed;
    }
    std::optional<std::vector<FileEntry>> rows = ScanRelease(options);
    if (!rows) {
        return kExitFailed;
    }
    const QString mainProgram = MainProgramName(options.mainProgram, *rows);
    if (mainProgram.isEmpty()) {
        PrintCheckerError(
            QStringLiteral("--main %1 is not a file of the release").arg(options.mainProgram));
        return kExitFailed;
    }
    // Only a warning: the release is still published.
    if (!HoldsTheUpdater(*rows)) {
        PrintCheckerWarning(QStringLiteral(
            "the release holds no QuorvixUpdater; clients will never get a new updater from it"));
    }

    PublishPlan plan;
    plan.releaseDir = options.releaseDir;
    plan.siteDir = options.siteDir;
    plan.version = options.version;
    // The file list is written from the rows before they are moved into the plan below; swapping
    // these steps would write an empty list.
    plan.fileList = WriteFileList(*rows, options.sha256 ? Sha256Member::Write : Sha256Member::Omit);
    plan.manifest = WriteManifest(ManifestFields{options.version,
                                                 VersionAddresses(options.baseUrl, options.version),
                                                 mainProgram, options.title, options.helpUrl});
    plan.rows = std::move(*rows);
    const PublishResult result = PublishVersion(plan);
    if (!result.ok) {
        PrintCheckerError(result.error);
        PrintCheckerError(QStringLiteral("nothing published"));
        return kExitFailed;
    }
    // The count comes from plan.rows because rows has been moved from.
    PrintNextSteps(options, result, static_cast<qsizetype>(plan.rows.size()));
    return kExitPublished;
}
