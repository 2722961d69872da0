#include "velmaro_core/services/version_info_stream.h"
#include "velmaro_core/services/version_utils.h"
#include "velmaro_core/util/errors.h"

#include <gtest/gtest.h>

using namespace velmaro;

namespace {

struct VersionPair {
    const char *current;
    const char *candidate;
    bool newer;
};

class VersionComparison : public ::testing::TestWithParam<VersionPair> {};

TEST_P(VersionComparison, ComparesPartByPartAsNumbers) {
    const VersionPair p = GetParam();
    EXPECT_EQ(VersionUtils::hasNewVersion(p.current, p.candidate), p.newer)
        << p.current << " -> " << p.candidate;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, VersionComparison,
    ::testing::Values(VersionPair{"2.7.0", "2.7.0", false}, VersionPair{"2.7.0", "2.7.1", true},
                      VersionPair{"2.7.1", "2.7.0", false}, VersionPair{"2.7.0", "2.10.0", true},
                      // Joining the digits would call 2710 newer than 280.
                      VersionPair{"2.7.10", "2.8.0", true}, VersionPair{"2.8.0", "2.7.10", false},
                      VersionPair{"2.9", "2.10", true}, VersionPair{"1.99.99", "2.0.0", true},
                      VersionPair{"2.7", "2.7.0", false}, VersionPair{"2.7.0", "2.7", false},
                      VersionPair{"2.7", "2.7.0.1", true}, VersionPair{"2.07.0", "2.7.0", false},
                      VersionPair{"3.0.0", "2.99.99", false},
                      VersionPair{"1.0.99999999999999999999", "1.0.100000000000000000000", true},
                      VersionPair{" 2.7.0", "2.7.1 ", true}));

TEST(VersionComparison, TextsThatAreNotDottedDigitsAreErrors) {
    for (const char *bad : {"", "2.7.0+1", "2.7.0-beta", "v2.7", "2..7", "2.7.", "-1.0", "abc"}) {
        EXPECT_THROW(VersionUtils::hasNewVersion("2.7.0", bad), Exception) << bad;
        EXPECT_THROW(VersionUtils::hasNewVersion(bad, "2.7.0"), Exception) << bad;
    }
}

struct OfferCase {
    const char *name;
    const char *rows;
    bool offered;
};

class VersionOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(VersionOffer, OffersANewerVersionMeantForThisGym) {
    const OfferCase c = GetParam();
    const auto offer = VersionInfoStream::offer(Json::parse(c.rows), "2.7.0", "gym-1");
    EXPECT_EQ(offer.has_value(), c.offered);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VersionOffer,
    ::testing::Values(
        OfferCase{"none", R"([])", false},
        OfferCase{"noVersion", R"([{"id": 1, "url": "http://x/a.exe"}])", false},
        OfferCase{"nullVersion", R"([{"id": 1, "version": null}])", false},
        OfferCase{"same", R"([{"id": 1, "version": "2.7.0"}])", false},
        OfferCase{"older", R"([{"id": 1, "version": "2.6.9"}])", false},
        OfferCase{"newerForEveryGym", R"([{"id": 1, "version": "2.7.1"}])", true},
        OfferCase{"newerNullTarget", R"([{"id": 1, "version": "2.10.0", "target": null}])", true},
        OfferCase{"newerForThisGym", R"([{"id": 1, "version": "2.7.1", "target": "gym-1"}])", true},
        OfferCase{"newerForAnotherGym", R"([{"id": 1, "version": "2.7.1", "target": "gym-2"}])",
                  false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(VersionOffer, CarriesVersionChangelogAndAddress) {
    const auto offer = VersionInfoStream::offer(
        Json::parse(R"([{"id": 4, "version": "2.8.0", "changelog": "Nuova cassa, Fix",
                         "url": "https://dl.example/setup.exe", "createdAt": "2024-05-01T10:00:00"}])"),
        "2.7.10", "");
    ASSERT_TRUE(offer);
    EXPECT_EQ(*offer, (VersionInfo{"2.8.0", QStringLiteral("Nuova cassa, Fix"),
                                   QStringLiteral("https://dl.example/setup.exe")}));
}

TEST(VersionOffer, AnUnreadableAnnouncementIsAnError) {
    EXPECT_THROW(VersionInfoStream::offer(Json::parse(R"([{"version": "2.7.x"}])"), "2.7.0", ""),
                 Exception);
    EXPECT_THROW(VersionInfoStream::offer(Json::parse(R"([{"version": 3}])"), "2.7.0", ""),
                 Exception);
}

} // namespace
