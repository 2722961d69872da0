#pragma once

#include "velmaro/frame/shad_navigation_bar.h"

#include <QList>
#include <QObject>

namespace velmaro {

// The main window's destinations and the one selected. Pages switch the main
// window with changeIndex (the dashboard's shortcuts, the account menu).
class NavigationProvider : public QObject {
    Q_OBJECT
public:
    // Positions in the full list of destinations.
    enum Index { dashboard, entries, users, courses, sales, communications, settings };

    explicit NavigationProvider(QList<ShadNavigationBarDestination> destinations = {},
                                QObject *parent = nullptr);

    const QList<ShadNavigationBarDestination> &destinations() const { return _destinations; }
    // The start-up hands over the destinations once, before the main window.
    void setDestinations(QList<ShadNavigationBarDestination> destinations);

    int selectedIndex() const { return _selectedIndex; }
    // Selects a destination and notifies. An index outside the list is refused
    // (kept as it was, nothing notified).
    void changeIndex(int index);

signals:
    void changed();

private:
    QList<ShadNavigationBarDestination> _destinations;
    int _selectedIndex = 0;
};

// The program-wide holder, created at first use.
NavigationProvider &navigationProvider();

} // namespace velmaro
