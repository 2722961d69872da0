#include "tests/support/widgets/widget_test.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/lazy_list_view.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QScrollBar>
#include <QStringListModel>

#include <gtest/gtest.h>

namespace {

// 1,000 rows of 50 in a view 500 high: ten rows show.
class LazyListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useKit();
        QStringList rows;
        for (int i = 0; i < 1000; ++i)
            rows << QStringLiteral("riga %1").arg(i);
        model.setStringList(rows);
        view.setRowHeight(50);
        view.setOverscan(2);
        view.setRowFactory([this](int row) {
            ++built;
            return new uikit::Text(model.index(row).data().toString());
        });
        view.setModel(&model);
        view.resize(300, 500);
        view.show();
        testsupport::settle();
    }
    QString textOf(int row) const {
        auto *w = static_cast<uikit::Text *>(view.rowWidget(row));
        return w ? w->text() : QString();
    }
    static QList<int> range(int first, int last) {
        QList<int> out;
        for (int i = first; i <= last; ++i)
            out << i;
        return out;
    }

    QStringListModel model;
    uikit::LazyListView view;
    int built = 0;
};

TEST_F(LazyListViewTest, BuildsOnlyTheRowsInViewAndAround) {
    EXPECT_EQ(view.builtRows(), range(0, 11));
    EXPECT_EQ(view.rowWidget(3)->geometry(), QRect(0, 150, view.viewport()->width(), 50));

    view.scrollToRow(500);
    EXPECT_EQ(view.builtRows(), range(498, 511));
    EXPECT_EQ(textOf(500), QStringLiteral("riga 500"));
    EXPECT_EQ(view.rowWidget(500)->y(), 0);

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(view.builtRows(), range(988, 999));
    EXPECT_EQ(view.rowWidget(999)->geometry().bottom(), view.viewport()->height() - 1);
}

TEST_F(LazyListViewTest, FollowsTheModel) {
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const struct {
        const char *name;
        std::function<void()> change;
        QString row0, row1;
        int rebuilt;
    } cases[] = {
        {"data of one row", [&] { model.setData(model.index(1), QStringLiteral("cambiata")); },
         QStringLiteral("riga 0"), QStringLiteral("cambiata"), 1},
        {"a row removed", [&] { model.removeRows(0, 1); }, QStringLiteral("cambiata"),
         QStringLiteral("riga 2"), 12},
        {"a row inserted",
         [&] {
             model.insertRows(0, 1);
             model.setData(model.index(0), QStringLiteral("nuova"));
         },
         QStringLiteral("nuova"), QStringLiteral("cambiata"), 13},
        {"reset", [&] { model.setStringList({QStringLiteral("sola")}); }, QStringLiteral("sola"),
         QString(), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        built = 0;
        c.change();
        EXPECT_EQ(textOf(0), c.row0);
        EXPECT_EQ(textOf(1), c.row1);
        EXPECT_EQ(built, c.rebuilt);
    }
    EXPECT_EQ(view.builtRows(), QList<int>{0});
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
}

TEST_F(LazyListViewTest, ARowMayResetTheModelFromItsOwnEvent) {
    QPointer<QWidget> first = view.rowWidget(0);
    // As a click on a row that reloads the list would.
    model.setStringList({QStringLiteral("ricaricata")});
    EXPECT_FALSE(first.isNull()); // deleted later, not under its own feet
    EXPECT_FALSE(first->isVisible());
    testsupport::settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(textOf(0), QStringLiteral("ricaricata"));
}

// The same list with its widgets reused: the binder gives a widget its row's text.
class ReusingLazyListViewTest : public LazyListViewTest {
protected:
    void SetUp() override {
        LazyListViewTest::SetUp();
        reuse({});
    }
    void reuse(uikit::LazyListView::RowKey key) {
        view.setRowBinder(
            [this](QWidget *w, int row) {
                ++bound;
                static_cast<uikit::Text *>(w)->setText(model.index(row).data().toString());
            },
            std::move(key));
        testsupport::settle();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        built = bound = 0;
    }
    QList<QWidget *> widgets() const {
        QList<QWidget *> out;
        for (int row : view.builtRows())
            out << view.rowWidget(row);
        return out;
    }
    int bound = 0;
};

TEST_F(ReusingLazyListViewTest, ScrollingHandsTheRowsThatLeftToThoseThatCome) {
    QScrollBar *bar = view.verticalScrollBar();
    // Between two rows: the most rows a view of this height has.
    bar->setValue(25 * 50 + 25);
    const auto most = view.builtRows().size();
    built = 0;
    for (int step = 1; step <= 40; ++step)
        bar->setValue(bar->maximum() * step / 40);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(view.builtRows(), range(988, 999));
    EXPECT_EQ(textOf(999), QStringLiteral("riga 999"));
    EXPECT_EQ(view.rowWidget(999)->geometry().bottom(), view.viewport()->height() - 1);
    EXPECT_LE(view.viewport()->findChildren<uikit::Text *>().size(), most);
}

TEST_F(ReusingLazyListViewTest, ChangesBindTheRowsInPlaceAndAKeyFollowsItsRecord) {
    // "riga N" is record N wherever it stands.
    const auto recordOf = [this](int row) -> const void * {
        return reinterpret_cast<const void *>(
            quintptr(model.index(row).data().toString().section(u' ', 1).toInt() + 1));
    };
    const struct {
        const char *name;
        bool keyed;
        std::function<void()> change;
        int bound;
        // Row 1 shows the widget that row `from` showed before (-1: one of them).
        int from;
        QString row1;
    } cases[] = {
        {"data of one row", false,
         [&] { model.setData(model.index(1), QStringLiteral("riga 1 cambiata")); }, 1, 1,
         QStringLiteral("riga 1 cambiata")},
        {"a row removed, without keys", false, [&] { model.removeRows(0, 1); }, 12, 1,
         QStringLiteral("riga 2")},
        {"a row removed, with keys", true, [&] { model.removeRows(0, 1); }, 1, 2,
         QStringLiteral("riga 2")},
        {"a reset to other records, with keys", true,
         [&] {
             model.setStringList({QStringLiteral("riga 5000"), QStringLiteral("riga 5001")});
         },
         2, -1, QStringLiteral("riga 5001")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.keyed) reuse(recordOf);
        const QList<QWidget *> shown = widgets();
        QPointer<QWidget> before = c.from >= 0 ? view.rowWidget(c.from) : nullptr;
        c.change();
        EXPECT_EQ(built, 0);
        EXPECT_EQ(bound, c.bound);
        if (before)
            EXPECT_EQ(view.rowWidget(1), before.data());
        else
            EXPECT_TRUE(shown.contains(view.rowWidget(1)));
        EXPECT_EQ(textOf(1), c.row1);
        EXPECT_TRUE(view.rowWidget(1)->isVisible());
    }
}

} // namespace
