#include "velmaro/courses/booking_card.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/icon.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/box_layouts.h"
#include "ui_kit/theme/colors.h"
#include "ui_kit/theme/theme.h"
#include "velmaro/courses/tint_box.h"
#include "velmaro/frame/user_circle_avatar.h"
#include "velmaro/shared/calendar_names.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace velmaro {

namespace {
// A member the list does not hold: a plain circle with a user icon, in the
// room an avatar takes.
QWidget *unknownAvatar() {
    auto *room = new QWidget;
    const int side = UserCircleAvatar::side;
    room->setFixedSize(side + UserCircleAvatar::markerOverhang,
                       side + UserCircleAvatar::markerOverhang);
    auto *circle = new TintBox(uikit::Role::mutedForeground, 0.12, 0, side, room);
    circle->setGeometry(0, 0, side, side);
    auto *l = new QVBoxLayout(circle);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new uikit::Icon(QStringLiteral("user"), 22, uikit::Role::mutedForeground), 0,
                 Qt::AlignCenter);
    return room;
}
} // namespace

BookingCard::BookingCard(const Booking &booking, std::shared_ptr<User> member,
                         std::optional<Shift> shift, QWidget *parent)
    : QWidget(parent), _booking(booking) {
    QWidget *avatar =
        member ? static_cast<QWidget *>(new UserCircleAvatar(*member)) : unknownAvatar();

    _name = new uikit::Text(member ? memberName(*member)
                                   : QStringLiteral("Utente #") + QString::number(booking.userId),
                            uikit::TextStyle::body);
    _name->setWeight(QFont::DemiBold);
    _name->setElided(true);

    QString shiftLine;
    if (shift) {
        shiftLine = shortWeekdayName(shiftWeekday(shift->dayOfWeek)) + QLatin1Char(' ') +
                    shift->start.format24Hour();
        if (shift->name && !shift->name->isEmpty())
            shiftLine += QStringLiteral(" – ") + *shift->name;
    } else {
        shiftLine = QStringLiteral("Turno #") + QString::number(booking.shiftId);
    }
    _shift = new uikit::Text(shiftLine, uikit::TextStyle::small, uikit::Role::mutedForeground);
    // Stored as an instant; the desk reads it in its own time.
    _date = new uikit::Text(
        booking.shiftDateTime.toLocal().date().toString(QStringLiteral("dd/MM/yyyy")),
        uikit::TextStyle::small, uikit::Role::mutedForeground);
    auto *details =
        uikit::row({new uikit::Icon(QStringLiteral("clock"), 13, uikit::Role::mutedForeground),
                    _shift, uikit::Item::space(10),
                    new uikit::Icon(QStringLiteral("calendar"), 13, uikit::Role::mutedForeground),
                    _date, uikit::Item::fill()},
                   5);

    const bool confirmed = booking.status == BookingStatus::confirmed;
    auto *chip = new TintBox(uikit::Role::primary, 0.1, 0.4, 20);
    chip->setColor(statusColor());
    _status = new uikit::Text(confirmed ? QStringLiteral("Confermata") : QStringLiteral("Usata"),
                              uikit::TextStyle::caption);
    _status->setPixelSize(12);
    _status->setWeight(QFont::Medium);
    _status->setColor(statusTextColor());
    auto *chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 3, 10, 3);
    chipRow->addWidget(_status);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(_name);
    texts->addLayout(details);
    row->addLayout(texts, 1);
    row->addWidget(chip, 0, Qt::AlignVCenter);
    if (confirmed) {
        _markUsed =
            new uikit::Button(QStringLiteral("Segna usata"), uikit::Button::Variant::outline);
        _markUsed->setSize(uikit::Button::Size::small);
        connect(_markUsed, &QPushButton::clicked, this, &BookingCard::markUsedRequested);
        row->addWidget(_markUsed, 0, Qt::AlignVCenter);
    }
    _delete = new uikit::Button(QStringLiteral("Elimina"), uikit::Button::Variant::destructive);
    _delete->setSize(uikit::Button::Size::small);
    connect(_delete, &QPushButton::clicked, this, &BookingCard::deleteRequested);
    row->addWidget(_delete, 0, Qt::AlignVCenter);
    connect(&uikit::Theme::instance(), &uikit::Theme::changed, this, [this] {
        _status->setColor(statusTextColor());
        update();
    });
}

QString BookingCard::memberName(const User &member) {
    return (member.name.value_or(QString()) + QLatin1Char(' ') + member.surname.value_or(QString()))
        .trimmed();
}

QString BookingCard::nameText() const { return _name->text(); }
QString BookingCard::shiftText() const { return _shift->text(); }
QString BookingCard::dateText() const { return _date->text(); }
QString BookingCard::statusText() const { return _status->text(); }

QColor BookingCard::statusColor() const {
    return QColor::fromRgba(_booking.status == BookingStatus::confirmed ? confirmedArgb : usedArgb);
}

QColor BookingCard::statusTextColor() const {
    const bool confirmed = _booking.status == BookingStatus::confirmed;
    if (!uikit::Theme::instance().isDark())
        return QColor::fromRgba(confirmed ? confirmedLightTextArgb : usedLightTextArgb);
    return QColor::fromRgba(confirmed ? confirmedArgb : usedDarkTextArgb);
}

void BookingCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const uikit::Palette &pal = uikit::themeColors();
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.card);
    const qreal r = uikit::radius();
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

} // namespace velmaro
