#include "tests/support/standins/local_backend_standin.h"

#include "tests/support/async.h"
#include "velmaro_core/repositories/user_repository.h"

#include <gtest/gtest.h>

using namespace velmaro;

namespace {

// Members whose subscriptions came in another order than they expire: the
// filters read each member's current one, the subscription that expires last.
Json seed() {
    return testsupport::parse(R"({
      "users": [
        {"id": 1, "name": "Mario", "surname": "Rossi"},
        {"id": 2, "name": "Anna", "surname": "De Luca"},
        {"id": 3, "name": "Luca", "surname": "Bianchi"},
        {"id": 4, "name": "Giulia", "surname": "Neri"}
      ],
      "subscriptions": [
        {"id": 1, "userId": 1, "courseId": 1, "expiration": "2024-01-31"},
        {"id": 2, "userId": 1, "courseId": 2, "expiration": "2024-12-31"},
        {"id": 3, "userId": 2, "courseId": 1, "expiration": "2024-12-31"},
        {"id": 4, "userId": 3, "courseId": 2, "expiration": "2024-12-31"},
        {"id": 5, "userId": 3, "courseId": 1, "expiration": "2024-03-31"},
        {"id": 6, "userId": 4, "courseId": 2, "expiration": "2024-05-20"},
        {"id": 7, "userId": 4, "courseId": 1, "expiration": "2024-05-20"}
      ]
    })");
}

std::string names(const QList<User> &members) {
    QStringList out;
    for (const User &u : members)
        out << u.name.value_or(QString());
    return out.join(u',').toStdString();
}

TEST(StandInMembersFilter, ReadsEachMembersSubscriptionThatExpiresLast) {
    testsupport::LocalBackendStandIn local(seed());
    const struct {
        const char *name;
        std::function<void(UsersFilter &)> set;
        const char *members; // in the stand-in's order, by surname
    } cases[] = {
        {"course 1", [](UsersFilter &f) { f.courseId = 1; }, "Anna,Giulia"},
        {"course 2", [](UsersFilter &f) { f.courseId = 2; }, "Luca,Mario"},
        {"about to expire",
         [](UsersFilter &f) {
             f.validationResponseWarnings =
                 std::vector{ValidationResponseWarnings::abbonamentoInScadenza};
         },
         "Giulia"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserRepository::ListArgs args;
        args.filter.emplace();
        c.set(*args.filter);
        EXPECT_EQ(names(testsupport::runTask(UserRepository::list(std::move(args)))), c.members);
    }
}

} // namespace
