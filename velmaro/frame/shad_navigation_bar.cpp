#include "velmaro/frame/shad_navigation_bar.h"

#include "ui_kit/controls/navigation_row.h"

#include <QVBoxLayout>

namespace velmaro {

ShadNavigationBar::ShadNavigationBar(QList<ShadNavigationBarDestination> destinations,
                                     std::function<void(int)> onChanged,
                                     std::optional<int> selectedIndex, QWidget *parent)
    : QWidget(parent), _destinations(std::move(destinations)), _onChanged(std::move(onChanged)),
      _selected(selectedIndex) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    for (int i = 0; i < _destinations.size(); ++i) {
        const ShadNavigationBarDestination &d = _destinations[i];
        if (!d.shownInBar) continue;
        auto *row = new uikit::NavigationRow(d.label, d.icon);
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            _index = i;
            _highlight();
            if (_onChanged) _onChanged(i);
        });
        layout->addWidget(row);
        _rows << row;
        _positions << i;
    }
    _highlight();
}

void ShadNavigationBar::setSelectedIndex(std::optional<int> index) {
    _selected = index;
    _highlight();
}

void ShadNavigationBar::_highlight() {
    const int selected = _selected.value_or(_index);
    const bool valid = selected >= 0 && selected < _destinations.size();
    for (int r = 0; r < _rows.size(); ++r)
        _rows[r]->setSelected(valid && _destinations[_positions[r]] == _destinations[selected]);
}

} // namespace velmaro
