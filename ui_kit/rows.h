#pragma once

#include <QAbstractButton>
#include <QWidget>

class QHBoxLayout;

namespace uikit {

class Icon;
class Text;

// A menu entry: icon, gap, label, rounded; highlighted when selected (then
// it does not react to clicks), tinted on hover otherwise.
class NavigationRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit NavigationRow(const QString &label, const QString &iconName = {}, QWidget *parent = nullptr);

    void setSelected(bool on);
    bool isSelected() const { return _selected; }
    const QString &iconName() const { return _iconName; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    QString _iconName;
    bool _selected = false;
};

// A list row: leading widgets, a title with an optional subtitle line,
// trailing widgets; an optional bottom border; clickable with hover tint.
class ListRow : public QWidget {
    Q_OBJECT
public:
    explicit ListRow(QWidget *parent = nullptr);

    void addLeading(QWidget *w);
    void addTrailing(QWidget *w);
    void setTitle(const QString &title);
    // A muted second line, with a small icon before it when given.
    void setSubtitle(const QString &text, const QString &iconName = {});
    Text *titleLabel() const { return _title; }
    Text *subtitleLabel() const { return _subtitle; }
    void setBorder(bool on);
    void setClickable(bool on);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QHBoxLayout *_lead, *_trail;
    Text *_title, *_subtitle;
    Icon *_subIcon;
    QWidget *_subRow;
    bool _border = false;
    bool _clickable = false;
};

// The steps of a wizard: numbered circles with labels, joined by lines; done
// steps show a check, the current one is filled.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(const QStringList &steps = {}, QWidget *parent = nullptr);
    void setSteps(const QStringList &steps);
    void setCurrent(int index);
    int current() const { return _current; }
    QSize sizeHint() const override;

signals:
    // A click on a done step (wizards may let the user go back).
    void stepClicked(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QList<QRect> stepRects() const;
    QStringList _steps;
    int _current = 0;
};

} // namespace uikit
