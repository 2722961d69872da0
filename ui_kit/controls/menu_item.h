#pragma once

#include <QAbstractButton>

namespace uikit {

// One entry of a menu in a popover: an icon and a label, tinted under the
// mouse. A destructive entry is drawn in the destructive colour.
class MenuItem : public QAbstractButton {
    Q_OBJECT
public:
    MenuItem(const QString &label, const QString &iconName, bool destructive = false,
             QWidget *parent = nullptr);

    const QString &iconName() const { return _icon; }
    bool isDestructive() const { return _destructive; }

    static constexpr int itemHeight = 35;
    static constexpr int iconSize = 15;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _icon;
    bool _destructive;
};

} // namespace uikit
