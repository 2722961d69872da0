#pragma once

#include <QDate>
#include <QWidget>

namespace uikit {
class Button;
class Text;
} // namespace uikit

namespace velmaro {

// The week strip's bar: the previous and next week around the month label,
// "Oggi" while another day than today is selected, and "Aggiungi".
class TimelineBar : public QWidget {
    Q_OBJECT
public:
    explicit TimelineBar(QWidget *parent = nullptr);

    void setDates(QDate weekStart, QDate selectedDate, QDate today);

    // "Marzo 2025" for a week within one month, else "Marzo – Aprile 2025"
    // (the Sunday's year).
    static QString monthLabel(QDate weekStart);

    uikit::Text *label() const { return _label; }
    uikit::Button *previousButton() const { return _previous; }
    uikit::Button *nextButton() const { return _next; }
    uikit::Button *todayButton() const { return _today; }
    uikit::Button *addButton() const { return _add; }

signals:
    void previousWeek();
    void nextWeek();
    void todayRequested();
    void addRequested();

private:
    uikit::Button *_previous, *_next, *_today, *_add;
    uikit::Text *_label;
};

} // namespace velmaro
