#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velmaro {

// The program's root window: the navigator key's window (toasts, dialogs,
// sheets), the Italian locale with Qt's own Italian texts, the light and dark
// themes. It shows one screen at a time: the splash screen, then the main
// window in its place.
class App : public QWidget {
    Q_OBJECT
public:
    explicit App(QWidget *parent = nullptr);

    // Shows the screen in place of the one shown, which is deleted later.
    void setHome(QWidget *home);
    QWidget *home() const { return _home; }

private:
    QVBoxLayout *_layout;
    QPointer<QWidget> _home;
};

} // namespace velmaro
