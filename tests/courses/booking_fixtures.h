#pragma once

#include "tests/courses/fixtures.h"
#include "tests/support/standins/hosted_fixture.h"
#include "tests/support/widgets/desk_kit.h"
#include "velmaro/shared/users_list_provider.h"

namespace courses_test {

// Three members known to both backends, with e-mail addresses.
inline velmaro::Json bookingSeed() {
    velmaro::Json seed = courses_test::seed();
    seed["users"] = velmaro::json::parse(std::string_view(R"([
      {"id": 1, "name": "Mario", "surname": "Rossi", "email": "mario.rossi@example.it"},
      {"id": 2, "name": "Anna", "surname": "De Luca", "email": "anna.deluca@posta.it"},
      {"id": 3, "name": "Luca", "surname": "Bianchi"}
    ])"));
    return seed;
}

// The hosted rows on Wednesday 5 March 2025: Monday's 18:00 shift (id 1) has
// two seats there; bookings of that week in UTC as the service writes them,
// one of a member the desk does not know and one of a shift of the course
// that the local backend does not have, at 00:30 on Friday at the desk and
// still Thursday in UTC.
inline velmaro::Json hostedRows() {
    return velmaro::json::parse(std::string_view(R"({
      "tables": {
        "shifts": [
          {"id": 1, "gymId": "gym-1", "courseId": 1, "maxSeats": 2},
          {"id": 4, "gymId": "gym-1", "courseId": 1},
          {"id": 9, "gymId": "gym-1", "courseId": 1},
          {"id": 30, "gymId": "gym-1", "courseId": 2}
        ],
        "users": [
          {"id": 1, "name": "Mario", "surname": "Rossi", "email": "mario.rossi@example.it"},
          {"id": 2, "name": "Anna", "surname": "De Luca", "email": "anna.deluca@posta.it"},
          {"id": 3, "name": "Luca", "surname": "Bianchi", "email": null},
          {"id": 99, "name": "Chi", "surname": "Sono", "email": null}
        ],
        "bookings": [
          {"id": 1, "gymId": "gym-1", "shiftId": 1, "userId": 1, "status": "confirmed",
           "shiftDateTime": "2025-03-03T17:00:00+00:00", "bookedAt": "2025-03-01T09:00:00+00:00"},
          {"id": 2, "gymId": "gym-1", "shiftId": 1, "userId": 99, "status": "used",
           "shiftDateTime": "2025-03-03T17:00:00+00:00", "bookedAt": "2025-03-01T09:05:00+00:00"},
          {"id": 3, "gymId": "gym-1", "shiftId": 4, "userId": 2, "status": "used",
           "shiftDateTime": "2025-03-05T11:00:00+00:00", "bookedAt": "2025-03-02T10:00:00+00:00"},
          {"id": 4, "gymId": "gym-1", "shiftId": 9, "userId": 3, "status": "confirmed",
           "shiftDateTime": "2025-03-06T23:30:00+00:00", "bookedAt": "2025-03-02T10:00:00+00:00"},
          {"id": 5, "gymId": "gym-1", "shiftId": 30, "userId": 3, "status": "confirmed",
           "shiftDateTime": "2025-03-07T08:00:00+00:00", "bookedAt": "2025-03-02T10:00:00+00:00"}
        ]
      }
    })"));
}

inline constexpr const char *deskEmail = "banco@palestra.it";

// Holds the clock that the hosted fixture, built before the members, is given.
struct BookingClock {
    velmaro::FixedClock bookingClock{velmaro::DateTime::fromLocal(2025, 3, 5, 10, 0)};
};

// Both stand-ins: the local backend with the courses and members, the hosted
// one with the gym's rows and the desk signed in with its gym id; the members
// list loaded, a window for the dialogs and toasts.
class BookingsTest : protected BookingClock, public testsupport::HostedFixture {
protected:
    BookingsTest() : testsupport::HostedFixture(bookingClock) {}

    void SetUp() override {
        testsupport::HostedFixture::SetUp();
        backend.addAccount(QString::fromLatin1(deskEmail),
                           QString::fromLatin1(testsupport::hostedPassword),
                           velmaro::Json{{"gymId", "gym-1"}});
        backend.seed(hostedRows());
        testsupport::runTask(client->auth().signInWithPassword(
            QString::fromLatin1(deskEmail), QString::fromLatin1(testsupport::hostedPassword)));
        local.clock.set(bookingClock.now());
        testsupport::useDeskKit();
        velmaro::navigatorKey().install(&window);
        toasts = std::make_unique<testsupport::ToastLog>(velmaro::navigatorKey().toastHost());
        testsupport::runTask(users.list());
        backend.clearRequests();
    }

    velmaro::CourseServices services() {
        velmaro::CourseServices s;
        s.clock = &bookingClock;
        s.hosted = client.get();
        s.users = &users;
        return s;
    }
    std::shared_ptr<velmaro::Course> course(int id) {
        return std::make_shared<velmaro::Course>(*local.backend.courses.find(id));
    }
    template <typename T> T *topmost(QWidget *in = nullptr) {
        return qobject_cast<T *>(uikit::Overlay::topmost(in ? in : &window));
    }
    // Hosted requests of a path ("/rest/v1/rpc/bookShift") since the last clear.
    int hostedCount(const QString &path) const {
        int n = 0;
        for (const auto &r : backend.requests())
            n += r.path == path;
        return n;
    }
    velmaro::Json lastHostedBody(const QString &path) const {
        for (auto it = backend.requests().rbegin(); it != backend.requests().rend(); ++it)
            if (it->path == path) return velmaro::json::parse(it->body);
        return velmaro::Json();
    }
    QString lastToastTitle() const { return toasts->titles.value(toasts->titles.size() - 1); }
    QString lastToastDescription() const {
        return toasts->descriptions.value(toasts->descriptions.size() - 1);
    }

    testsupport::LocalBackendStandIn local{bookingSeed()};
    velmaro::UsersListProvider users;
    testsupport::TestWindow window{QSize(1280, 800)};
    std::unique_ptr<testsupport::ToastLog> toasts;
};

} // namespace courses_test
