#pragma once

#include <QStringList>
#include <QWidget>

namespace velmaro {

// The steps of the new-sale wizard side by side: a round badge with the
// step's icon and its label beside it, lines between them. Steps behind the
// current one show a green check, the current one the program's primary
// colour, the later ones are muted.
class ShadStepper : public QWidget {
    Q_OBJECT
public:
    struct Step {
        QString label;
        QString icon;
    };

    ShadStepper(QList<Step> steps, int current, QWidget *parent = nullptr);

    void setCurrent(int index);
    int current() const { return _current; }
    const QList<Step> &steps() const { return _steps; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int badgeSize = 45, iconSize = 20, lineGap = 15, labelGap = 10;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont _labelFont(bool current) const;

    QList<Step> _steps;
    int _current;
};

} // namespace velmaro
