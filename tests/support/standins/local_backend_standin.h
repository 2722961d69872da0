#pragma once

#include "standin/lib/local_backend.h"
#include "tests/support/standins/local_services.h"

#include "velmaro_core/util/clock.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

// Three members, two courses and a little of everything, on 15 May 2024.
velmaro::Json smallSeed();
// The demo data (200 members with their activity) around that day.
velmaro::Json demoSeed(velmaro::DateTime today);

// The local backend stand-in with a seed, on its own port with the trusted
// certificate, the installation settings trusting it and ApiService pointed
// at it: one member of a fixture is a test's whole local backend set-up.
// Throws when the stand-in cannot start (gtest reports it as a failure).
class LocalBackendStandIn {
public:
    explicit LocalBackendStandIn(const velmaro::Json &seed = smallSeed(),
                                 velmaro::DateTime now = velmaro::DateTime::fromLocal(2024, 5, 15,
                                                                                      10, 0));

    QString filesFolder() const { return files.path(); }
    quint16 port() const { return backend.port(); }
    // The requests since the last call, as "GET /entries?startDate=...".
    QStringList takeRequests();

    // Filters that count days and years read this clock.
    velmaro::FixedClock clock;
    QTemporaryDir files;
    standin::LocalBackend backend;
};

// A test on the stand-in with smallSeed(), on 15 May 2024.
class BackendTest : public ::testing::Test {
public:
    QString filesFolder() const { return local.filesFolder(); }

    LocalBackendStandIn local;
    velmaro::FixedClock &clock = local.clock;
    standin::LocalBackend &backend = local.backend;
};

} // namespace testsupport
