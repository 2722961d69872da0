#include "velmaro/campaigns/header.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/painted_texts.h"
#include "ui_kit/theme/bundled_icons.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "ui_kit/theme/typography.h"
#include "velmaro/frame/app_colors.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace velmaro {

namespace {

// The banner keeps the program's blue in both themes: the dark theme's
// primary is nearly white and would swallow the white texts.
QColor bannerColor() { return AppColors::primary(); }

// A white button with its icon and text in the banner's colour.
class BannerButton : public QPushButton {
public:
    explicit BannerButton(const QString &text) : QPushButton(text) {
        setCursor(Qt::PointingHandCursor);
        setFont(uikit::font(uikit::TextStyle::body, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(text()) + kIcon + 8 + 2 * 18, 40};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = isDown()       ? QColor(0xe2e8f0)
                            : underMouse() ? QColor(0xf1f5f9)
                                           : Qt::white;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), uikit::radius(), uikit::radius());
        const int w = kIcon + 8 + fontMetrics().horizontalAdvance(text());
        int x = (width() - w) / 2;
        p.drawPixmap(
            x, (height() - kIcon) / 2,
            uikit::iconPixmap(QStringLiteral("plus"), bannerColor(), kIcon, devicePixelRatioF()));
        x += kIcon + 8;
        p.setPen(bannerColor());
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (hasFocus() && focusPolicy() != Qt::NoFocus) {
            p.setPen(QPen(uikit::withAlpha(Qt::white, 0.8), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), uikit::radius(),
                              uikit::radius());
        }
    }
    void enterEvent(QEnterEvent *e) override {
        QPushButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent *e) override {
        QPushButton::leaveEvent(e);
        update();
    }

private:
    static constexpr int kIcon = 16;
};

uikit::Text *whiteText(const QString &text, uikit::TextStyle style, qreal opacity = 1) {
    auto *t = new uikit::Text(text, style);
    t->setColor(uikit::withAlpha(Qt::white, opacity));
    return t;
}

// "MARKETING": white capitals on a faint white pill.
class Chip : public QWidget, public uikit::PaintsTexts {
public:
    explicit Chip(const QString &text) : _text(text) {
        QFont f = uikit::font(uikit::TextStyle::caption, QFont::Bold);
        f.setPixelSize(11);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        setFont(f);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(_text) + 2 * 10, fontMetrics().height() + 8};
    }
    QList<uikit::PaintedText> paintedTexts() const override {
        return {{_text, uikit::lineIn(rect(), font()), font(), Qt::white, Qt::AlignCenter}};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(uikit::withAlpha(Qt::white, 0.35), 1));
        p.setBrush(uikit::withAlpha(Qt::white, 0.16));
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        for (const uikit::PaintedText &t : paintedTexts())
            uikit::drawPainted(p, t);
    }

private:
    QString _text;
};

} // namespace

Header::Header(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    auto *chip = new Chip(QStringLiteral("MARKETING"));
    texts->addWidget(chip, 0, Qt::AlignLeft);
    texts->addSpacing(12);
    auto *title = whiteText(QStringLiteral("Comunicazioni & Campagne"), uikit::TextStyle::h1);
    title->setPixelSize(28);
    title->setWeight(QFont::Bold);
    texts->addWidget(title, 0, Qt::AlignLeft);
    texts->addSpacing(6);
    auto *lead = whiteText(QStringLiteral("Crea e monitora le campagne di comunicazione verso i "
                                          "tuoi utenti via WhatsApp, email o notifiche in app."),
                           uikit::TextStyle::body, 0.85);
    lead->setWordWrap(true);
    lead->setMaximumWidth(520);
    // At most 520 wide, from the left, as tall as its lines.
    auto *leadRow = new QHBoxLayout;
    leadRow->addWidget(lead, 1);
    leadRow->addStretch(0);
    texts->addLayout(leadRow);

    _newCampaign = new BannerButton(QStringLiteral("Nuova Campagna"));

    _row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _row->setContentsMargins(padding, 24, padding, 24);
    _row->setSpacing(20);
    _row->addLayout(texts, 1);
    _row->addWidget(_newCampaign, 0, Qt::AlignVCenter);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, qOverload<>(&QWidget::update));
}

bool Header::isButtonBeside() const { return _row->direction() == QBoxLayout::LeftToRight; }

void Header::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _place();
}

void Header::_place() {
    const bool beside = width() - 2 * padding >= besideFrom;
    if (beside == isButtonBeside()) return;
    _row->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _row->setAlignment(_newCampaign, beside ? Qt::AlignVCenter : Qt::AlignLeft);
}

void Header::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = bannerColor();
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, base);
    fill.setColorAt(1, uikit::mix(base, QColor(0x3b82f6), 0.55));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    p.setPen(Qt::NoPen);
    p.fillPath(shape, fill);
    p.setClipPath(shape);
    // A quiet ring of light in the corner, behind the texts.
    p.setBrush(uikit::withAlpha(Qt::white, 0.06));
    p.drawEllipse(QPointF(width() - 60, -20), 170, 170);
    p.drawEllipse(QPointF(width() - 220, height() + 70), 120, 120);
}

} // namespace velmaro
