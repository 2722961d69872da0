#pragma once

#include <QWidget>

class QVBoxLayout;

namespace uikit {
class Button;
}

namespace velmaro {

// One weekday of a weekly board of turns (a course's shifts, the backup
// times): its cards, then the add button. Today's column carries a light
// tint; a column that would take the card held over it is highlighted.
class ShiftDayColumn : public QWidget {
    Q_OBJECT
public:
    ShiftDayColumn(int dayOfWeek, bool isToday, QWidget *parent = nullptr);

    int dayOfWeek() const { return _day; }
    bool isToday() const { return _today; }
    void addCard(QWidget *card);
    const QList<QWidget *> &cards() const { return _cards; }
    uikit::Button *addButton() const { return _add; }

    void setDropHighlight(bool on);
    bool isDropHighlighted() const { return _highlight; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int _day;
    bool _today;
    bool _highlight = false;
    QVBoxLayout *_col;
    QList<QWidget *> _cards;
    uikit::Button *_add;
};

} // namespace velmaro
