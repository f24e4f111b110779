#include "builder/core/CommandLine.h"

#include "builder/core/BaselineComparison.h"
#include "builder/core/DocumentTarget.h"
#include "builder/core/PublishCommand.h"
#include "builder/core/ScanFolder.h"
#include "builder/core/ScanReport.h"
#include "shared/JsonWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>
#include <optional>

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage:\n"
    "  QuorvixUpdaterChecker                          open the dialog\n"
    "  QuorvixUpdaterChecker scan DIR -o FILE         write the file list of DIR\n"
    "  QuorvixUpdaterChecker compare DIR --baseline BASE -o FILE\n"
    "                                  write the files of DIR that are new or changed since\n"
    "                                  the file list BASE\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE   the document to write; \".json\" is appended unless the name\n"
    "                      already ends in .json; \"-\" writes to standard output\n"
    "  --baseline BASE     an earlier file list (compare only)\n"
    "  -h, --help          show this text\n"
    "\n"
    "Names are relative to DIR with \"/\" separators; a file that cannot be read is listed\n"
    "with an empty hash and a warning. Exit codes: 0 written, 1 failed (nothing written,\n"
    "message on standard error), 2 wrong usage.\n";

struct Options {
    QString command;
    QStringList positional;
    std::optional<QString> output;
    std::optional<QString> baseline;
    bool help = false;
    QString error;  // usage error
};

void PrintError(const QString& text) {
    std::fprintf(stderr, "QuorvixUpdaterChecker: %s\n", text.toLocal8Bit().constData());
}

Options ParseOptions(const QStringList& arguments) {
    Options options;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        auto takeValue = [&](const QString& name, std::optional<QString>& into,
                             qsizetype prefixLength) {
            if (argument.size() > prefixLength) {
                into = argument.mid(prefixLength + (argument[prefixLength] == u'=' ? 1 : 0));
            } else if (i + 1 < arguments.size()) {
                into = arguments[++i];
            } else {
                options.error = name + QStringLiteral(" needs a value");
            }
        };
        if (optionsEnded || argument == u"-" || !argument.startsWith(u'-')) {
            if (options.command.isEmpty()) {
                options.command = argument;
            } else {
                options.positional.append(argument);
            }
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"-h" || argument == u"--help") {
            options.help = true;
        } else if (argument == u"--output" || argument.startsWith(u"--output=")) {
            takeValue(QStringLiteral("--output"), options.output, 8);
        } else if (argument.startsWith(u"-o")) {
            takeValue(QStringLiteral("-o"), options.output, 2);
        } else if (argument == u"--baseline" || argument.startsWith(u"--baseline=")) {
            takeValue(QStringLiteral("--baseline"), options.baseline, 10);
        } else {
            options.error = QStringLiteral("unknown option ") + argument;
        }
        if (!options.error.isEmpty()) {
            break;
        }
    }
    if (!options.error.isEmpty() || options.help) {
        return options;
    }
    if (options.command != u"scan" && options.command != u"compare") {
        options.error = options.command.isEmpty()
                            ? QStringLiteral("no command given")
                            : QStringLiteral("unknown command ") + options.command;
    } else if (options.positional.size() != 1) {
        options.error = QStringLiteral("%1 takes exactly one directory").arg(options.command);
    } else if (!options.output || options.output->isEmpty()) {
        options.error = QStringLiteral("-o FILE is required");
    } else if (options.command == u"compare" &&
               (!options.baseline || options.baseline->isEmpty())) {
        options.error = QStringLiteral("compare needs --baseline BASE");
    } else if (options.command == u"scan" && options.baseline) {
        options.error = QStringLiteral("--baseline belongs to compare");
    }
    return options;
}

// A line on the terminal that shows how far the scan is; silent when stderr is no terminal.
class ProgressLine {
public:
    ProgressLine() : m_enabled(::isatty(STDERR_FILENO) == 1) {
        m_running.start();
        m_shown.start();
    }

    void Update(qint64 files) {
        // Small trees finish before the line would be worth showing.
        if (!m_enabled || m_running.elapsed() < 300 || m_shown.elapsed() < 100) {
            return;
        }
        std::fprintf(stderr, "\rScanning: %lld files", static_cast<long long>(files));
        std::fflush(stderr);
        m_visible = true;
        m_shown.restart();
    }

    void Clear() {
        if (m_visible) {
            std::fputs("\r\033[K", stderr);
            m_visible = false;
        }
    }

private:
    bool m_enabled;
    bool m_visible = false;
    QElapsedTimer m_running;
    QElapsedTimer m_shown;
};

std::optional<Baseline> LoadBaselineFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintError(QStringLiteral("cannot read the baseline %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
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
    return std::nullopt;
}

bool WriteOutput(const QString& output, const QByteArray& document) {
    if (output == u"-") {
        const bool written =
            std::fwrite(document.constData(), 1, static_cast<size_t>(document.size()), stdout) ==
                static_cast<size_t>(document.size()) &&
            std::fflush(stdout) == 0;
        if (!written) {
            PrintError(QStringLiteral("cannot write to standard output"));
        }
        return written;
    }
    const QString target = ApplyJsonExtension(output);
    QString error;
    if (!WriteDocumentFile(target, document, &error)) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(target, error));
        return false;
    }
    return true;
}

}  // namespace

bool IsCommandLineInvocation(int argc, const char* const* argv) {
    if (argc < 2) {
        return false;
    }
    const QByteArray first(argv[1]);
    if (!first.startsWith('-')) {
        return true;  // a command word (or a mistyped one, which deserves the usage text)
    }
    return first == "-h" || first == "--help" || first.startsWith("-o") ||
           first.startsWith("--output") || first.startsWith("--baseline") || first == "--";
}

int RunCommandLine(const QStringList& arguments) {
    if (arguments.value(1) == u"publish" && !arguments.contains(QStringLiteral("--help")) &&
        !arguments.contains(QStringLiteral("-h"))) {
        const int result = RunPublishCommand(arguments);
        if (result == kExitUsage) {
            std::fputs(kUsage, stderr);
        }
        return result;
    }
    const Options options = ParseOptions(arguments);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kExitWritten;
    }
    if (!options.error.isEmpty()) {
        PrintError(options.error);
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const QString directory = options.positional.first();
    if (!QFileInfo(NormaliseScanRoot(directory)).isDir()) {
        PrintError(QStringLiteral("%1 is not a directory").arg(directory));
        return kExitFailed;
    }
    std::optional<Baseline> baseline;
    if (options.command == u"compare") {
        baseline = LoadBaselineFile(*options.baseline);  // before a long scan, not after
        if (!baseline) {
            return kExitFailed;
        }
    }

    std::vector<FileEntry> rows;
    ProgressLine progress;
    const ScanResult result = ScanFolder(directory, [&](std::vector<FileEntry>&& batch) {
        rows.insert(rows.end(), std::make_move_iterator(batch.begin()),
                    std::make_move_iterator(batch.end()));
        progress.Update(static_cast<qint64>(rows.size()));
    });
    progress.Clear();
    if (!ReportScanProblems(result)) {
        PrintError(QStringLiteral("no document written: the list would leave files out"));
        return kExitFailed;
    }
    WarnUnreadableFiles(rows);

    const QByteArray document =
        baseline ? WriteFileList(CompareWithBaseline(rows, *baseline)) : WriteFileList(rows);
    return WriteOutput(*options.output, document) ? kExitWritten : kExitFailed;
}
