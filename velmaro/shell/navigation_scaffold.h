#pragma once

#include "velmaro/frame/shad_navigation_bar.h"
#include "velmaro/shell/main_window_services.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velmaro {

class MenuColumn;

// The main window after the splash screen: the menu column (a sixth of the
// width), a thin separator and the selected page. Choosing another
// destination deletes the page on screen, which is how a page learns it is
// left, and builds the chosen one afresh. Closing the window takes the
// close-time backup first when it is asked for.
class NavigationScaffold : public QWidget {
    Q_OBJECT
public:
    explicit NavigationScaffold(QWidget *parent = nullptr);
    explicit NavigationScaffold(MainWindowServices services, QWidget *parent = nullptr);
    ~NavigationScaffold() override;

    // The seven destinations of the main window, in their fixed order.
    static QList<ShadNavigationBarDestination> destinations();

    MenuColumn *menu() const { return _menu; }
    QWidget *page() const { return _page; }
    int pageIndex() const { return _pageIndex; }
    bool isClosing() const { return _closeBackupRunning; }

protected:
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _rebuild();
    void _showPage(int index);
    QCoro::Task<void> _closeBackup();
    void _closeNow();

    MainWindowServices _services;
    MenuColumn *_menu;
    QVBoxLayout *_pageArea;
    QPointer<QWidget> _page;
    int _pageIndex = -1;
    QPointer<QWidget> _window;
    bool _closeBackupRunning = false;
    bool _closeAllowed = false;
};

} // namespace velmaro
