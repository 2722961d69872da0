#pragma once

#include "ui_kit/layout/card.h"

namespace uikit {
class Icon;
class Text;
} // namespace uikit

namespace velmaro {

// A card of the settings holding one row: an icon, a title with an optional
// muted line under it and, at the right, the row's control (a switch, a
// button, a slider). A tappable tile reports a tap anywhere outside its
// control, so the whole row works as its switch.
class SettingsTile : public uikit::Card {
    Q_OBJECT
public:
    SettingsTile(const QString &icon, const QString &title, const QString &subtitle,
                 QWidget *control, QWidget *parent = nullptr);

    void setTappable(bool on);
    uikit::Text *titleText() const { return _title; }
    QWidget *control() const { return _control; }

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    uikit::Text *_title;
    QWidget *_control;
    bool _tappable = false;
};

} // namespace velmaro
