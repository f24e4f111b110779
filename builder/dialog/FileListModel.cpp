/*
 * Serves the scan rows to a Qt view as a flat two-column table. The row count comes from the
 * vector, cell text from each entry's name or hash, and header captions from the dialog texts.
 * Rows are only added by AppendRows and only removed by Clear. Each of these is wrapped in the
 * model's begin and end notifications so attached views stay in step.
 */
#include "builder/dialog/FileListModel.h"

#include "builder/dialog/CheckerTexts.h"

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the children of a cell. A flat table has none, so only the root
    // reports rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const FileEntry& row = m_rows[static_cast<size_t>(index.row())];
        // The tooltip repeats the cell text, so a name wider than its fixed-width column can still
        // be read whole.
        return index.column() == 0 ? row.name : row.hash;
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return section == 0 ? CheckerTexts::kNameColumn : CheckerTexts::kHashColumn;
}

void FileListModel::AppendRows(std::vector<FileEntry>&& rows) {
    if (rows.empty()) {
        return;
    }
    const int first = rowCount();
    // The insert range is inclusive: appending 3 rows to 10 existing rows announces rows 10 to 12.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    endInsertRows();
}

void FileListModel::Clear() {
    // A reset tells views to drop everything in one notification, whatever the row count.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}
