// What makes the kit read at a glance: fields that line up, rows without
// blank lines, links apart from plain text, switches that do not vanish.
#include "tests/support/widgets/contrast.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/select.h"
#include "ui_kit/controls/switch.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/fields/field.h"
#include "ui_kit/fields/form.h"
#include "ui_kit/fields/text_field.h"
#include "ui_kit/layout/list_row.h"
#include "ui_kit/theme/theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QVBoxLayout>

using namespace uikit;
using testsupport::contrastRatio;

namespace {

class Legibility : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::useKit();
        layout = new QVBoxLayout(&window);
    }
    testsupport::TestWindow window;
    QVBoxLayout *layout = nullptr;
};

TEST_F(Legibility, FieldsInARowLineUpByTheirInputBoxes) {
    auto *form = new Form;
    auto *search = new TextField({}, QStringLiteral("Cerca utente..."));
    search->setLeadingIcon(QStringLiteral("search"));
    auto *time = new TextField(QStringLiteral("Inizio"), QStringLiteral("HH:mm"));
    auto *select = new Select(QStringLiteral("Stato vendita"));
    auto *state = new Field(QStringLiteral("Stato"), new Select(QStringLiteral("Stato")));
    auto *bare = new Select(QStringLiteral("Seleziona corso"));
    form->addRow({search, time, state, bare});
    // A row with no label at all keeps its controls at the top.
    auto *a = new TextField({}, QStringLiteral("Nome"));
    form->addRow({a, select});
    layout->addWidget(form);
    layout->addStretch(1);
    testsupport::settle();

    auto top = [&](QWidget *w) { return w->mapTo(form, QPoint(0, 0)).y(); };
    const int box = top(time->inputBox());
    EXPECT_GT(box, top(time));
    EXPECT_EQ(top(search->inputBox()), box);
    EXPECT_EQ(top(state->control()), box);
    EXPECT_EQ(top(bare), box);
    EXPECT_EQ(top(a->inputBox()), top(select));
    EXPECT_EQ(top(a->inputBox()), top(a));
}

TEST_F(Legibility, ARowWithoutTitleHasNoBlankLine) {
    auto *row = new ListRow;
    auto *lead = new QWidget;
    lead->setFixedSize(50, 50);
    row->addLeading(lead);
    row->setTitle({});
    row->setSubtitle(QStringLiteral("Data di nascita non disponibile"), QStringLiteral("cake"));
    layout->addWidget(row);
    layout->addStretch(1);
    testsupport::settle();
    EXPECT_FALSE(row->titleLabel()->isVisible());
    // The subtitle alone sits in the middle of the row.
    const QRect sub(row->subtitleLabel()->mapTo(row, QPoint(0, 0)), row->subtitleLabel()->size());
    EXPECT_NEAR(sub.center().y(), row->rect().center().y(), 2);
    row->setTitle(QStringLiteral("Giulia Bianchi"));
    testsupport::settle();
    EXPECT_TRUE(row->titleLabel()->isVisible());
}

struct ThemeCase {
    const char *name;
    ThemeData (*theme)();
};
void PrintTo(const ThemeCase &c, std::ostream *os) { *os << c.name; }

class ByTheme : public ::testing::TestWithParam<ThemeCase> {
protected:
    void SetUp() override { testsupport::useKit(GetParam().theme()); }
};

TEST_P(ByTheme, ALinkStandsApartFromGhostText) {
    const QColor page = themeColors().card;
    const QColor link = Button::colors(Button::Variant::link).foreground;
    const QColor ghost = Button::colors(Button::Variant::ghost).foreground;
    EXPECT_GE(contrastRatio(link, ghost), 1.6);
    EXPECT_GE(contrastRatio(link, page), 4.5);
}

// The colour of a switch's track (right of the thumb when off) and of its thumb.
struct SwitchPixels {
    QColor page, track, thumb;
};
SwitchPixels switchPixels(bool enabled) {
    testsupport::TestWindow w(QSize(200, 60));
    auto *l = new QVBoxLayout(&w);
    auto *sw = new Switch;
    sw->setEnabled(enabled);
    l->addWidget(sw, 0, Qt::AlignLeft | Qt::AlignTop);
    testsupport::settle();
    const QImage img = w.grab().toImage();
    const QPoint origin = sw->mapTo(&w, QPoint(0, sw->height() / 2));
    return {img.pixelColor(origin + QPoint(0, -sw->height() / 2 - 4)),
            img.pixelColor(origin + QPoint(30, 0)), img.pixelColor(origin + QPoint(10, 0))};
}

TEST_P(ByTheme, AnOffSwitchStaysVisible) {
    const SwitchPixels enabled = switchPixels(true);
    EXPECT_GE(contrastRatio(enabled.track, enabled.page), 1.8);
    EXPECT_GE(contrastRatio(enabled.thumb, enabled.track), 1.8);
    const SwitchPixels disabled = switchPixels(false);
    EXPECT_GE(contrastRatio(disabled.track, disabled.page), 1.3);
}

INSTANTIATE_TEST_SUITE_P(Themes, ByTheme,
                         ::testing::Values(ThemeCase{"light", &lightSlate},
                                           ThemeCase{"dark", &darkSlate}),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
