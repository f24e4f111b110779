#include "builder/core/BaselineComparison.h"

#include "builder/core/Utf8Names.h"
#include "shared/JsonReader.h"

#include <QStringDecoder>

#include <map>

Baseline::Baseline(const std::vector<FileEntry>& entries) {
    m_hashes.reserve(static_cast<qsizetype>(entries.size()));
    for (const FileEntry& entry : entries) {
        if (!m_hashes.contains(entry.name)) {  // the first entry of a name wins
            m_hashes.insert(entry.name, entry.hash);
        }
    }
}

QString Baseline::FindBaselineHash(const QString& name) const {
    return m_hashes.value(name, NotInBaseline);
}

BaselineLoad ParseBaseline(const QByteArray& bytes) {
    BaselineLoad load;
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    // Ill-formed bytes would turn names into U+FFFD and silently change the result.
    if (!IsWellFormedUtf8(text)) {
        load.error = BaselineError::Decoding;
        return load;
    }
    // QString::fromUtf8 would drop a leading byte-order mark; it must reach the parser, which
    // refuses it as the updater does.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString decoded = decoder.decode(text);
    const std::optional<JsonValue> document = ParseJsonText(decoded, &load.detail);
    if (!document) {
        load.error = BaselineError::Parsing;
        return load;
    }
    // A null document, a top level other than an object, or `files` of another shape.
    const std::optional<std::vector<FileEntry>> entries = ReadFileEntries(*document);
    if (!entries) {
        load.error = BaselineError::Parsing;
        load.detail = QStringLiteral("not a file list");
        return load;
    }
    load.detail.clear();
    load.baseline = Baseline(*entries);
    return load;
}

std::vector<FileEntry> CompareWithBaseline(const std::vector<FileEntry>& rows,
                                           const Baseline& baseline) {
    // The rule looks at the CRC-32 hash text only: it is what the updater compares, and a
    // baseline written without sha256 must give the same answer as one written with it.
    std::map<QString, const FileEntry*> differences;  // QString orders by UTF-16 code unit
    for (const FileEntry& row : rows) {
        const QString recorded = baseline.FindBaselineHash(row.name);
        if (recorded == NotInBaseline || (!recorded.isEmpty() && recorded != row.hash)) {
            differences[row.name] = &row;
        }
    }
    std::vector<FileEntry> entries;
    entries.reserve(differences.size());
    for (const auto& [name, row] : differences) {
        entries.push_back(*row);
    }
    return entries;
}
