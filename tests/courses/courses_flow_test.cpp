// The courses page end to end on the stand-in, and its pictures in both themes.
#include "tests/courses/fixtures.h"
#include "tests/support/widgets/desk_kit.h"
#include "tests/support/widgets/screenshot.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/select.h"
#include "ui_kit/fields/text_field.h"
#include "velmaro/courses/course_list_tile.h"
#include "velmaro/courses/course_plans_section.h"
#include "velmaro/courses/course_sheet.h"
#include "velmaro/courses/courses_screen.h"
#include "velmaro/courses/info_section.h"
#include "velmaro/courses/plan_dialog.h"
#include "velmaro/courses/shift_card.h"
#include "velmaro/courses/shift_dialog.h"
#include "velmaro/courses/shifts_section.h"
#include "velmaro/courses/shifts_table.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/shared/shift_day_column.h"
#include "velmaro/shared/shift_menu.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

using namespace velmaro;
using courses_test::CoursesTest;
using testsupport::waitUntil;

namespace {

class CoursesFlowTest : public CoursesTest {
protected:
    CoursesScreen *page(QWidget *in) {
        auto *screen = new CoursesScreen(services(), in);
        screen->setGeometry(in->rect());
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return screen->state() == CoursesScreen::State::list; }));
        return screen;
    }
    static void retype(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void saveSheet(CourseSheet *sheet) {
        int n = 0;
        auto c = QObject::connect(sheet, &CourseSheet::saved, [&] { ++n; });
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return n > 0; }));
        QObject::disconnect(c);
    }
    static void afterReload(ShiftsTable *t, const std::function<void()> &action) {
        int n = 0;
        auto c = QObject::connect(t, &ShiftsTable::reloaded, [&] { ++n; });
        action();
        EXPECT_TRUE(waitUntil([&] { return n > 0; }));
        QObject::disconnect(c);
        testsupport::settle();
    }
    void addPlan(CoursePlansSection *plans, const QString &name, const QString &cents, int days) {
        int n = 0;
        auto c = QObject::connect(plans, &CoursePlansSection::loaded, [&] { ++n; });
        QTest::mouseClick(plans->newPlanButton(), Qt::LeftButton);
        auto *dialog = topmost<PlanDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->nameField()->lineEdit(), name);
        QTest::keyClicks(dialog->descriptionField()->lineEdit(), QStringLiteral("Accesso libero"));
        retype(dialog->priceField()->lineEdit(), cents);
        retype(dialog->daysField()->lineEdit(), QString::number(days));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return n > 0; }));
        QObject::disconnect(c);
    }
    void addShift(ShiftsTable *table, int day, const QString &start, const QString &end) {
        QTest::mouseClick(table->column(day)->addButton(), Qt::LeftButton);
        auto *dialog = topmost<ShiftDialog>();
        ASSERT_NE(dialog, nullptr);
        retype(dialog->startField()->lineEdit(), start);
        retype(dialog->endField()->lineEdit(), end);
        afterReload(table, [&] { QTest::mouseClick(dialog->saveButton(), Qt::LeftButton); });
    }
    static void openMenuOf(ShiftCard *card) {
        QContextMenuEvent right(QContextMenuEvent::Mouse, card->rect().center(),
                                card->mapToGlobal(card->rect().center()));
        QApplication::sendEvent(card, &right);
    }
    static void choose(ShiftMenu *menu, const QString &label) {
        ASSERT_NE(menu, nullptr);
        for (auto *e : menu->entries())
            if (e->text() == label) QTest::mouseClick(e, Qt::LeftButton);
    }
    static std::shared_ptr<Course> named(CoursesScreen *screen, const QString &name) {
        for (const auto &c : screen->courses())
            if (c->name == name) return c;
        return nullptr;
    }
    static QList<int> weekdays(const Course &c) {
        QList<int> out;
        for (const Shift &s : c.shifts)
            out << s.dayOfWeek;
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(CoursesFlowTest, ACourseIsBuiltWithPlansAndShiftsAndASecondPageFollowsIt) {
    testsupport::TestWindow other(QSize(1000, 700));
    CoursesScreen *mine = page(&window);
    CoursesScreen *theirs = page(&other);

    QTest::mouseClick(mine->newCourseButton(), Qt::LeftButton);
    auto *sheet = topmost<CourseSheet>();
    ASSERT_NE(sheet, nullptr);
    auto *info = qobject_cast<InfoSection *>(sheet->currentSection());
    retype(info->nameEdit(), QStringLiteral("Functional"));
    info->difficultySelect()->choose(0);
    saveSheet(sheet);
    ASSERT_TRUE(waitUntil([&] { return named(theirs, QStringLiteral("Functional")) != nullptr; }));

    sheet->selectSection(1);
    auto *plans = qobject_cast<CoursePlansSection *>(sheet->currentSection());
    ASSERT_NE(plans, nullptr);
    ASSERT_TRUE(waitUntil([&] { return plans->state() != CoursePlansSection::State::loading; }));
    addPlan(plans, QStringLiteral("Mensile"), QStringLiteral("4500"), 30);
    addPlan(plans, QStringLiteral("Trimestrale"), QStringLiteral("12000"), 90);
    EXPECT_EQ(plans->tiles().size(), 2);
    const int courseId = *sheet->course()->id;
    int storedPlans = 0;
    for (const auto &[id, p] : backend.plans.rows)
        storedPlans += p.courseId == courseId;
    EXPECT_EQ(storedPlans, 2);

    sheet->selectSection(2);
    auto *table = qobject_cast<ShiftsSection *>(sheet->currentSection())->table();
    ASSERT_TRUE(waitUntil([&] { return !table->isLoading(); }));
    addShift(table, 1, QStringLiteral("1800"), QStringLiteral("1900"));
    addShift(table, 3, QStringLiteral("0700"), QStringLiteral("0800"));
    addShift(table, 5, QStringLiteral("1230"), QStringLiteral("1330"));
    ASSERT_EQ(table->shifts().size(), 3);

    // Monday's shift dragged onto Thursday.
    ShiftCard *monday = table->cards(1).value(0);
    ASSERT_NE(monday, nullptr);
    const int movedId = *monday->shift()->id;
    afterReload(table, [&] {
        QTest::mousePress(monday, Qt::LeftButton, {}, monday->rect().center());
        QTest::mouseMove(monday, monday->rect().center() + QPoint(5, 10));
        const QPoint onto =
            monday->mapFromGlobal(table->column(4)->mapToGlobal(table->column(4)->rect().center()));
        QTest::mouseMove(monday, onto);
        QTest::mouseRelease(monday, Qt::LeftButton, {}, onto);
    });
    EXPECT_EQ(backend.shifts.find(movedId)->dayOfWeek, 4);

    // Wednesday's copied onto Saturday, Friday's deleted.
    openMenuOf(table->cards(3).value(0));
    choose(table->openMenu(), QStringLiteral("Copia"));
    emit table->column(6)->addButton()->customContextMenuRequested({2, 2});
    afterReload(table, [&] { choose(table->openMenu(), QStringLiteral("Incolla")); });
    openMenuOf(table->cards(5).value(0));
    afterReload(table, [&] { choose(table->openMenu(), QStringLiteral("Elimina")); });

    EXPECT_EQ(table->cards(3).size(), 1);
    EXPECT_EQ(table->cards(4).size(), 1);
    EXPECT_EQ(table->cards(6).size(), 1);
    EXPECT_TRUE(table->cards(1).isEmpty());
    EXPECT_TRUE(table->cards(5).isEmpty());
    // The other page got every change on its own stream.
    ASSERT_TRUE(waitUntil([&] {
        auto c = named(theirs, QStringLiteral("Functional"));
        return c && weekdays(*c) == QList<int>{3, 4, 6};
    }));
    EXPECT_EQ(named(theirs, QStringLiteral("Functional"))->difficulty,
              QStringLiteral("Principiante"));
    sheet->dismiss();
    delete theirs;
    delete mine;
}

struct Theme {
    const char *name;
    uikit::ThemeData (*data)();
};

class CoursesPicturesTest : public CoursesFlowTest, public ::testing::WithParamInterface<Theme> {
protected:
    void SetUp() override {
        CoursesFlowTest::SetUp();
        testsupport::useDeskKit(GetParam().data().brightness);
        // Pilates with a picture.
        backend.courses.find(1)->encodedImage =
            QString::fromLatin1(courses_test::samplePng({720, 480}).toBase64());
    }
    // The picture in both themes, with the texts it is for.
    QString shot(const char *what, const QStringList &texts) {
        UiUtils::hideToast();
        return testsupport::saveScreenshot(
            &window,
            QStringLiteral("courses_%1_%2")
                .arg(QString::fromUtf8(what), QString::fromUtf8(GetParam().name)),
            testsupport::PictureChecks{texts});
    }
};

TEST_P(CoursesPicturesTest, PageSheetBoardDragAndDialog) {
    CoursesScreen *screen = page(&window);
    shot("page", {"Corsi", "Pilates", "Tonifica il corpo e migliora la postura", "Nuovo Corso"});

    screen->openSheet(screen->courses().value(0));
    auto *sheet = topmost<CourseSheet>();
    ASSERT_NE(sheet, nullptr);
    testsupport::settle();
    shot("sheet_info", {"Informazioni", "Piani", "Turni", "Prenotazioni", "Salva"});

    sheet->selectSection(1);
    auto *plans = qobject_cast<CoursePlansSection *>(sheet->currentSection());
    ASSERT_TRUE(waitUntil([&] { return plans->state() == CoursePlansSection::State::list; }));
    shot("sheet_plans", {"Piani"});

    sheet->selectSection(2);
    auto *table = qobject_cast<ShiftsSection *>(sheet->currentSection())->table();
    ASSERT_TRUE(waitUntil([&] { return !table->isLoading(); }));
    testsupport::settle();
    shot("shifts_board", {"Turni"});

    ShiftCard *card = table->cards(1).value(0);
    ASSERT_NE(card, nullptr);
    QTest::mousePress(card, Qt::LeftButton, {}, card->rect().center());
    QTest::mouseMove(card, card->rect().center() + QPoint(5, 10));
    QTest::mouseMove(card, card->mapFromGlobal(table->column(4)->mapToGlobal(QPoint(60, 40))));
    ASSERT_TRUE(table->isDragging());
    shot("shifts_drag", {"Turni"});
    QTest::mouseRelease(card, Qt::LeftButton, {},
                        card->mapFromGlobal(window.mapToGlobal(QPoint(5, 5))));

    table->editShift(table->cards(1).value(0)->shift());
    auto *dialog = topmost<ShiftDialog>();
    ASSERT_NE(dialog, nullptr);
    shot("shift_dialog", {"Salva"});
    dialog->dismiss();
    testsupport::settle();

    table->addShift(2);
    auto *fresh = topmost<ShiftDialog>();
    ASSERT_NE(fresh, nullptr);
    shot("shift_dialog_new", {"Salva"});
    fresh->dismiss();
    sheet->dismiss();
    testsupport::settle();

    // A new course just saved for the first time, its section bar in place.
    screen->openSheet(nullptr);
    auto *created = topmost<CourseSheet>();
    ASSERT_NE(created, nullptr);
    auto *name = qobject_cast<InfoSection *>(created->currentSection())->nameEdit();
    name->setFocus();
    QTest::keyClicks(name, "Zumba");
    int saves = 0;
    QObject::connect(created, &CourseSheet::saved, [&] { ++saves; });
    QTest::mouseClick(created->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return saves == 1; }));
    testsupport::settle();
    shot("sheet_new_saved", {"Zumba", "Informazioni", "Turni"});
    created->dismiss();
    testsupport::settle();
    delete screen;
}

INSTANTIATE_TEST_SUITE_P(Themes, CoursesPicturesTest,
                         ::testing::Values(Theme{"light", &velmaro::lightTheme},
                                           Theme{"dark", &velmaro::darkTheme}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
