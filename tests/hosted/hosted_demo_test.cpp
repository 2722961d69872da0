#include "tests/support/standins/hosted_fixture.h"

#include "standin/lib/demo_data.h"
#include "standin/lib/hosted_demo_data.h"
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

    const int courseId = local["courses"][0]["id"].get<int>();
    const auto bookings = runTask(BookingRepository(*client).list(courseId));
    ASSERT_FALSE(bookings.isEmpty());
    for (const auto &b : bookings)
        EXPECT_EQ(b.courseId, courseId);
    EXPECT_EQ(runTask(ComunicationRepository(*client).list("", std::nullopt)).size(), 2);

    GymProfileProvider gym(*client);
    runTask(gym.reload());
    ASSERT_TRUE(gym.gym().has_value());
    EXPECT_EQ(gym.gym()->name, "Palestra Aurora");
}

} // namespace
