#include "velmaro/shared/shift_menu.h"

#include "ui_kit/controls/menu_item.h"

#include <QVBoxLayout>

namespace velmaro {

ShiftMenu::ShiftMenu(QWidget *anchor) : uikit::Popover(anchor) {
    setPadding(4);
    body()->setSpacing(0);
    setPlacement(Placement::below, Align::start);
    setGap(4);
}

QAbstractButton *ShiftMenu::addEntry(const QString &label, const QString &icon, bool destructive) {
    auto *entry = new uikit::MenuItem(label, icon, destructive);
    entry->setMinimumWidth(width - 8);
    body()->addWidget(entry);
    _entries << entry;
    return entry;
}

QStringList ShiftMenu::labels() const {
    QStringList out;
    for (const auto *e : _entries)
        out << e->text();
    return out;
}

} // namespace velmaro
