// The check every picture test runs: each fault it knows fails it, for its
// own reason, and a screen without faults passes.
#include "tests/support/widgets/layout_check.h"
#include "tests/support/widgets/screenshot.h"
#include "tests/support/widgets/widget_test.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/painted_texts.h"
#include "ui_kit/overlays/dialog.h"
#include "ui_kit/theme/theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

#include <functional>

using namespace uikit;

namespace {

// A widget that paints one text itself, in the room it is given.
class PaintedLine : public QWidget, public PaintsTexts {
public:
    PaintedLine(QString text, QColor ink, QWidget *parent)
        : QWidget(parent), _text(std::move(text)), _ink(ink) {}
    QList<PaintedText> paintedTexts() const override {
        PaintedText t{_text, rect(), font(), _ink, Qt::AlignLeft | Qt::AlignTop};
        t.wrap = wrap;
        t.inactive = inactive;
        return {t};
    }
    bool wrap = false;
    bool inactive = false;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        for (const PaintedText &t : paintedTexts())
            drawPainted(p, t);
    }

private:
    QString _text;
    QColor _ink;
};

// A small window on the page colour; `fill` adds widgets at fixed places.
struct Scene {
    testsupport::TestWindow window{QSize(420, 160)};
    testsupport::PictureChecks checks;

    Text *text(const QString &s, QRect at) {
        auto *t = new Text(s, TextStyle::body, Role::foreground, &window);
        t->setGeometry(at);
        t->show();
        return t;
    }
    PaintedLine *painted(const QString &s, QRect at, QColor ink = QColor(0x0f172a)) {
        auto *w = new PaintedLine(s, ink, &window);
        w->setGeometry(at);
        w->show();
        return w;
    }
    QStringList faults() {
        testsupport::settle();
        return testsupport::layoutFaults(&window, checks);
    }
};

struct Case {
    const char *name;
    std::function<void(Scene &)> fill;
    // The start of the one fault expected ("cut:"), or nothing.
    const char *fault;
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

const Case cases[] = {
    {"a readable screen",
     [](Scene &s) {
         s.text(QStringLiteral("Mario Rossi"), {10, 10, 200, 24});
         auto *b = new Button(QStringLiteral("Salva"), Button::Variant::primary, &s.window);
         b->setGeometry(10, 50, 120, 36);
         b->show();
         s.checks.texts = {QStringLiteral("Mario Rossi"), QStringLiteral("Salva")};
     },
     nullptr},
    {"a label narrower than its text",
     [](Scene &s) {
         s.text(QStringLiteral("Abbonamento annuale sala pesi"), {10, 10, 90, 24});
     },
     "cut:"},
    {"a label shorter than its lines",
     [](Scene &s) {
         auto *t = s.text(QStringLiteral("Sabato la palestra chiude alle 13:00. Buon allenamento!"),
                          {10, 10, 140, 20});
         t->setWordWrap(true);
     },
     "cut:"},
    {"a label that cuts with an ellipsis",
     [](Scene &s) {
         s.text(QStringLiteral("Abbonamento annuale sala pesi"), {10, 10, 90, 24})->setElided(true);
     },
     nullptr},
    {"two siblings on top of each other",
     [](Scene &s) {
         s.text(QStringLiteral("Nome"), {10, 10, 120, 24});
         s.text(QStringLiteral("Cognome"), {100, 20, 120, 24});
     },
     "overlap:"},
    {"siblings that only touch",
     [](Scene &s) {
         s.text(QStringLiteral("Nome"), {10, 10, 120, 24});
         s.text(QStringLiteral("Cognome"), {129, 10, 120, 24});
     },
     nullptr},
    {"a declared overlay",
     [](Scene &s) {
         s.text(QStringLiteral("Nome"), {10, 10, 120, 24});
         s.checks.overlays = {s.text(QStringLiteral("3"), {100, 12, 20, 20})};
     },
     nullptr},
    {"pale body text",
     [](Scene &s) {
         s.text(QStringLiteral("Scade il 14/02"), {10, 10, 200, 24})->setColor(QColor("#a0a0a0"));
     },
     "contrast:"},
    {"pale body text on a dark button",
     [](Scene &s) {
         auto *b = new Button(QStringLiteral("Conferma"), Button::Variant::primary, &s.window);
         b->setGeometry(10, 10, 160, 36);
         b->setTextRole(Role::mutedForeground);
         b->show();
     },
     "contrast:"},
    {"a button whose text line is scrolled out of view",
     [](Scene &s) {
         auto *clip = new QWidget(&s.window);
         clip->setGeometry(10, 10, 200, 20);
         auto *b = new Button(QStringLiteral("Calcola"), Button::Variant::ghost, clip);
         b->setGeometry(0, 12, 120, 36);
         clip->show();
     },
     nullptr},
    {"large text at 3.5:1",
     [](Scene &s) {
         auto *t = s.text(QStringLiteral("12:45"), {10, 10, 200, 40});
         t->setPixelSize(28);
         t->setColor(QColor("#888888"));
     },
     nullptr},
    {"pale text in a chart",
     [](Scene &s) {
         auto *view = new QGraphicsView(&s.window);
         view->setGeometry(10, 10, 300, 120);
         view->setStyleSheet(QStringLiteral("background: white; border: none"));
         auto *scene = new QGraphicsScene(view);
         scene->setSceneRect(0, 0, 300, 120);
         scene->addRect(0, 0, 300, 120, Qt::NoPen, Qt::white);
         auto *label = scene->addText(QStringLiteral("42"));
         label->setDefaultTextColor(QColor("#b0b0b0"));
         label->setPos(100, 40);
         view->setScene(scene);
         view->show();
     },
     "contrast:"},
    {"a chart text past its clip",
     [](Scene &s) {
         auto *view = new QGraphicsView(&s.window);
         view->setGeometry(10, 10, 300, 120);
         auto *scene = new QGraphicsScene(view);
         scene->setSceneRect(0, 0, 300, 120);
         auto *plot = scene->addRect(0, 30, 300, 90, Qt::NoPen, Qt::NoBrush);
         plot->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
         auto *label = new QGraphicsTextItem(QStringLiteral("42"), plot);
         label->setDefaultTextColor(Qt::black);
         label->setPos(100, 20);
         view->setScene(scene);
         view->show();
     },
     "cut:"},
    {"pale text under an open dialog",
     [](Scene &s) {
         s.text(QStringLiteral("Elenco"), {10, 10, 200, 24})->setColor(QColor("#a0a0a0"));
         auto *dialog = new Dialog(&s.window);
         dialog->open();
     },
     nullptr},
    {"a painted text that reads and is found",
     [](Scene &s) {
         s.painted(QStringLiteral("Lun 18:00"), {10, 10, 200, 24});
         s.checks.texts = {QStringLiteral("Lun 18:00")};
     },
     nullptr},
    {"a painted text narrower than its text",
     [](Scene &s) {
         s.painted(QStringLiteral("Abbonamento annuale sala pesi"), {10, 10, 60, 24});
     },
     "cut:"},
    {"a pale painted text",
     [](Scene &s) {
         s.painted(QStringLiteral("Usata"), {10, 10, 200, 24}, QColor("#a0a0a0"));
     },
     "contrast:"},
    {"a key text not shown",
     [](Scene &s) {
         s.text(QStringLiteral("Mario Rossi"), {10, 10, 200, 24});
         s.checks.texts = {QStringLiteral("Mario Rossi"), QStringLiteral("Salva")};
     },
     "missing:"},
    {"a wrapped painted text taller than its room",
     [](Scene &s) {
         s.painted(QStringLiteral("Sabato la palestra chiude alle 13:00. Buon allenamento!"),
                   {10, 10, 140, 20})
             ->wrap = true;
     },
     "cut:"},
    {"a pale painted text of a control not in use",
     [](Scene &s) {
         s.checks.inactive = {
             s.painted(QStringLiteral("Sincronizza"), {10, 10, 200, 24}, QColor("#b0b0b0"))};
     },
     nullptr},
    {"a pale painted text told as not in use",
     [](Scene &s) {
         s.painted(QStringLiteral("13"), {10, 10, 200, 24}, QColor("#b0b0b0"))->inactive = true;
     },
     nullptr},
    // A name for screen readers tells nothing of what is drawn.
    {"a name for screen readers on a widget that paints nothing",
     [](Scene &s) {
         auto *w = new QWidget(&s.window);
         w->setGeometry(10, 10, 200, 30);
         w->setAccessibleName(QStringLiteral("Sincronizza"));
         w->show();
         s.checks.texts = {QStringLiteral("Sincronizza")};
     },
     "missing:"},
    {"a key text hidden",
     [](Scene &s) {
         s.text(QStringLiteral("Salva"), {10, 10, 200, 24})->hide();
         s.checks.texts = {QStringLiteral("Salva")};
     },
     "missing:"},
};

class LayoutCheck : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { testsupport::useKit(); }
};

TEST_P(LayoutCheck, FindsEachFaultForItsReason) {
    Scene scene;
    GetParam().fill(scene);
    const QStringList faults = scene.faults();
    if (!GetParam().fault) {
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        return;
    }
    ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
    EXPECT_TRUE(faults[0].startsWith(QString::fromLatin1(GetParam().fault)))
        << faults[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutCheck, ::testing::ValuesIn(cases), [](const auto &param) {
    std::string name;
    for (const char *c = param.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// The three faults at once are three lines, one per reason.
TEST(LayoutCheckAll, ACutLabelAnOverlapAndAPaleTextAreThreeFaults) {
    testsupport::useKit();
    Scene s;
    s.text(QStringLiteral("Abbonamento annuale sala pesi"), {10, 10, 90, 24});
    s.text(QStringLiteral("Nome"), {10, 60, 120, 24});
    s.text(QStringLiteral("Cognome"), {100, 70, 120, 24});
    s.text(QStringLiteral("Scade il 14/02"), {10, 120, 200, 24})->setColor(QColor("#a0a0a0"));
    const QStringList faults = s.faults();
    ASSERT_EQ(faults.size(), 3) << faults.join('\n').toStdString();
    EXPECT_EQ(faults.filter(QRegularExpression("^cut:.*Abbonamento")).size(), 1);
    EXPECT_EQ(faults.filter(QRegularExpression("^overlap:.*Text.*Text")).size(), 1);
    EXPECT_EQ(faults.filter(QRegularExpression("^contrast:.*Scade il 14/02")).size(), 1);
}

// A picture taken in both themes shows each in its own file, whichever of
// them is in force; the one in force is back afterwards.
TEST(PicturesInBothThemes, EachFileShowsItsTheme) {
    for (const ThemeData &inForce : {lightSlate(), darkSlate()}) {
        SCOPED_TRACE(brightnessName(inForce.brightness).toStdString());
        testsupport::useKit(inForce, {lightSlate(), darkSlate()});
        Scene s;
        s.text(QStringLiteral("Mario Rossi"), {10, 10, 200, 24});
        const QString path = testsupport::saveScreenshot(
            &s.window, QStringLiteral("kit_two_themes"),
            testsupport::PictureChecks{{QStringLiteral("Mario Rossi")}});
        EXPECT_TRUE(path.endsWith(QStringLiteral("kit_two_themes_") +
                                  brightnessName(inForce.brightness) + QStringLiteral(".png")));
        for (const ThemeData &t : {lightSlate(), darkSlate()}) {
            const QImage shot(QFileInfo(path).dir().filePath(QStringLiteral("kit_two_themes_") +
                                                             brightnessName(t.brightness) +
                                                             QStringLiteral(".png")));
            ASSERT_FALSE(shot.isNull());
            EXPECT_EQ(QColor(shot.pixel(300, 120)), t.palette.background)
                << brightnessName(t.brightness).toStdString();
        }
        EXPECT_EQ(Theme::instance().data().brightness, inForce.brightness);
    }
    testsupport::useKit();
}

} // namespace
