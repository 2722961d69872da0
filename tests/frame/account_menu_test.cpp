#include "tests/support/async.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/widget_test.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/layout/painted_texts.h"
#include "ui_kit/layout/separator.h"
#include "ui_kit/overlays/overlay.h"
#include "ui_kit/overlays/popover.h"
#include "velmaro/frame/account_menu_button.h"
#include "velmaro/frame/app_themes.h"
#include "velmaro/frame/gym_dialog.h"
#include "velmaro/frame/metric_card.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro_core/platform/installation_settings.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QTest>
#include <QUrl>

using namespace velmaro;

namespace {

Gym aurora() {
    Gym g;
    g.gymId = "demo-gym";
    g.name = "Palestra Aurora";
    g.city = "Città di Castello";
    g.address = "Via dei Ciclamini 14, 06012 Città di Castello (PG)";
    g.phone = "+39 075 855 1234";
    g.email = "segreteria@palestra-aurora.it";
    g.website = "https://www.palestra-aurora.it";
    g.instagram = "@palestra.aurora";
    g.description = "Sala pesi, corsi di gruppo e nuoto per tutte le età. Parcheggio interno.";
    g.openingHours = std::vector<OpeningDay>{{"monday", OpeningHours{"08:00", "22:00"}},
                                             {"tuesday", OpeningHours{"08:00", "22:00"}},
                                             {"wednesday", OpeningHours{"08:00", "22:00"}},
                                             {"thursday", OpeningHours{"08:00", "22:00"}},
                                             {"friday", OpeningHours{"08:00", "21:00"}},
                                             {"saturday", OpeningHours{"09:00", "13:00"}},
                                             {"sunday", std::nullopt}};
    return g;
}

// The caption and value texts of every metric card, in order.
QList<QPair<QString, QString>> cards(QWidget *dialog) {
    QList<QPair<QString, QString>> out;
    for (auto *card : dialog->findChildren<MetricCard *>()) {
        QStringList values;
        for (auto *t : card->value()->findChildren<uikit::Text *>())
            values << t->text();
        if (auto *t = qobject_cast<uikit::Text *>(card->value())) values << t->text();
        out.append({card->caption()->text(), values.join(" | ")});
    }
    return out;
}

class AccountMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useDeskKit();
        navigatorKey().install(&window);
    }

    GymDialog *openDialog(const std::optional<Gym> &gym) {
        auto *dialog = new GymDialog(&window, gym);
        dialog->open();
        testsupport::settle();
        return dialog;
    }

    testsupport::TestWindow window{{1100, 760}};
};

TEST_F(AccountMenuTest, WithoutAProfileTheTriggerReadsUAndDashAndEveryCardADash) {
    AccountMenuButton button(std::nullopt, {});
    EXPECT_EQ(button.initial(), "U");
    EXPECT_EQ(button.name(), "-");

    GymDialog *dialog = openDialog(std::nullopt);
    const auto shown = cards(dialog);
    QStringList captions;
    for (const auto &[caption, value] : shown) {
        captions << caption;
        EXPECT_EQ(value, "—") << caption.toStdString();
    }
    EXPECT_EQ(captions, QStringList({"NOME", "CITTÀ", "INDIRIZZO", "TELEFONO", "EMAIL", "SITO WEB",
                                     "INSTAGRAM"}));
}

// What the square paints, as a screen reader is told it.
QString squareSays(const AccountMenuButton &button) {
    for (auto *w : button.findChildren<QWidget *>())
        if (dynamic_cast<const uikit::PaintsTexts *>(w))
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    return {};
}

TEST_F(AccountMenuTest, AnEmptyNameStillShowsTheInitialU) {
    Gym g;
    AccountMenuButton button(g, {});
    EXPECT_EQ(button.initial(), "U");
    EXPECT_EQ(squareSays(button), "U");
    EXPECT_EQ(button.name(), "");
    g.name = "Aurora";
    button.setGym(g);
    EXPECT_EQ(button.initial(), "A");
    EXPECT_EQ(squareSays(button), "A");
    EXPECT_EQ(button.name(), "Aurora");
}

TEST_F(AccountMenuTest, TheProfileFillsTheCardsWithDescriptionAndHoursInTheirOrder) {
    GymDialog *dialog = openDialog(aurora());
    const auto shown = cards(dialog);
    ASSERT_EQ(shown.size(), 9);
    EXPECT_EQ(shown[1], qMakePair(QString("CITTÀ"), QString("Città di Castello")));
    EXPECT_EQ(shown[7].first, "DESCRIZIONE");
    EXPECT_EQ(shown[8].first, "ORARI");
    EXPECT_EQ(shown[8].second,
              "Lunedì | 08:00 - 22:00 | Martedì | 08:00 - 22:00 | Mercoledì | 08:00 - 22:00 | "
              "Giovedì | 08:00 - 22:00 | Venerdì | 08:00 - 21:00 | Sabato | 09:00 - 13:00 | "
              "Domenica | Chiuso");
    testsupport::saveScreenshot(
        &window, "gym_dialog",
        testsupport::PictureChecks{{"La mia palestra", "Città di Castello", "Domenica", "Chiuso"}});
}

struct DayCase {
    const char *key, *label;
};

// The case's name in the test's name, not its bytes.
void PrintTo(const DayCase &c, std::ostream *os) { *os << c.key; }

class DayLabels : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayLabels, KnownWeekdaysInItalianOthersUnchanged) {
    EXPECT_EQ(GymDialog::dayLabel(GetParam().key), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(, DayLabels,
                         ::testing::Values(DayCase{"monday", "Lunedì"},
                                           DayCase{"wednesday", "Mercoledì"},
                                           DayCase{"sunday", "Domenica"},
                                           DayCase{"festivi", "festivi"},
                                           DayCase{"Monday", "Monday"}));

TEST(GymHours, ClosedOrOpenDashClose) {
    EXPECT_EQ(GymDialog::hoursText(std::nullopt), "Chiuso");
    EXPECT_EQ(GymDialog::hoursText(OpeningHours{"08:00", "22:00"}), "08:00 - 22:00");
}

// Records the pages the menu opens in the browser.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TEST_F(AccountMenuTest, TheMenuClosesOnlyByAnItemOrTheTriggerAndEachItemDoesItsPart) {
    InstallationSettings settings;
    settings.supportUrl = "https://supporto.velmaro.it/segnala";
    InstallationSettings::setCurrent(settings);
    Browser browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");

    int settingsOpened = 0;
    auto *button = new AccountMenuButton(aurora(), [&] { ++settingsOpened; });
    auto *column = new QWidget(&window);
    column->setGeometry(0, window.height() - 90, 220, 90);
    auto *layout = new QHBoxLayout(column);
    layout->addWidget(button);
    column->show();
    testsupport::settle();

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->isOpen());
    EXPECT_GE(button->menu()->width(), 300);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(700, 100));
    EXPECT_TRUE(button->isOpen()) << "a click elsewhere leaves it open";
    testsupport::saveScreenshot(
        &window, "account_menu",
        testsupport::PictureChecks{{"Impostazioni", "Segnala un bug", "La mia palestra"}});
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isOpen());

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button->item("Segnala un bug"), Qt::LeftButton);
    EXPECT_FALSE(button->isOpen());
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl("https://supporto.velmaro.it/segnala")}));

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button->item("Impostazioni"), Qt::LeftButton);
    EXPECT_FALSE(button->isOpen());
    EXPECT_EQ(settingsOpened, 1);

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button->item("La mia palestra"), Qt::LeftButton);
    EXPECT_FALSE(button->isOpen());
    auto *dialog = qobject_cast<GymDialog *>(uikit::Overlay::topmost(&window));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(cards(dialog).value(0).second, "Palestra Aurora");

    QDesktopServices::unsetUrlHandler("https");
    InstallationSettings::reset();
}

} // namespace

#include "account_menu_test.moc"
