#pragma once

#include <QAbstractButton>

namespace uikit {

// A menu entry: icon, gap, label, rounded; highlighted when selected (then
// it does not react to clicks), tinted on hover otherwise.
class NavigationRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit NavigationRow(const QString &label, const QString &iconName = {},
                           QWidget *parent = nullptr);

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

} // namespace uikit
