#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace uikit {
class NavigationRow;
}

namespace velmaro {

// One entry of the main window's menu.
struct ShadNavigationBarDestination {
    QString label;
    // A bundled icon drawn at 20 before the label; empty: nothing in its place.
    QString icon;
    // Builds the page afresh each time the entry is selected.
    std::function<QWidget *()> page;
    // False keeps the entry out of the menu; it stays selectable by index.
    bool shownInBar = true;

    bool operator==(const ShadNavigationBarDestination &other) const {
        return label == other.label && icon == other.icon;
    }
};

// The menu's column of entries (those shown in the bar, in list order). The
// entry equal to the one at the selected index is highlighted and ignores
// taps; a tap on another calls onChanged with its position in the full list.
class ShadNavigationBar : public QWidget {
    Q_OBJECT
public:
    // Without a selected index the bar highlights by its own index (0 at start).
    ShadNavigationBar(QList<ShadNavigationBarDestination> destinations,
                      std::function<void(int)> onChanged,
                      std::optional<int> selectedIndex = std::nullopt, QWidget *parent = nullptr);

    void setSelectedIndex(std::optional<int> index);
    // The bar's own index: the last entry tapped.
    int index() const { return _index; }
    // The rows shown, in order.
    const QList<uikit::NavigationRow *> &rows() const { return _rows; }

private:
    void _highlight();

    QList<ShadNavigationBarDestination> _destinations;
    std::function<void(int)> _onChanged;
    std::optional<int> _selected;
    int _index = 0;
    QList<uikit::NavigationRow *> _rows;
    QList<int> _positions; // each row's position in the full list
};

} // namespace velmaro
