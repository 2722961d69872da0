#include "ui_kit/sheet.h"

#include "ui_kit/button.h"
#include "ui_kit/layout.h"
#include "ui_kit/theme.h"
#include "ui_kit/typography.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace uikit {

namespace {
constexpr int kPad = 24;
}

Sheet::Sheet(QWidget *context, Side side) : Overlay(context), _side(side) {
    const qreal r = radius();
    // Rounded at the two top corners, square at the bottom.
    panel()->setCorners(r, r, 0, 0);

    auto *panelLayout = new QVBoxLayout(panel());
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    _standard = new QWidget;
    auto *col = new QVBoxLayout(_standard);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    _header = new QWidget;
    auto *head = new QHBoxLayout(_header);
    head->setContentsMargins(kPad, 20, 16, 12);
    head->setSpacing(12);
    _title = new Text({}, TextStyle::h2);
    _description = new Text({}, TextStyle::small, Role::mutedForeground);
    _description->setWordWrap(true);
    auto *close = Button::iconOnly(QStringLiteral("x"), Button::Variant::ghost, Button::Size::iconSmall);
    close->setToolTip(QStringLiteral("Chiudi"));
    connect(close, &QPushButton::clicked, this, &Overlay::dismiss);
    head->addLayout(column({_title, _description}, 4), 1);
    head->addWidget(close, 0, Qt::AlignTop);
    _description->hide();
    col->addWidget(_header);
    _header->hide();

    auto *bodyBox = new QWidget;
    _body = new QVBoxLayout(bodyBox);
    _body->setContentsMargins(kPad, 8, kPad, kPad);
    _body->setSpacing(16);
    _scroll = scrollArea(bodyBox);
    col->addWidget(_scroll, 1);

    _footerBox = new QWidget;
    auto *footCol = new QVBoxLayout(_footerBox);
    footCol->setContentsMargins(0, 0, 0, 0);
    footCol->setSpacing(0);
    footCol->addWidget(new Separator);
    _footer = new QHBoxLayout;
    _footer->setContentsMargins(kPad, 14, kPad, 14);
    _footer->setSpacing(8);
    _footer->addStretch(1);
    footCol->addLayout(_footer);
    col->addWidget(_footerBox);
    _footerBox->hide();

    panelLayout->addWidget(_standard);
}

void Sheet::setExtent(int px) {
    _extentPx = px;
    _extentFraction = 0;
    layoutPanel();
}

void Sheet::setExtentFraction(qreal fraction) {
    _extentFraction = fraction;
    _extentPx = 0;
    layoutPanel();
}

void Sheet::setTitle(const QString &title, const QString &description) {
    _title->setText(title);
    _description->setText(description);
    _description->setVisible(!description.isEmpty());
    _header->setVisible(!title.isEmpty() || !description.isEmpty());
}

QHBoxLayout *Sheet::footer() {
    _footerBox->show();
    return _footer;
}

Button *Sheet::addAction(const QString &text, Button::Variant variant) {
    auto *b = new Button(text, variant);
    footer()->addWidget(b);
    return b;
}

void Sheet::setContent(QWidget *content) {
    auto *l = panel()->layout();
    _standard->hide();
    l->addWidget(content);
}

void Sheet::setScrollable(bool on) {
    _scroll->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int Sheet::extent() const {
    const bool horizontal = _side == Side::left || _side == Side::right;
    const int full = horizontal ? width() : height();
    int e = _extentPx > 0 ? _extentPx
            : _extentFraction > 0 ? int(std::round(full * _extentFraction))
            : horizontal ? 480 : int(std::round(full * 0.92));
    return std::min(e, full);
}

QRect Sheet::panelGeometry(qreal progress) const {
    const int e = extent();
    const int shown = int(std::round(e * progress));
    switch (_side) {
    case Side::left: return {shown - e, 0, e, height()};
    case Side::right: return {width() - shown, 0, e, height()};
    case Side::top: return {0, shown - e, width(), e};
    case Side::bottom: return {0, height() - shown, width(), e};
    }
    return {};
}

Dialog::Dialog(QWidget *context, const QString &title, const QString &description)
    : Overlay(context) {
    const qreal r = radius() + 2;
    panel()->setCorners(r, r, r, r);
    auto *col = new QVBoxLayout(panel());
    col->setContentsMargins(24, 22, 24, 22);
    col->setSpacing(0);

    _title = new Text(title, TextStyle::h3);
    _title->setWordWrap(true);
    _close = Button::iconOnly(QStringLiteral("x"), Button::Variant::ghost, Button::Size::iconSmall);
    _close->setToolTip(QStringLiteral("Chiudi"));
    _close->setFocusPolicy(Qt::ClickFocus);
    connect(_close, &QPushButton::clicked, this, &Overlay::dismiss);
    auto *head = row({Item(_title, 1), Item(_close, 0, Qt::AlignTop)}, 12);
    col->addLayout(head);

    _description = new Text(description, TextStyle::body, Role::mutedForeground);
    _description->setWordWrap(true);
    col->addSpacing(8);
    col->addWidget(_description);
    _description->setVisible(!description.isEmpty());

    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(12);
    col->addLayout(_body);

    _footerBox = new QWidget;
    _footer = new QHBoxLayout(_footerBox);
    _footer->setContentsMargins(0, 20, 0, 0);
    _footer->setSpacing(8);
    _footer->addStretch(1);
    col->addWidget(_footerBox);
    _footerBox->hide();
}

void Dialog::setTitle(const QString &title) { _title->setText(title); }

void Dialog::setDescription(const QString &text) {
    _description->setText(text);
    _description->setVisible(!text.isEmpty());
    layoutPanel();
}

QHBoxLayout *Dialog::footer() {
    _footerBox->show();
    return _footer;
}

Button *Dialog::addAction(const QString &text, Button::Variant variant) {
    auto *b = new Button(text, variant);
    footer()->addWidget(b);
    return b;
}

Button *Dialog::addResultAction(const QString &text, Button::Variant variant, const QVariant &result) {
    auto *b = addAction(text, variant);
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    return b;
}

void Dialog::setWidth(int px) {
    _width = px;
    layoutPanel();
}

void Dialog::setCloseButtonVisible(bool on) { _close->setVisible(on); }

void Dialog::setFooterGap(int px) {
    _footer->setContentsMargins(0, px, 0, 0);
    layoutPanel();
}

QRect Dialog::panelGeometry(qreal progress) const {
    const int w = std::min(_width, width() - 32);
    panel()->layout()->activate();
    const int h = std::min(panel()->layout()->hasHeightForWidth() ? panel()->layout()->heightForWidth(w)
                                                                  : panel()->sizeHint().height(),
                           height() - 32);
    const int lift = int(std::round((1 - progress) * 10));
    return {(width() - w) / 2, (height() - h) / 2 + lift, w, h};
}

QCoro::Task<bool> Dialog::confirm(QWidget *context, const QString &title, const QString &text,
                                  const QString &actionLabel, Button::Variant variant) {
    auto *d = new Dialog(context, title, text);
    d->addResultAction(actionLabel, variant, true);
    const QVariant result = co_await d->openAndWait();
    co_return result.toBool();
}

} // namespace uikit
