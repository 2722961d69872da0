#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/widget_test.h"

#include "ui_kit/controls/navigation_row.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/navigation_provider.h"
#include "velmaro/frame/shad_navigation_bar.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace velmaro;

namespace {

QList<ShadNavigationBarDestination> destinations() {
    return {{"Dashboard", "layout-dashboard", {}, true},
            {"Nascosta", "settings", {}, false},
            {"Utenti", "users", {}, true},
            {"Senza icona", "", {}, true}};
}

QList<bool> highlights(const ShadNavigationBar &bar) {
    QList<bool> on;
    for (auto *row : bar.rows())
        on << row->isSelected();
    return on;
}

class NavigationBarTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::useDeskKit(); }
};

TEST_F(NavigationBarTest, WithoutASelectedIndexTheBarFollowsItsOwnTaps) {
    QList<int> changed;
    ShadNavigationBar bar(destinations(), [&](int i) { changed << i; });
    bar.show();
    ASSERT_EQ(bar.rows().size(), 3) << "the hidden entry has no row";
    EXPECT_EQ(highlights(bar), QList<bool>({true, false, false}));

    // Positions are in the full list, hidden entries included.
    QTest::mouseClick(bar.rows()[2], Qt::LeftButton);
    EXPECT_EQ(changed, QList<int>({3}));
    EXPECT_EQ(bar.index(), 3);
    EXPECT_EQ(highlights(bar), QList<bool>({false, false, true}));

    // The highlighted row ignores taps.
    QTest::mouseClick(bar.rows()[2], Qt::LeftButton);
    EXPECT_EQ(changed, QList<int>({3}));
    EXPECT_TRUE(bar.rows()[2]->iconName().isEmpty());
}

TEST_F(NavigationBarTest, AGivenIndexDecidesTheHighlightAndAHiddenOneHighlightsNothing) {
    ShadNavigationBar bar(destinations(), {}, 2);
    EXPECT_EQ(highlights(bar), QList<bool>({false, true, false}));
    bar.setSelectedIndex(1);
    EXPECT_EQ(highlights(bar), QList<bool>({false, false, false}));
}

TEST(NavigationProviderTest, ChangeIndexSelectsAndNotifiesAndRefusesAnIndexOutsideTheList) {
    NavigationProvider provider(destinations());
    QSignalSpy changed(&provider, &NavigationProvider::changed);
    EXPECT_EQ(provider.selectedIndex(), 0);
    provider.changeIndex(1);
    EXPECT_EQ(provider.selectedIndex(), 1);
    provider.changeIndex(1);
    EXPECT_EQ(changed.count(), 2) << "every call notifies";
    provider.changeIndex(4);
    provider.changeIndex(-1);
    EXPECT_EQ(provider.selectedIndex(), 1);
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
