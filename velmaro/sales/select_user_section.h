#pragma once

#include "velmaro_core/models/user.h"
#include "velmaro_core/util/clock.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace uikit {
class CrossFade;
class TextField;
} // namespace uikit

namespace velmaro {

class UserListTile;
class UsersListProvider;

// Step 1 of the wizard: the members found by a search, or without one the
// members who came in today (the newest entries of the last 48 hours).
// Choosing a row hands its member to the action.
class SelectUserSection : public QWidget {
    Q_OBJECT
public:
    using SelectAction = std::function<void(const User &)>;

    SelectUserSection(SelectAction onSelect, const Clock &clock = Clock::system(),
                      QWidget *parent = nullptr);

    // The members the latest list gave: of a search, or today's arrivals.
    // Read one after another, newest entry first, each member once.
    static QCoro::Task<QList<User>> recentMembers(DateTime now);

    enum class State { loading, empty, list };
    State state() const { return _state; }
    uikit::TextField *searchField() const { return _search; }
    QList<UserListTile *> rows() const;
    // The empty list's message.
    QString emptyText() const { return _emptyText; }

signals:
    // The answer of the latest request is on screen.
    void loaded();

private:
    void _runSearch(const QString &text);
    QCoro::Task<void> _load(quint64 generation, QString text);
    void _showMembers(QList<User> members, const QString &text);
    QCoro::Task<void> _validate(UserListTile *row);

    SelectAction _onSelect;
    const Clock &_clock;
    UsersListProvider &_members;
    uikit::TextField *_search;
    uikit::CrossFade *_body;
    State _state = State::loading;
    QString _emptyText;
    quint64 _generation = 0;
};

} // namespace velmaro
