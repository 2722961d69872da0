#pragma once

#include "velmaro_core/models/gym.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace uikit {
class Popover;
class Text;
} // namespace uikit

namespace velmaro {

// The gym's initial and name at the foot of the menu column. A tap opens a
// small menu beside it: "Impostazioni", "Segnala un bug" (the support page in
// the browser) and "La mia palestra" (the gym dialog). The menu closes when
// an item is chosen or the trigger is tapped again.
class AccountMenuButton : public QWidget {
    Q_OBJECT
public:
    // The signed-in gym's profile, followed as it is read again.
    explicit AccountMenuButton(std::function<void()> onSettings, QWidget *parent = nullptr);
    AccountMenuButton(std::optional<Gym> gym, std::function<void()> onSettings,
                      QWidget *parent = nullptr);

    void setGym(std::optional<Gym> gym);
    // The gym name's first character, or "U" without a profile or name.
    QString initial() const;
    // The gym's name, or "-" without a profile.
    QString name() const;

    bool isOpen() const;
    void toggle();
    uikit::Popover *menu() const { return _menu; }
    // The menu's entry with that label (tests).
    QAbstractButton *item(const QString &label) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void _choose(const std::function<void()> &action);
    void _openSupportPage();
    void _openGymDialog();

    std::optional<Gym> _gym;
    std::function<void()> _onSettings;
    QWidget *_square;
    uikit::Text *_name;
    uikit::Popover *_menu;
};

} // namespace velmaro
