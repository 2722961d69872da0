#include "velmaro/shared/entries_list_model.h"

namespace velmaro {

EntriesListModel::EntriesListModel(QObject *parent) : QAbstractListModel(parent) {}

void EntriesListModel::setEntries(QList<Entry> entries) {
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

int EntriesListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant EntriesListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &e = _entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return e.date.toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    case idRole:
        return e.id ? QVariant(*e.id) : QVariant();
    case userIdRole:
        return e.userId;
    case responseRole:
        return enumName(e.response);
    default:
        return {};
    }
}

QHash<int, QByteArray> EntriesListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names[idRole] = "id";
    names[userIdRole] = "userId";
    names[responseRole] = "response";
    return names;
}

} // namespace velmaro
