#include "tests/support/standins/hosted_fixture.h"

#include "velmaro_core/repositories/comunication_repository.h"

#include <QElapsedTimer>

using namespace velmaro;
using testsupport::runTask;
using testsupport::spin;
using testsupport::waitUntil;

namespace {

class HostedChannels : public testsupport::HostedFixture {
protected:
    void SetUp() override {
        HostedFixture::SetUp();
        backend.seed(Json::parse(R"({"tables": {"comunications": []}})"));
    }

    // A channel on "comunications" of one gym that keeps the names it is told of.
    HostedChannel *watch(const QString &name, const QString &gymId,
                         std::vector<std::string> &seen) {
        HostedChannel *c = client->channel(name);
        c->onPostgresChanges("*", "public", "comunications", "gymId=eq." + gymId,
                             [&seen](const Json &change) {
                                 seen.push_back(change["record"].value("name", "(deleted)"));
                             });
        c->subscribe();
        return c;
    }

    void write(const char *name, const char *gymId) {
        runTask(
            client->from("comunications").insert(Json{{"name", name}, {"gymId", gymId}}).execute());
    }

    int framesOf(const char *event) const {
        int n = 0;
        for (const auto &f : backend.realtimeFrames())
            n += f.value("event", "") == event;
        return n;
    }
};

TEST_F(HostedChannels, OneWriteGivesExactlyOneEvent) {
    std::vector<std::string> seen;
    HostedChannel *c = watch("comunications-changes-g1", "g1", seen);
    ASSERT_TRUE(waitUntil([&] { return c->state() == HostedChannel::State::joined; }));

    const Json join = backend.realtimeFrames().front();
    EXPECT_EQ(join["topic"], "realtime:comunications-changes-g1");
    EXPECT_EQ(join["event"], "phx_join");
    EXPECT_EQ(join["payload"]["config"]["postgres_changes"],
              Json::parse(R"([{"event": "*", "schema": "public", "table": "comunications",
                               "filter": "gymId=eq.g1"}])"));
    EXPECT_EQ(join["payload"]["access_token"], testsupport::hostedAnonKey);

    write("A", "g1");
    write("B", "g2"); // another gym: filtered out
    write("C", "g1");
    // Frames arrive in order: a second event of A would come before C's.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "C"}));
}

TEST_F(HostedChannels, LeavingStopsEvents) {
    std::vector<std::string> left, kept;
    HostedChannel *leaving = watch("first", "g1", left);
    HostedChannel *staying = watch("second", "g1", kept);
    ASSERT_TRUE(waitUntil([&] {
        return leaving->state() == HostedChannel::State::joined &&
               staying->state() == HostedChannel::State::joined;
    }));
    client->removeChannel(leaving);
    ASSERT_TRUE(
        waitUntil([&] { return backend.joinedTopics() == QStringList{"realtime:second"}; }));
    write("A", "g1");
    ASSERT_TRUE(waitUntil([&] { return kept.size() == 1; }));
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(framesOf("phx_leave"), 1);

    // The last channel gone, the connection closes.
    client->removeChannel(staying);
    ASSERT_TRUE(waitUntil([&] { return backend.realtimeConnections() == 0; }));
}

TEST_F(HostedChannels, DroppedConnectionJoinsAgain) {
    std::vector<std::string> seen;
    HostedChannel *c = watch("comunications-changes-g1", "g1", seen);
    ASSERT_TRUE(waitUntil([&] { return c->state() == HostedChannel::State::joined; }));
    backend.dropRealtimeConnections();
    ASSERT_TRUE(waitUntil(
        [&] { return framesOf("phx_join") == 2 && c->state() == HostedChannel::State::joined; }));
    EXPECT_EQ(backend.joinedTopics(), QStringList{"realtime:comunications-changes-g1"});
    write("after the drop", "g1");
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0], "after the drop");
}

TEST_F(HostedChannels, AccessTokenIsSentAgainAfterEachRefresh) {
    signIn();
    std::vector<std::string> seen;
    HostedChannel *c = watch("comunications-changes-g1", "g1", seen);
    ASSERT_TRUE(waitUntil([&] { return c->state() == HostedChannel::State::joined; }));
    EXPECT_EQ(backend.realtimeFrames().front()["payload"]["access_token"],
              client->auth().session()->accessToken.toStdString());

    runTask(client->auth().refreshSession());
    const std::string renewed = client->auth().session()->accessToken.toStdString();
    ASSERT_TRUE(waitUntil([&] { return framesOf("access_token") == 1; }));
    for (const auto &f : backend.realtimeFrames())
        if (f["event"] == "access_token") {
            EXPECT_EQ(f["topic"], "realtime:comunications-changes-g1");
            EXPECT_EQ(f["payload"]["access_token"], renewed);
        }
}

TEST_F(HostedChannels, HeartbeatsKeepTheChannel) {
    std::vector<std::string> seen;
    HostedChannel *c = watch("x", "g1", seen);
    ASSERT_TRUE(waitUntil([&] { return framesOf("heartbeat") >= 3; }, std::chrono::seconds(60)));
    EXPECT_EQ(c->state(), HostedChannel::State::joined);
    EXPECT_EQ(framesOf("phx_join"), 1);
    for (const auto &f : backend.realtimeFrames()) {
        if (f["event"] == "heartbeat") {
            EXPECT_EQ(f["topic"], "phoenix");
        }
    }
}

TEST_F(HostedChannels, EndpointCarriesTheKeyAndProtocolVersion) {
    EXPECT_EQ(client->realtime().endpoint(),
              backend.url().replace("http", "ws") +
                  "/realtime/v1/websocket?apikey=anon-key-of-the-tests&vsn=1.0.0");
}

// The failures the service produces on a channel.
enum class ChannelFault { error, refusedJoin, unansweredJoin, closedByService };

struct FaultCase {
    const char *name;
    ChannelFault fault;
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class HostedChannelFaults : public HostedChannels, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        HostedChannels::SetUp();
        HostedBackendConfig c = config();
        c.joinTimeout = std::chrono::milliseconds(300);
        client = std::make_unique<HostedBackendClient>(c, &network, clock);
        signIn();
        runTask(client->auth().updateUser(Json{{"gymId", "g1"}}));
    }
};

TEST_P(HostedChannelFaults, ChannelJoinsAgainAndItsWatcherHearsTheFailureAndTheReturn) {
    const ChannelFault fault = GetParam().fault;
    const QString topic = "realtime:comunications-changes-g1";
    if (fault == ChannelFault::refusedJoin) backend.refuseJoins();
    if (fault == ChannelFault::unansweredJoin) backend.leaveJoinsUnanswered();
    int calls = 0;
    std::vector<std::string> failures;
    HostedChannel *channel = ComunicationRepository(*client).watchChanges(
        [&] { ++calls; }, [&](const QString &m) { failures.push_back(m.toStdString()); });
    if (fault == ChannelFault::error || fault == ChannelFault::closedByService) {
        ASSERT_TRUE(waitUntil([&] { return channel->state() == HostedChannel::State::joined; }));
        EXPECT_EQ(calls, 0); // a clean first join: the page has just read the list
        if (fault == ChannelFault::error)
            backend.failChannel(topic);
        else
            backend.closeChannel(topic);
    }
    ASSERT_TRUE(waitUntil([&] { return failures.size() == 1; }));
    EXPECT_EQ(channel->state(), HostedChannel::State::errored);

    // Joined again after the first pause (50 ms here), and the watcher reads again.
    ASSERT_TRUE(waitUntil([&] { return channel->state() == HostedChannel::State::joined; },
                          std::chrono::seconds(1)));
    EXPECT_EQ(backend.joinedTopics(), QStringList{topic});
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    if (fault == ChannelFault::unansweredJoin) {
        EXPECT_EQ(framesOf("phx_leave"), 1);
    }

    write("after the failure", "g1");
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }));
    EXPECT_EQ(failures.size(), 1u);
    client->removeChannel(channel);
}

INSTANTIATE_TEST_SUITE_P(
    Hosted, HostedChannelFaults,
    ::testing::Values(FaultCase{"ChannelError", ChannelFault::error},
                      FaultCase{"RefusedJoin", ChannelFault::refusedJoin},
                      FaultCase{"UnansweredJoin", ChannelFault::unansweredJoin},
                      FaultCase{"ClosedByTheService", ChannelFault::closedByService}),
    [](const auto &c) { return std::string(c.param.name); });

TEST_F(HostedChannels, ChannelRemovedWhileWaitingToJoinAgainStaysGone) {
    backend.refuseJoins();
    std::vector<std::string> seen;
    HostedChannel *c = watch("comunications-changes-g1", "g1", seen);
    ASSERT_TRUE(waitUntil([&] { return c->state() == HostedChannel::State::errored; }));
    client->removeChannel(c);
    spin(std::chrono::milliseconds(300)); // well past the pause
    EXPECT_EQ(framesOf("phx_join"), 1);
    EXPECT_TRUE(backend.joinedTopics().isEmpty());
}

TEST_F(HostedChannels, RefusedJoinsWaitLongerEachTime) {
    backend.refuseJoins(3);
    std::vector<std::string> seen;
    std::vector<qint64> failedAt;
    QElapsedTimer clockOfTheTest;
    clockOfTheTest.start();
    HostedChannel *c = watch("comunications-changes-g1", "g1", seen);
    QObject::connect(c, &HostedChannel::failed,
                     [&] { failedAt.push_back(clockOfTheTest.elapsed()); });
    ASSERT_TRUE(waitUntil([&] { return c->state() == HostedChannel::State::joined; }));
    ASSERT_EQ(failedAt.size(), 3u);
    // Pauses of 50, then 100 ms: the second gap holds the longer one
    // (less 5 %: coarse timers may fire that early).
    EXPECT_GE(failedAt[2] - failedAt[1], 90);
    EXPECT_EQ(framesOf("phx_join"), 4);
}

} // namespace

// The service refuses the join for its token: a service restarted without the
// tokens it gave, or whose clock has run past them.
struct RefusedTokenCase {
    const char *name;
    void (*refuse)(standin::HostedBackend &);
};

class HostedChannelRefusedToken : public HostedChannels,
                                  public ::testing::WithParamInterface<RefusedTokenCase> {};

TEST_P(HostedChannelRefusedToken, TheSessionIsRenewedOnceAndTheChannelJoinsWithTheNewToken) {
    signIn();
    std::vector<std::string> seen;
    HostedChannel *c = watch("comunications-changes-g1", "g1", seen);
    ASSERT_TRUE(waitUntil([&] { return c->state() == HostedChannel::State::joined; }));
    const QString first = client->auth().session()->accessToken;
    std::vector<std::string> failures;
    QObject::connect(c, &HostedChannel::failed,
                     [&](const QString &why) { failures.push_back(why.toStdString()); });

    GetParam().refuse(backend);
    backend.dropRealtimeConnections(); // the channel joins again with the token it has
    ASSERT_TRUE(waitUntil(
        [&] { return backend.refreshCount() == 1 && c->state() == HostedChannel::State::joined; }));
    const QString renewed = client->auth().session()->accessToken;
    EXPECT_NE(renewed, first);
    std::vector<Json> joins;
    for (const auto &f : backend.realtimeFrames())
        if (f.value("event", "") == "phx_join") joins.push_back(f);
    ASSERT_EQ(joins.size(), 3u); // the first, the refused one, the one with the new token
    EXPECT_EQ(joins[1]["payload"]["access_token"], first.toStdString());
    EXPECT_EQ(joins[2]["payload"]["access_token"], renewed.toStdString());
    EXPECT_EQ(failures, std::vector<std::string>{}) << "no pause, no failure shown";
    write("A", "g1");
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    spin(std::chrono::milliseconds(300));
    EXPECT_EQ(backend.refreshCount(), 1);
    EXPECT_TRUE(client->auth().isSignedIn());
}

INSTANTIATE_TEST_SUITE_P(
    , HostedChannelRefusedToken,
    ::testing::Values(RefusedTokenCase{"forgotten_tokens",
                                       [](standin::HostedBackend &b) { b.forgetAccessTokens(); }},
                      RefusedTokenCase{"clock_two_hours_ahead",
                                       [](standin::HostedBackend &b) { b.setClockOffset(7200); }}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(HostedChannels, ATokenStillRefusedAfterTheRenewalIsNotRenewedAgain) {
    signIn();
    std::vector<std::string> seen;
    HostedChannel *c = watch("comunications-changes-g1", "g1", seen);
    ASSERT_TRUE(waitUntil([&] { return c->state() == HostedChannel::State::joined; }));
    // Every token the service gives from now on is past already by its clock.
    backend.setTokenLifetime(0);
    backend.forgetAccessTokens();
    backend.dropRealtimeConnections();
    ASSERT_TRUE(waitUntil([&] { return c->state() == HostedChannel::State::errored; }));
    spin(std::chrono::milliseconds(500)); // several joins again meanwhile
    EXPECT_EQ(backend.refreshCount(), 1);
}

TEST_F(HostedChannels, ARefusedRenewalSignsOutAndTheChannelJoinsAsNobody) {
    signIn();
    std::vector<std::string> seen;
    HostedChannel *c = watch("comunications-changes-g1", "g1", seen);
    ASSERT_TRUE(waitUntil([&] { return c->state() == HostedChannel::State::joined; }));
    backend.forgetAccessTokens();
    backend.revokeRefreshTokens();
    backend.dropRealtimeConnections();
    ASSERT_TRUE(waitUntil([&] {
        return !client->auth().isSignedIn() && c->state() == HostedChannel::State::joined;
    }));
    EXPECT_EQ(backend.refreshCount(), 1);
    EXPECT_EQ(backend.realtimeFrames().back()["payload"]["access_token"],
              testsupport::hostedAnonKey);
}
