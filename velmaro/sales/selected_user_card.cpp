#include "velmaro/sales/selected_user_card.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/layout/card.h"
#include "ui_kit/layout/cross_fade.h"
#include "velmaro/frame/app_progress_indicator.h"
#include "velmaro/frame/user_circle_avatar.h"
#include "velmaro/frame/validation_badge.h"
#include "velmaro/shared/member_validation.h"
#include "velmaro/shared/new_sale_provider.h"
#include "velmaro/shared/open_user_sheet.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace velmaro {

namespace {

constexpr int kBarWidth = 4, kBarHeight = 50;

class Bar : public QWidget {
public:
    explicit Bar(QColor colour) : _colour(colour) { setFixedSize(kBarWidth, kBarHeight); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_colour);
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor _colour;
};

} // namespace

SelectedUserCard::SelectedUserCard(NewSaleProvider &provider, const Clock &clock, QWidget *parent)
    : QWidget(parent), _provider(provider), _clock(clock) {
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::PointingHandCursor);
    // Hidden, it keeps a card's height, so that the wizard's header does not
    // jump when the member is chosen or the sale is done.
    uikit::Card probe;
    probe.setPadding(10);
    auto *strut = new QWidget;
    strut->setFixedHeight(
        std::max(kBarHeight, UserCircleAvatar::side + UserCircleAvatar::markerOverhang));
    probe.body()->addWidget(strut);
    setMinimumHeight(probe.sizeHint().height());
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    connect(&_provider, &NewSaleProvider::changed, this, &SelectedUserCard::_rebuild);
    _rebuild();
}

void SelectedUserCard::_rebuild() {
    ++_generation;
    uikit::clearLayout(_row);
    _bar = nullptr;
    _name = nullptr;
    _member = _provider.sale() ? _provider.user() : std::nullopt;
    setVisible(_member.has_value());
    if (!_member) return;

    auto *card = new uikit::Card;
    card->setPadding(10);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    _bar = new uikit::CrossFade(300);
    _bar->setFixedSize(kBarWidth + 40, kBarHeight);
    _bar->setWidget(new AppProgressIndicator(40));
    _barColor = QColor();
    line->addWidget(_bar);
    line->addWidget(new UserCircleAvatar(*_member));
    _name = new uikit::Text(QStringLiteral("%1 %2").arg(_member->name.value_or(QString()),
                                                        _member->surname.value_or(QString())),
                            uikit::TextStyle::body);
    _name->setWeight(QFont::Bold);
    line->addWidget(_name);
    card->body()->addLayout(line);
    _row->addWidget(card);
    _validate(_generation, *_member);
}

QCoro::Task<void> SelectedUserCard::_validate(quint64 generation, User member) {
    QPointer<SelectedUserCard> self(this);
    const ValidationResult result =
        co_await MemberValidation::fetchAt(std::make_shared<const User>(member), _clock);
    if (!self || generation != _generation || !_bar) co_return;
    _barColor = ValidationBadge::colorFor(result.response);
    _bar->setFixedWidth(kBarWidth);
    _bar->setWidget(new Bar(_barColor));
    emit validated();
}

QString SelectedUserCard::nameText() const { return _name ? _name->text() : QString(); }

void SelectedUserCard::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !_member || !rect().contains(e->position().toPoint()))
        return;
    openUserSheet(this, std::make_shared<User>(*_member));
}

} // namespace velmaro
