#include "velmaro/courses/timeline_bar.h"

#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "velmaro/shared/calendar_names.h"

#include <QHBoxLayout>

namespace velmaro {

TimelineBar::TimelineBar(QWidget *parent) : QWidget(parent) {
    _previous =
        uikit::Button::iconOnly(QStringLiteral("chevron-left"), uikit::Button::Variant::ghost);
    _previous->setToolTip(QStringLiteral("Settimana precedente"));
    _next = uikit::Button::iconOnly(QStringLiteral("chevron-right"), uikit::Button::Variant::ghost);
    _next->setToolTip(QStringLiteral("Settimana successiva"));
    _label = new uikit::Text({}, uikit::TextStyle::large);
    _label->setWeight(QFont::DemiBold);
    _label->setLetterSpacing(0.5);
    _today = new uikit::Button(QStringLiteral("Oggi"), uikit::Button::Variant::outline);
    _today->setSize(uikit::Button::Size::small);
    _add = new uikit::Button(QStringLiteral("Aggiungi"), uikit::Button::Variant::primary);
    _add->setSize(uikit::Button::Size::small);
    _add->setIconName(QStringLiteral("plus"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(_previous);
    row->addWidget(_label);
    row->addWidget(_next);
    row->addStretch(1);
    row->addWidget(_today);
    row->addSpacing(2);
    row->addWidget(_add);

    connect(_previous, &QPushButton::clicked, this, &TimelineBar::previousWeek);
    connect(_next, &QPushButton::clicked, this, &TimelineBar::nextWeek);
    connect(_today, &QPushButton::clicked, this, &TimelineBar::todayRequested);
    connect(_add, &QPushButton::clicked, this, &TimelineBar::addRequested);
}

QString TimelineBar::monthLabel(QDate weekStart) {
    const QDate sunday = weekStart.addDays(6);
    if (sunday.month() == weekStart.month())
        return monthName(weekStart.month()) + QLatin1Char(' ') + QString::number(weekStart.year());
    return monthName(weekStart.month()) + QStringLiteral(" – ") + monthName(sunday.month()) +
           QLatin1Char(' ') + QString::number(sunday.year());
}

void TimelineBar::setDates(QDate weekStart, QDate selectedDate, QDate today) {
    _label->setText(monthLabel(weekStart));
    _today->setVisible(selectedDate != today);
}

} // namespace velmaro
