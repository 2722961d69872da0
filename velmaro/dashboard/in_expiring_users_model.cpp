#include "velmaro/dashboard/in_expiring_users_model.h"

#include "velmaro/shared/user_list_tile.h"

namespace velmaro {

InExpiringUsersModel::InExpiringUsersModel(QList<User> members, QObject *parent)
    : QAbstractListModel(parent) {
    _members.reserve(members.size());
    for (User &u : members)
        _members.push_back(std::make_shared<User>(std::move(u)));
}

int InExpiringUsersModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(_members.size());
}

QVariant InExpiringUsersModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const User &u = *_members.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return UserListTile::titleOf(u);
    case Qt::UserRole:
        return u.id ? QVariant(*u.id) : QVariant();
    default:
        return {};
    }
}

} // namespace velmaro
