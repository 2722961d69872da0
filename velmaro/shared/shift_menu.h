#pragma once

#include "ui_kit/overlays/popover.h"

class QAbstractButton;

namespace velmaro {

// The small menu of a shift card or a day's add button, opened by a right
// click: one entry per action, each with an icon; destructive ones in red.
// Entries do not close the menu: their actions do, once they have succeeded.
class ShiftMenu : public uikit::Popover {
    Q_OBJECT
public:
    explicit ShiftMenu(QWidget *anchor);

    QAbstractButton *addEntry(const QString &label, const QString &icon, bool destructive = false);
    QList<QAbstractButton *> entries() const { return _entries; }
    QStringList labels() const;

    static constexpr int width = 180;

private:
    QList<QAbstractButton *> _entries;
};

} // namespace velmaro
