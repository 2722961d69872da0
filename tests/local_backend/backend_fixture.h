#pragma once

#include "standin/lib/local_backend.h"
#include "tests/local_backend/local_services.h"

#include "velmaro_core/util/clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace localtest {

// Three members, two courses and a little of everything, on 15 May 2024.
velmaro::Json smallSeed();

// The local backend stand-in with smallSeed(), trusted, on its own port, and
// ApiService pointed at it.
class BackendTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    QString filesFolder() const { return files.path(); }

    velmaro::FixedClock clock{velmaro::DateTime::fromLocal(2024, 5, 15, 10, 0)};
    QTemporaryDir files;
    standin::LocalBackend backend;
};

} // namespace localtest
