#include "ui_kit/overlays/sheet.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/layout/scroll_area.h"
#include "ui_kit/layout/separator.h"
#include "ui_kit/theme/theme.h"

#include <cmath>
#include <QScrollArea>
#include <QVBoxLayout>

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
    auto *close =
        Button::iconOnly(QStringLiteral("x"), Button::Variant::ghost, Button::Size::iconSmall);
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

int Sheet::_extent() const {
    const bool horizontal = _side == Side::left || _side == Side::right;
    const int full = horizontal ? width() : height();
    int e = _extentPx > 0         ? _extentPx
            : _extentFraction > 0 ? int(std::round(full * _extentFraction))
            : horizontal          ? 480
                                  : int(std::round(full * 0.92));
    return std::min(e, full);
}

QRect Sheet::panelGeometry(qreal progress) const {
    const int e = _extent();
    const int shown = int(std::round(e * progress));
    switch (_side) {
    case Side::left:
        return {shown - e, 0, e, height()};
    case Side::right:
        return {width() - shown, 0, e, height()};
    case Side::top:
        return {0, shown - e, width(), e};
    case Side::bottom:
        return {0, height() - shown, width(), e};
    }
    return {};
}

} // namespace uikit
