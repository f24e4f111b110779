#pragma once
// The scan result as the dialog's list shows it: two columns (name, hash text), rows only ever
// appended in batches or cleared as a whole. GUI thread only.

#include "shared/FileEntry.h"

#include <QAbstractTableModel>

#include <vector>

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void AppendRows(std::vector<FileEntry>&& rows);
    void Clear();
    const std::vector<FileEntry>& Rows() const { return m_rows; }

private:
    std::vector<FileEntry> m_rows;
};
