#include "velmaro/frame/navigation_provider.h"

#include <QtDebug>

namespace velmaro {

NavigationProvider::NavigationProvider(QList<ShadNavigationBarDestination> destinations,
                                       QObject *parent)
    : QObject(parent), _destinations(std::move(destinations)) {}

void NavigationProvider::setDestinations(QList<ShadNavigationBarDestination> destinations) {
    _destinations = std::move(destinations);
    if (_selectedIndex >= _destinations.size()) _selectedIndex = 0;
    emit changed();
}

void NavigationProvider::changeIndex(int index) {
    if (index < 0 || index >= _destinations.size()) {
        qWarning() << "navigation: no destination at" << index;
        return;
    }
    _selectedIndex = index;
    emit changed();
}

NavigationProvider &navigationProvider() {
    static auto *provider = new NavigationProvider(); // lives for the whole run
    return *provider;
}

} // namespace velmaro
