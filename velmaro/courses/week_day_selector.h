#pragma once

#include "ui_kit/layout/painted_texts.h"

#include <QDate>
#include <QMap>
#include <QWidget>

class QVariantAnimation;

namespace velmaro {

// The seven days of the shown week, Monday first: each cell with its weekday,
// its day of the month and how many confirmed bookings it has. The selected
// day and today stand out; a tap selects a day.
class WeekDaySelector : public QWidget, public uikit::PaintsTexts {
    Q_OBJECT
public:
    explicit WeekDaySelector(QWidget *parent = nullptr);

    // Confirmed bookings by day, over all loaded bookings.
    void setWeek(QDate weekStart, QDate selected, QDate today, QMap<QDate, int> confirmed);

    QDate weekStart() const { return _weekStart; }
    QDate selected() const { return _selected; }
    QDate dayAt(int cell) const { return _weekStart.addDays(cell); }
    // The label of a cell as painted ("LUN") and its count (0 without a box).
    QString cellLabel(int cell) const;
    int cellCount(int cell) const;
    QRect cellRect(int cell) const;
    QList<uikit::PaintedText> paintedTexts() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {7 * 40, sizeHint().height()}; }

signals:
    void daySelected(QDate day);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    // Paints the cells when given a painter; the texts either way.
    QList<uikit::PaintedText> _draw(QPainter *p) const;

    QDate _weekStart, _selected, _previous, _today;
    QMap<QDate, int> _confirmed;
    QVariantAnimation *_anim;
    qreal _progress = 1; // of the change from the previous selection
};

} // namespace velmaro
