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
    EXPECT_EQ(view.builtRows(), range(0, 12));
    EXPECT_EQ(view.rowWidget(3)->geometry(), QRect(0, 150, view.viewport()->width(), 50));

    view.scrollToRow(500);
    EXPECT_EQ(view.builtRows(), range(498, 512));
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
         QStringLiteral("riga 2"), 13},
        {"a row inserted",
         [&] {
             model.insertRows(0, 1);
             model.setData(model.index(0), QStringLiteral("nuova"));
         },
         QStringLiteral("nuova"), QStringLiteral("cambiata"), 14},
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

} // namespace
