#pragma once
// The comparison of a scan with an earlier file list (the baseline): which files are new or
// changed. Pure functions over values, callable from any thread.
//
//   BaselineLoad load = ParseBaseline(bytesOfTheFile);
//   if (load.error == BaselineError::None) {
//       std::vector<FileEntry> changed = CompareWithBaseline(rows, load.baseline);
//   }

#include "shared/FileEntry.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// What FindBaselineHash answers for a name without an entry. A hash text has eight digits or
// none, so it never collides; an entry whose hash is literally "00" counts as no entry.
inline const QString NotInBaseline = QStringLiteral("00");

class Baseline {
public:
    Baseline() = default;
    // The first entry of a name wins; later ones with the same name are ignored.
    explicit Baseline(const std::vector<FileEntry>& entries);

    // The hash text recorded for the name (exact, case-sensitive match), or NotInBaseline.
    QString FindBaselineHash(const QString& name) const;

private:
    QHash<QString, QString> m_hashes;
};

enum class BaselineError {
    None,
    Decoding,  // not UTF-8
    Parsing,   // not JSON, null, or not shaped like a file list
};

struct BaselineLoad {
    BaselineError error = BaselineError::None;
    QString detail;  // the parser's text for Parsing, when it has one
    Baseline baseline;
};

// Reads a baseline file's bytes: up to the first zero byte, UTF-8, JSON, a file list read with
// the updater's own rules (so the baseline means what it means to the updater).
BaselineLoad ParseBaseline(const QByteArray& bytes);

// The rows that are new or changed, sorted by name by UTF-16 code unit; for a name listed
// twice the later row counts. A row is kept when the baseline has no entry for it, or when the
// baseline's hash is non-empty and differs from the row's CRC-32 hash text (sha256 plays no
// part in the rule; kept rows carry theirs unchanged).
std::vector<FileEntry> CompareWithBaseline(const std::vector<FileEntry>& rows,
                                           const Baseline& baseline);
