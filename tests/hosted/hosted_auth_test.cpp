#include "tests/support/standins/hosted_fixture.h"

#include "velmaro_core/hosted/hosted_error.h"

#include <QFile>

#include <sys/stat.h>

using namespace velmaro;
using testsupport::hostedAnonKey;
using testsupport::hostedEmail;
using testsupport::runTask;
using testsupport::waitUntil;

namespace {

class HostedSignIn : public testsupport::HostedFixture {
protected:
    std::string signInError(const QString &email, const QString &password) {
        try {
            runTask(client->auth().signInWithPassword(email, password));
        } catch (const HostedError &e) {
            return std::to_string(e.status()) + " " + e.code().toStdString() + " " +
                   e.message().toStdString();
        }
        return "no error";
    }
    QString sessionFile() const { return client->auth().store().filePath(); }
};

TEST_F(HostedSignIn, SessionIsStoredForTheUserOnlyAndRestored) {
    signIn();
    ASSERT_TRUE(client->auth().isSignedIn());
    const QString token = client->auth().session()->accessToken;
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(sessionFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(sessionFile().endsWith("/sb-127-auth-token.json"));

    // A later run of the program finds the session and uses it.
    client.reset();
    client = makeClient();
    ASSERT_TRUE(client->auth().isSignedIn());
    EXPECT_EQ(client->auth().session()->accessToken, token);
    backend.clearRequests();
    runTask(client->from("anything")
                .select()
                .execute()
                .then([](Json) {}, [](const std::exception &) {}));
    ASSERT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(backend.requests()[0].header("Authorization"), "Bearer " + token.toUtf8());
}

TEST_F(HostedSignIn, WrongOrEmptyCredentialsFail) {
    EXPECT_EQ(signInError(hostedEmail, "wrong"),
              "400 invalid_credentials Invalid login credentials");
    EXPECT_EQ(signInError("", ""), "400 validation_failed missing email or phone");
    EXPECT_FALSE(client->auth().isSignedIn());
    EXPECT_FALSE(QFile::exists(sessionFile()));
}

TEST_F(HostedSignIn, MetadataUpdateReachesTheSessionAndSurvivesRefresh) {
    signIn();
    EXPECT_EQ(client->gymId(), "");
    runTask(client->auth().updateUser(Json{{"gymId", "g7"}}));
    EXPECT_EQ(client->gymId(), "g7");
    EXPECT_EQ(backend.userMetadata(hostedEmail), Json::parse(R"({"gymId": "g7"})"));
    const QString before = client->auth().session()->accessToken;
    runTask(client->auth().refreshSession());
    EXPECT_NE(client->auth().session()->accessToken, before);
    EXPECT_EQ(client->gymId(), "g7");

    const auto &put = backend.requests()[1];
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path.toStdString(), "/auth/v1/user");
    EXPECT_EQ(Json::parse(put.body.toStdString()), Json::parse(R"({"data": {"gymId": "g7"}})"));
    EXPECT_EQ(put.header("Authorization"), "Bearer " + before.toUtf8());
}

TEST_F(HostedSignIn, RefreshesByItselfBeforeExpiry) {
    backend.setTokenLifetime(2); // refreshed a second before its end
    signIn();
    const QString first = client->auth().session()->accessToken;
    ASSERT_TRUE(waitUntil([&] {
        return client->auth().session() && client->auth().session()->accessToken != first;
    }));
    // The stored session follows.
    client.reset();
    client = makeClient();
    EXPECT_NE(client->auth().session()->accessToken, first);
}

TEST_F(HostedSignIn, RefusedRefreshSignsOut) {
    signIn();
    backend.revokeRefreshTokens();
    EXPECT_THROW(runTask(client->auth().refreshSession()), HostedError);
    EXPECT_FALSE(client->auth().isSignedIn());
    EXPECT_FALSE(QFile::exists(sessionFile()));
    EXPECT_EQ(client->bearerToken(), hostedAnonKey);
}

// With one pinned clock for client and stand-in, time passes only when told.
class HostedExpiry : public testsupport::HostedFixture {
protected:
    HostedExpiry() : HostedFixture(pinned) {}
    FixedClock pinned{DateTime::fromUtc(2024, 10, 27, 0, 30)};
};

TEST_F(HostedExpiry, ExpiredTokenIsRefreshedBeforeTheRequest) {
    signIn();
    const QString first = client->auth().session()->accessToken;
    pinned.advanceSecs(3601);
    backend.clearRequests();
    runTask(client->from("missing").select().execute().then([](Json) {},
                                                            [](const std::exception &) {}));
    ASSERT_EQ(backend.requests().size(), 2u);
    EXPECT_EQ(backend.requests()[0].query.toStdString(), "grant_type=refresh_token");
    const QString second = client->auth().session()->accessToken;
    EXPECT_NE(second, first);
    EXPECT_EQ(backend.requests()[1].header("Authorization"), "Bearer " + second.toUtf8());
}

TEST_F(HostedExpiry, ConcurrentRequestsShareOneRefresh) {
    signIn();
    pinned.advanceSecs(3601);
    backend.clearRequests();
    auto both = [](HostedBackendClient *c) -> QCoro::Task<void> {
        auto a = c->auth().ensureFresh();
        auto b = c->auth().ensureFresh();
        co_await std::move(a);
        co_await std::move(b);
    };
    runTask(both(client.get()));
    ASSERT_EQ(backend.requests().size(), 1u);
    EXPECT_TRUE(client->auth().isSignedIn());
}

} // namespace
