#pragma once

#include "standin/lib/hosted_backend.h"
#include "tests/support/async.h"
#include "velmaro_core/hosted/hosted_backend_client.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

inline constexpr const char *hostedAnonKey = "anon-key-of-the-tests";
inline constexpr const char *hostedEmail = "desk@palestra.it";
inline constexpr const char *hostedPassword = "segreta-123";

// A stand-in hosted backend with one account and a client on it whose
// session lives in a temporary folder.
class HostedFixture : public ::testing::Test {
protected:
    explicit HostedFixture(const velmaro::Clock &now = velmaro::Clock::system())
        : clock(now), backend(QString::fromLatin1(hostedAnonKey), now) {}

    void SetUp() override {
        ASSERT_TRUE(sessionDir.isValid());
        ASSERT_NE(backend.listen(), 0);
        backend.addAccount(QString::fromLatin1(hostedEmail), QString::fromLatin1(hostedPassword));
        client = makeClient();
    }

    velmaro::HostedBackendConfig config() const {
        velmaro::HostedBackendConfig c;
        c.url = backend.url();
        c.anonKey = QString::fromLatin1(hostedAnonKey);
        c.sessionFolder = sessionDir.path();
        // Short enough for a test to see several, long enough that a busy
        // machine does not miss an answer and reconnect.
        c.heartbeatInterval = std::chrono::seconds(2);
        c.reconnectDelay = std::chrono::milliseconds(50);
        c.joinTimeout = std::chrono::seconds(2);
        c.refreshFloor = std::chrono::milliseconds(100);
        c.refreshRetryDelay = std::chrono::milliseconds(100);
        return c;
    }

    std::unique_ptr<velmaro::HostedBackendClient> makeClient() {
        return std::make_unique<velmaro::HostedBackendClient>(config(), &network, clock);
    }

    void signIn() {
        runTask(client->auth().signInWithPassword(QString::fromLatin1(hostedEmail),
                                                  QString::fromLatin1(hostedPassword)));
    }

    const velmaro::Clock &clock;
    QTemporaryDir sessionDir;
    QNetworkAccessManager network;
    standin::HostedBackend backend;
    std::unique_ptr<velmaro::HostedBackendClient> client;
};

} // namespace testsupport
