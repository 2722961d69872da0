#pragma once

#include "velmaro_core/models/entry.h"

#include <QAbstractListModel>
#include <QList>

namespace velmaro {

// The entries of a list in the order the local backend gave them. The rows
// are drawn by EntryListTile; the display text is the entry's date.
class EntriesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { idRole = Qt::UserRole + 1, userIdRole, responseRole };

    explicit EntriesListModel(QObject *parent = nullptr);

    void setEntries(QList<Entry> entries);
    const QList<Entry> &entries() const { return _entries; }
    const Entry &entryAt(int row) const { return _entries.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Entry> _entries;
};

} // namespace velmaro
