#pragma once

#include "velmaro_core/models/user.h"

#include <QAbstractListModel>
#include <QList>

#include <memory>

namespace velmaro {

// The members of the in-expiry list, as the local backend listed them. The
// rows are drawn by UserListTile; the display text is the member's name.
class InExpiringUsersModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit InExpiringUsersModel(QList<User> members, QObject *parent = nullptr);

    const QList<std::shared_ptr<User>> &members() const { return _members; }
    const std::shared_ptr<User> &memberAt(int row) const { return _members.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<std::shared_ptr<User>> _members;
};

} // namespace velmaro
