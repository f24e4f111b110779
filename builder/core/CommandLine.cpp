/*
 * Runs the checker's command-line mode: writing a scan's file list, or only the files changed
 * since a baseline list, to a file or standard output. RunCommandLine hands publish to
 * RunPublishCommand after checking that its arguments are UTF-8 text; everything else goes through
 * ParseOptions on the raw argument bytes. The checks run before the scan: the directory exists,
 * the output is not a directory, and for compare the baseline loads. Then ScanFolder's batches are
 * collected, scan problems are reported, and WriteFileList's document goes to WriteOutput. Results
 * map onto exit codes 0 written, 1 failed, 2 wrong usage.
 */
#include "builder/core/CommandLine.h"

#include "builder/core/BaselineComparison.h"
#include "builder/core/DocumentTarget.h"
#include "builder/core/PublishCommand.h"
#include "builder/core/ScanFolder.h"
#include "builder/core/ScanReport.h"
#include "builder/core/TerminalProgress.h"
#include "builder/core/Utf8Names.h"
#include "shared/JsonWriter.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace {

// The same codes the usage text promises: written, failed with nothing written, wrong usage.
constexpr int kExitWritten = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage:\n"
    "  QuorvixUpdaterChecker                          open the dialog\n"
    "  QuorvixUpdaterChecker scan DIR [--sha256] -o FILE\n"
    "                                  write the file list of DIR\n"
    "  QuorvixUpdaterChecker compare DIR --baseline BASE [--sha256] -o FILE\n"
    "                                  write the files of DIR that are new or changed since\n"
    "                                  the file list BASE\n"
    "  QuorvixUpdaterChecker publish RELEASE_DIR --version V --base-url URL --main PATH\n"
    "                        [--title T] [--help-url URL] [--sha256] -o SITE_DIR\n"
    "                                  write a versioned update site into SITE_DIR\n"
    "  QuorvixUpdaterChecker verify MANIFEST_URL [--key QuorvixUpdater.pub]\n"
    "                                  check a published site the way the updater reads it\n"
    "  QuorvixUpdaterChecker --version                print the version\n"
    "  QuorvixUpdaterChecker --help                   show this text\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE   the document to write; \".json\" is appended unless the name\n"
    "                      already ends in .json; \"-\" writes to standard output\n"
    "  --baseline BASE     an earlier file list (compare only)\n"
    "  --sha256            give every entry its SHA-256 as well (\"sha256\", lower-case hex);\n"
    "                      compare still decides by the CRC-32 \"hash\"\n"
    "  -h, --help          show this text\n"
    "\n"
    "Names are relative to DIR with \"/\" separators; a file that cannot be read is listed\n"
    "with an empty hash and a warning. Exit codes: 0 written, 1 failed (nothing written,\n"
    "message on standard error), 2 wrong usage.\n";

// Paths stay the bytes given: a name that is not UTF-8 still names the same file.
struct Options {
    // The first non-option argument; every later one goes to positional.
    QByteArray command;
    QList<QByteArray> positional;
    std::optional<QByteArray> output;
    std::optional<QByteArray> baseline;
    bool help = false;
    bool version = false;
    bool sha256 = false;
    QString error;  // usage error
};

// A path argument as the user reads it in a message.
QString Shown(const QByteArray& path) {
    return EscapeFileName(path);
}

void PrintError(const QString& text) {
    // Converted to the local 8-bit encoding so the terminal shows it as it expects.
    std::fprintf(stderr, "QuorvixUpdaterChecker: %s\n", text.toLocal8Bit().constData());
}

Options ParseOptions(const QList<QByteArray>& arguments) {
    Options options;
    // Alone only: "--version V" is an option of publish.
    if (arguments.size() == 2 && arguments[1] == "--version") {
        options.version = true;
        return options;
    }
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        // Takes an option's value either attached or from the next argument: "--output=a.json" has
        // '=' right after the 8-character prefix and yields "a.json"; "-ofile" yields "file";
        // "--output" alone takes the next argument and skips it with ++i.
        auto takeValue = [&](const QString& name, std::optional<QByteArray>& into,
                             qsizetype prefixLength) {
            if (argument.size() > prefixLength) {
                into = argument.mid(prefixLength + (argument[prefixLength] == '=' ? 1 : 0));
            } else if (i + 1 < arguments.size()) {
                into = arguments[++i];
            } else {
                options.error = name + QStringLiteral(" needs a value");
            }
        };
        // A lone "-" and everything after "--" are positional; "-o -" still writes to standard
        // output because takeValue takes the "-" first.
        if (optionsEnded || argument == "-" || !argument.startsWith('-')) {
            if (options.command.isEmpty()) {
                options.command = argument;
            } else {
                options.positional.append(argument);
            }
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--sha256") {
            options.sha256 = true;
        } else if (argument == "--output" || argument.startsWith("--output=")) {
            takeValue(QStringLiteral("--output"), options.output, 8);
        } else if (argument.startsWith("-o")) {
            takeValue(QStringLiteral("-o"), options.output, 2);
        } else if (argument == "--baseline" || argument.startsWith("--baseline=")) {
            takeValue(QStringLiteral("--baseline"), options.baseline, 10);
        } else {
            options.error = QStringLiteral("unknown option ") + Shown(argument);
        }
        // Parsing stops at the first error, so only that one is reported.
        if (!options.error.isEmpty()) {
            break;
        }
    }
    // Help wins over validation: "scan --help" prints the usage even without a directory or
    // output.
    if (!options.error.isEmpty() || options.help) {
        return options;
    }
    // Only scan and compare are handled here; publish was routed away earlier.
    if (options.command != "scan" && options.command != "compare") {
        options.error = options.command.isEmpty()
                            ? QStringLiteral("no command given")
                            : QStringLiteral("unknown command ") + Shown(options.command);
    } else if (options.positional.size() != 1) {
        options.error = QStringLiteral("%1 takes exactly one directory")
                            .arg(QString::fromLatin1(options.command));
    } else if (!options.output || options.output->isEmpty()) {
        options.error = QStringLiteral("-o FILE is required");
    } else if (options.command == "compare" && (!options.baseline || options.baseline->isEmpty())) {
        options.error = QStringLiteral("compare needs --baseline BASE");
    } else if (options.command == "scan" && options.baseline) {
        options.error = QStringLiteral("--baseline belongs to compare");
    }
    return options;
}

std::optional<Baseline> LoadBaselineFile(const QByteArray& rawPath) {
    const QString path = Shown(rawPath);
    // Opened by its bytes, then handed to QFile: Qt could not spell a name that is not UTF-8.
    const int fd = ::open(rawPath.constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    // After a successful open QFile owns the descriptor and closes it; when QFile refuses it, it
    // is closed by hand below.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        PrintError(QStringLiteral("cannot read the baseline %1: %2")
                       .arg(path, fd < 0 ? qt_error_string(errno) : file.errorString()));
        if (fd >= 0) {
            ::close(fd);
        }
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // readAll reports nothing by itself, so the device's error state decides whether the bytes are
    // complete.
    if (file.error() != QFileDevice::NoError) {
        PrintError(QStringLiteral("cannot read the baseline %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    BaselineLoad load = ParseBaseline(bytes);
    switch (load.error) {
        case BaselineError::None:
            return std::move(load.baseline);
        case BaselineError::Decoding:
            PrintError(QStringLiteral("the baseline %1 is not UTF-8 text").arg(path));
            return std::nullopt;
        case BaselineError::Parsing:
            PrintError(QStringLiteral("the baseline %1 is not a file list%2")
                           .arg(path, load.detail.isEmpty() ? QString()
                                                            : QStringLiteral(": ") + load.detail));
            return std::nullopt;
    }
    // Reached only for a value outside BaselineError's three members.
    return std::nullopt;
}

bool WriteOutput(const QByteArray& output, const QByteArray& document) {
    // The flush is part of the check, so output still buffered when writing fails is reported, not
    // lost silently.
    if (output == "-") {
        const bool written =
            std::fwrite(document.constData(), 1, static_cast<size_t>(document.size()), stdout) ==
                static_cast<size_t>(document.size()) &&
            std::fflush(stdout) == 0;
        if (!written) {
            PrintError(QStringLiteral("cannot write to standard output"));
        }
        return written;
    }
    // ".json" is appended unless the name already ends in it, as the usage text says.
    const QByteArray target = ApplyJsonExtension(output);
    QString error;
    if (!WriteDocumentFile(target, document, &error)) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(Shown(target), error));
        return false;
    }
    return true;
}

bool IsDirectory(const QByteArray& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a directory is scanned as a directory.
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Any argument at all selects the command-line mode; argv is not inspected.
bool IsCommandLineInvocation(int argc, const char* const* /*argv*/) {
    return argc > 1;
}

std::optional<QStringList> TextArguments(const QList<QByteArray>& arguments) {
    QStringList texts;
    texts.reserve(arguments.size());
    for (const QByteArray& argument : arguments) {
        const QString text = QString::fromUtf8(argument);
        // Changed silently, an address or a folder name would name something else.
        if (text.toUtf8() != argument) {
            return std::nullopt;
        }
        texts.append(text);
    }
    return texts;
}

QList<QByteArray> RawArguments(int argc, const char* const* argv) {
    QList<QByteArray> arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        arguments.append(QByteArray(argv[i]));
    }
    return arguments;
}

int RunCommandLine(const QList<QByteArray>& arguments) {
    // Publish asking for help falls through to ParseOptions, which prints the shared usage text.
    if (arguments.value(1) == "publish" && !arguments.contains("--help") &&
        !arguments.contains("-h")) {
        const std::optional<QStringList> texts = TextArguments(arguments);
        if (!texts) {
            PrintError(QStringLiteral("publish takes its arguments as UTF-8 text"));
            return kExitUsage;
        }
        const int result = RunPublishCommand(*texts);
        // A usage error from publish shows the full usage on standard error, as the other commands
        // do.
        if (result == kExitUsage) {
            std::fputs(kUsage, stderr);
        }
        return result;
    }
    const Options options = ParseOptions(arguments);
    if (options.version) {
        // QUORVIX_VERSION is joined to the surrounding literals at compile time.
        std::fputs("QuorvixUpdaterChecker " QUORVIX_VERSION "\n", stdout);
        return kExitWritten;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kExitWritten;
    }
    if (!options.error.isEmpty()) {
        PrintError(options.error);
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    // The directory is normalised before scanning, but messages show the argument as given.
    const QByteArray directory = NormaliseScanRoot(options.positional.first());
    if (!IsDirectory(directory)) {
        PrintError(QStringLiteral("%1 is not a directory").arg(Shown(options.positional.first())));
        return kExitFailed;
    }
    // Before a long scan, not after: "-o sub/" would otherwise become "sub/.json".
    if (*options.output != "-" && NamesDirectory(*options.output)) {
        PrintError(
            QStringLiteral("cannot write %1: it is a directory").arg(Shown(*options.output)));
        return kExitFailed;
    }
    std::optional<Baseline> baseline;
    if (options.command == "compare") {
        baseline = LoadBaselineFile(*options.baseline);  // before a long scan, not after
        if (!baseline) {
            return kExitFailed;
        }
    }

    std::vector<FileEntry> rows;
    TerminalProgress progress(300);  // small trees finish before the line is worth showing
    const DigestSet digests = options.sha256 ? DigestSet::WithSha256 : DigestSet::Crc32Only;
    // Each batch is moved into rows as it arrives; the progress line shows the running total.
    const ScanResult result = ScanFolder(directory, digests, [&](std::vector<FileEntry>&& batch) {
        rows.insert(rows.end(), std::make_move_iterator(batch.begin()),
                    std::make_move_iterator(batch.end()));
        progress.Show(QStringLiteral("Scanning: %1 files").arg(rows.size()));
    });
    // The progress line is cleared before any warning or error, so the two do not share a terminal
    // line.
    progress.Clear();
    // Problems that would leave files out of the list stop here with exit code 1 and nothing
    // written.
    if (!ReportScanProblems(result)) {
        PrintError(QStringLiteral("no document written: the list would leave files out"));
        return kExitFailed;
    }
    // Unreadable files stay in the list with an empty hash; this only warns about them.
    WarnUnreadableFiles(rows);

    const Sha256Member sha256 = options.sha256 ? Sha256Member::Write : Sha256Member::Omit;
    // Compare writes only the new or changed rows; scan writes every row.
    const QByteArray document = baseline
                                    ? WriteFileList(CompareWithBaseline(rows, *baseline), sha256)
                                    : WriteFileList(rows, sha256);
    return WriteOutput(*options.output, document) ? kExitWritten : kExitFailed;
}
