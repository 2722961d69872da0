#pragma once

#include "velmaro/dashboard/dashboard_card.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/models/validation_result.h"
#include "velmaro_core/preferences/preference.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace uikit {
class LazyListView;
class Select;
} // namespace uikit

namespace velmaro {

class InExpiringUsersModel;
class SecureStorage;
class UsersListProvider;

// "Utenti in scadenza": the members whose subscription, enrolment,
// affiliation or medical certificate is about to expire, as the local
// backend finds them, narrowed to one reason when one is chosen. The number
// of days is kept in the preferences (inExpiringFiltersDays) and shown; the
// backend's own window decides who is listed.
class InExpiringUsersList : public DashboardCard {
    Q_OBJECT
public:
    InExpiringUsersList(UsersListProvider &users, SecureStorage &storage,
                        QWidget *parent = nullptr);

    // The four reasons offered, in the order of the select.
    static const std::vector<ValidationResponseWarnings> &warnings();
    static const QList<int> &dayChoices();

    uikit::Select *warningSelect() const { return _warning; }
    uikit::Select *daysSelect() const { return _days; }
    // The members listed now (empty while busy or without any).
    QList<std::shared_ptr<User>> shownMembers() const;
    uikit::LazyListView *listView() const { return _list; }

signals:
    void loaded();

private:
    void _reload();
    QCoro::Task<void> _load(quint64 generation, std::vector<ValidationResponseWarnings> wanted);
    void _showMembers(QList<User> members);

    UsersListProvider &_users;
    Preference _daysPreference;
    std::optional<ValidationResponseWarnings> _chosen;
    uikit::Select *_warning;
    uikit::Select *_days;
    uikit::LazyListView *_list = nullptr;
    InExpiringUsersModel *_model = nullptr;
    quint64 _generation = 0;
};

} // namespace velmaro
