#pragma once

#include <QWidget>

namespace velmaro {

// What a destination of the main window shows until its page is built: the
// page's name as an empty state, marked "In arrivo".
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString &name, const QString &icon, QWidget *parent = nullptr);
};

} // namespace velmaro
