#pragma once

#include "tests/support/gate.h"
#include "tests/support/qt_print.h"
#include "velmaro/shared/users_list_provider.h"
#include "velmaro_core/util/errors.h"

#include <QStringList>

#include <deque>
#include <exception>
#include <memory>
#include <optional>

namespace members_test {

using velmaro::User;
using velmaro::UsersFilter;

inline User member(int id, const QString &name) {
    User u;
    u.id = id;
    u.name = name;
    return u;
}

// One scripted answer: a value or a failure, optionally held behind a gate.
template <typename T> struct Answer {
    T value{};
    std::exception_ptr error;
    std::shared_ptr<testsupport::Gate> gate;
};

inline std::exception_ptr failure(const QString &message) {
    return std::make_exception_ptr(velmaro::Exception(message));
}

// Answers from per-operation queues (an empty queue answers at once with an
// empty value) and records every call it was given.
class FakeUserRepository : public velmaro::UsersListProvider::Repository {
public:
    struct State {
        QStringList calls;
        std::deque<Answer<QList<User>>> lists;
        std::deque<Answer<QList<User>>> inserts;
        std::deque<Answer<std::optional<User>>> updates; // none: echo the member
        std::deque<Answer<bool>> removes;
        QList<QList<User>> inserted;
    };

    explicit FakeUserRepository(std::shared_ptr<State> state) : _state(std::move(state)) {}

    QCoro::Task<QList<User>> list(std::optional<UsersFilter> filter,
                                  std::optional<QString> q) override {
        _state->calls << QStringLiteral("list q=%1 filter=%2")
                             .arg(q.value_or(QStringLiteral("none")),
                                  filter ? (filter->isClear() ? QStringLiteral("clear")
                                                              : filter->toQueryParameters())
                                         : QStringLiteral("none"));
        return answer(_state->lists);
    }
    QCoro::Task<QList<User>> insert(QList<User> users) override {
        _state->calls << QStringLiteral("insert %1").arg(users.size());
        _state->inserted << users;
        return answer(_state->inserts);
    }
    QCoro::Task<User> update(User user) override {
        _state->calls << QStringLiteral("update %1").arg(user.id.value_or(-1));
        auto next = pop(_state->updates);
        co_await testsupport::passThrough(next.gate);
        if (next.error) std::rethrow_exception(next.error);
        co_return next.value.value_or(user);
    }
    QCoro::Task<void> remove(int id) override {
        _state->calls << QStringLiteral("remove %1").arg(id);
        co_await answer(_state->removes);
    }

private:
    template <typename T> static Answer<T> pop(std::deque<Answer<T>> &queue) {
        if (queue.empty()) return {};
        Answer<T> next = std::move(queue.front());
        queue.pop_front();
        return next;
    }
    template <typename T> static QCoro::Task<T> answer(std::deque<Answer<T>> &queue) {
        auto next = pop(queue);
        co_await testsupport::passThrough(next.gate);
        if (next.error) std::rethrow_exception(next.error);
        co_return next.value;
    }

    std::shared_ptr<State> _state;
};

} // namespace members_test
