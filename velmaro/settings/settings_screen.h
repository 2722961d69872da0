#pragma once

#include "velmaro/frame/shad_navigation_bar.h"
#include "velmaro/settings/settings_services.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace uikit {
class Text;
}

namespace velmaro {

// "Impostazioni": the bar of the seven sections on the left and the chosen
// section on the right. Each section stores its settings as they change;
// there is nothing to save. The page opens on "Aspetto" every time, and a
// section's own state lasts while it is shown.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    enum Section { theme, backend, accessControl, sync, comunications, sorvik, backup };

    explicit SettingsScreen(QWidget *parent = nullptr);
    explicit SettingsScreen(SettingsServices services, QWidget *parent = nullptr);

    int selectedIndex() const { return _selected; }
    void select(int index);
    QWidget *section() const { return _section; }
    ShadNavigationBar *bar() const { return _bar; }
    const QList<ShadNavigationBarDestination> &destinations() const { return _destinations; }
    uikit::Text *versionLabel() const { return _version; }

private:
    QList<ShadNavigationBarDestination> _buildDestinations();

    SettingsServices _services;
    QList<ShadNavigationBarDestination> _destinations;
    int _selected = 0;
    ShadNavigationBar *_bar;
    QVBoxLayout *_area;
    QPointer<QWidget> _section;
    uikit::Text *_version;
};

} // namespace velmaro
