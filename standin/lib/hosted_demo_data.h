#pragma once

#include "velmaro_core/util/date_time.h"
#include "velmaro_core/util/json.h"

namespace standin {

// The hosted backend's seed that goes with the local backend's demo data:
// the gym's account and profile, the shifts and members under the local
// backend's ids, bookings of the bookable shifts this week and the next, a
// few app tokens, two campaigns and an update announcement.
struct HostedDemoAccount {
    QString email = QStringLiteral("palestra@demo.velmaro.it");
    QString password = QStringLiteral("demo-palestra");
    QString gymId = QStringLiteral("demo-gym");
};

velmaro::Json makeHostedDemoSeed(const velmaro::Json &localDemo, const HostedDemoAccount &account,
                                 velmaro::DateTime today);

} // namespace standin
