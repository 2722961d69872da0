#include "tests/support/standins/hosted_fixture.h"

#include "standin/lib/demo_data.h"
#include "standin/lib/hosted_demo_data.h"
#include "velmaro_core/models/shift.h"
#include "velmaro_core/repositories/booking_repository.h"
#include "velmaro_core/repositories/comunication_repository.h"
#include "velmaro_core/services/gym_profile_provider.h"

using namespace velmaro;
using testsupport::runTask;

namespace {

class HostedDemo : public testsupport::HostedFixture {};

// The demo's hosted data reads back through the program's own repositories.
TEST_F(HostedDemo, ReadsThroughTheRepositories) {
    const DateTime today = DateTime::fromLocal(2024, 5, 15, 10);
    standin::DemoDataOptions options;
    options.today = today;
    options.members = 40;
    const Json local = standin::makeDemoData(options);
    const standin::HostedDemoAccount account;
    backend.seed(standin::makeHostedDemoSeed(local, account, today));

    runTask(client->auth().signInWithPassword(account.email, account.password));
    runTask(client->auth().updateUser(Json{{"gymId", account.gymId.toStdString()}}));

    // Every bookable course has bookings, each on a day and at the time its shift runs.
    for (const auto &course : local["courses"]) {
        QMap<int, Shift> bookable;
        for (const auto &s : course["shifts"])
            if (s["bookable"] == 1) bookable.insert(s["id"].get<int>(), Shift::fromJson(s));
        if (bookable.isEmpty()) continue;
        const int courseId = course["id"].get<int>();
        const auto bookings = runTask(BookingRepository(*client).list(courseId));
        ASSERT_FALSE(bookings.isEmpty()) << courseId;
        for (const auto &b : bookings) {
            EXPECT_EQ(b.courseId, courseId);
            ASSERT_TRUE(bookable.contains(b.shiftId)) << b.shiftId;
            const Shift &shift = bookable[b.shiftId];
            const QDateTime at = b.shiftDateTime.toQDateTime();
            EXPECT_EQ(at.date().dayOfWeek(), shift.dayOfWeek) << b.id;
            EXPECT_EQ(at.time(), QTime(shift.start.hour(), shift.start.minute())) << b.id;
            if (b.shiftDateTime > today) {
                EXPECT_EQ(b.status, BookingStatus::confirmed) << b.id;
            }
        }
    }
    EXPECT_EQ(runTask(ComunicationRepository(*client).list("", std::nullopt)).size(), 2);

    GymProfileProvider gym(*client);
    runTask(gym.reload());
    ASSERT_TRUE(gym.gym().has_value());
    EXPECT_EQ(gym.gym()->name, "Palestra Aurora");
}

} // namespace
