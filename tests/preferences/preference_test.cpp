#include "tests/preferences/preferences_support.h"

#include "sorvik/preference.h"
#include "velmaro_core/preferences/preference.h"

#include <gtest/gtest.h>

using namespace velmaro;
using namespace prefs_test;

namespace {

using K = PreferencesKeys;

// The monitor's preference can only be read.
template <typename P>
concept Writable = requires(P p) {
    p.write(StoredValue{});
};
static_assert(Writable<velmaro::Preference>);
static_assert(!Writable<sorvik::Preference>);

const std::string otherEntries =
    R"({"brightness":{"value":"dark","type":"string","encrypted":false},"n":5})";

TEST(Preference, KeyTheFileLacksHoldsTheDefaultAndWritesNothing) {
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "other entries in the file" : "no file");
        PreferencesFolder folder;
        if (withFile) folder.writeReadable(otherEntries);
        const QByteArray before = folder.raw();
        auto storage = folder.storage();

        const velmaro::Preference main(K::localPORT, 3000, *storage);
        const sorvik::Preference monitor(K::showAlert, StoredValue{}, *storage);
        EXPECT_EQ(main.value(), StoredValue(3000));
        EXPECT_EQ(monitor.value(), StoredValue{});
        EXPECT_EQ(folder.exists(), withFile);
        EXPECT_EQ(folder.raw(), before);
    }
}

TEST(Preference, TakesTheStoredValueWhateverItsType) {
    PreferencesFolder folder;
    folder.writeReadable(R"({"localPORT":{"value":"enc:3001","type":"string","encrypted":true},
                             "soundAlertsVolume":{"value":"40","type":"int","encrypted":false}})");
    auto storage = folder.storage();
    const velmaro::Preference port(K::localPORT, 3000, *storage);
    const sorvik::Preference volume(K::soundAlertsVolume, 100.0, *storage);
    EXPECT_EQ(port.value(), StoredValue(QStringLiteral("3001")));
    EXPECT_EQ(port.as<int>(), 3001);
    EXPECT_EQ(volume.value(), StoredValue(40));
    EXPECT_EQ(volume.as<double>(), 40.0);
}

TEST(Preference, WritingNoneRemovesTheEntrySoTheNextReaderGetsItsDefault) {
    PreferencesFolder folder;
    folder.writeReadable(otherEntries);
    auto storage = folder.storage();
    velmaro::Preference logo(K::logoImagePath, StoredValue{}, *storage);
    logo.write(QStringLiteral("C:\\loghi\\palestra.png"));
    ASSERT_TRUE(folder.readableContent().contains("logoImagePath"));

    logo.write(StoredValue{});
    EXPECT_EQ(logo.value(), StoredValue{});
    EXPECT_EQ(folder.readableContent(),
              Json::parse(R"({"brightness":{"value":"dark","type":"string","encrypted":false}})"));
    EXPECT_EQ(sorvik::Preference(K::logoImagePath, StoredValue{}, *folder.storage()).value(),
              StoredValue{});
}

TEST(Preference, WritesWithTheKeysOwnEncryptionUnlessTold) {
    struct Case {
        K key;
        StoredValue value;
        std::optional<bool> flag;
        bool encrypted;
    } cases[] = {
        {K::brightness, QStringLiteral("dark"), std::nullopt, false},
        {K::passwordSyncInApp, QStringLiteral("pw"), std::nullopt, true},
        {K::backgroundImagePath, QStringLiteral("/img/sfondo.jpg"), std::nullopt, true},
        {K::inExpiringFiltersDays, 15, std::nullopt, false},
        {K::usersFilters, QStringLiteral("[]"), true, true},
        {K::localIP, QStringLiteral("10.1.1.1"), false, false},
    };
    for (const Case &c : cases) {
        const std::string name = enumName(c.key).toStdString();
        SCOPED_TRACE(name);
        PreferencesFolder folder;
        auto storage = folder.storage();
        velmaro::Preference p(c.key, StoredValue{}, *storage);
        if (c.flag)
            p.write(c.value, *c.flag);
        else
            p.write(c.value);
        EXPECT_EQ(p.value(), c.value);
        const Json entry = folder.readableContent()[name];
        EXPECT_EQ(entry["encrypted"], c.encrypted);
        EXPECT_EQ(entry["value"], (c.encrypted ? "enc:" : "") + storedText(c.value).toStdString());
    }
}

} // namespace
