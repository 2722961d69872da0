#include "velmaro/shell/navigation_scaffold.h"

#include "ui_kit/layout/separator.h"
#include "velmaro/campaigns/communications_screen.h"
#include "velmaro/courses/courses_screen.h"
#include "velmaro/dashboard/dashboard_screen.h"
#include "velmaro/entries/entries_screen.h"
#include "velmaro/frame/navigation_provider.h"
#include "velmaro/frame/navigator_key.h"
#include "velmaro/frame/sync_button_provider.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/frame/update_button.h"
#include "velmaro/members/users_screen.h"
#include "velmaro/sales/sale_sheet.h"
#include "velmaro/sales/sales_screen.h"
#include "velmaro/settings/settings_screen.h"
#include "velmaro/shared/new_sale_provider.h"
#include "velmaro/shell/menu_column.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/preferences/backup_preferences_manager.h"
#include "velmaro_core/repositories/backup_repository.h"
#include "velmaro_core/util/errors.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QtDebug>
#include <QTimer>

namespace velmaro {

MainWindowServices MainWindowServices::program() {
    MainWindowServices s;
    s.navigation = &navigationProvider();
    s.newSale = &newSaleProvider();
    s.syncButton = &syncButtonProvider();
    s.processes = &ProcessRunner::system();
    s.openSaleSheet = [](int step) { SaleSheet::present(navigatorKey().window(), step); };
    s.updateButton = [] { return new UpdateButton; };
    s.backupOnClose = [] {
        return BackupPreferencesManager::instance().backupAtClose().typed<bool>();
    };
    s.backup = []() -> QCoro::Task<void> { co_await BackupRepository::backup(); };
    return s;
}

QList<ShadNavigationBarDestination> NavigationScaffold::destinations() {
    QList<ShadNavigationBarDestination> list{
        {QStringLiteral("Dashboard"), QStringLiteral("layout-dashboard"),
         [] { return new DashboardScreen; }, true},
        {QStringLiteral("Accessi"), QStringLiteral("door-open"), [] { return new EntriesScreen; },
         true},
        {QStringLiteral("Utenti"), QStringLiteral("users"), [] { return new UsersScreen; }, true},
        {QStringLiteral("Corsi"), QStringLiteral("dumbbell"), [] { return new CoursesScreen; },
         true},
        {QStringLiteral("Vendite"), QStringLiteral("receipt"), [] { return new SalesScreen; },
         true},
        {QStringLiteral("Comunicazioni"), QStringLiteral("send"),
         [] { return new CommunicationsScreen; }, true},
        {QStringLiteral("Impostazioni"), QStringLiteral("settings"),
         [] { return new SettingsScreen; }},
    };
    // Reached from the account menu only.
    list[NavigationProvider::settings].shownInBar = false;
    return list;
}

NavigationScaffold::NavigationScaffold(QWidget *parent)
    : NavigationScaffold(MainWindowServices::program(), parent) {}

NavigationScaffold::NavigationScaffold(MainWindowServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _menu = new MenuColumn(_services);
    row->addWidget(_menu, 1);
    row->addWidget(new uikit::Separator(Qt::Vertical));
    auto *area = new QWidget;
    _pageArea = new QVBoxLayout(area);
    _pageArea->setContentsMargins(0, 0, 0, 0);
    row->addWidget(area, 5);

    connect(_services.navigation, &NavigationProvider::changed, this,
            &NavigationScaffold::_rebuild);
    connect(_services.newSale, &NewSaleProvider::changed, this, &NavigationScaffold::_rebuild);
    if (_services.syncButton)
        connect(_services.syncButton, &SyncButtonProvider::changed, this,
                &NavigationScaffold::_rebuild);
    _showPage(_services.navigation->selectedIndex());
}

NavigationScaffold::~NavigationScaffold() {
    if (_window) _window->removeEventFilter(this);
}

void NavigationScaffold::_rebuild() {
    _menu->rebuild();
    // The page on screen stays the same object unless another one is chosen.
    if (_services.navigation->selectedIndex() != _pageIndex)
        _showPage(_services.navigation->selectedIndex());
}

void NavigationScaffold::_showPage(int index) {
    if (_page) {
        // Deleted later: the change may come from inside the page itself.
        _pageArea->removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    _pageIndex = index;
    const auto &list = _services.navigation->destinations();
    if (index < 0 || index >= list.size() || !list[index].page) return;
    _page = list[index].page();
    _pageArea->addWidget(_page);
}

void NavigationScaffold::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Told when the window is closing, for as long as this screen lives.
    if (window() != _window) {
        if (_window) _window->removeEventFilter(this);
        _window = window();
        _window->installEventFilter(this);
    }
}

bool NavigationScaffold::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _window && event->type() == QEvent::Close && !_closeAllowed) {
        if (_closeBackupRunning) {
            event->ignore();
            return true;
        }
        if (_services.backupOnClose && _services.backupOnClose()) {
            event->ignore();
            _closeBackup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> NavigationScaffold::_closeBackup() {
    QPointer<NavigationScaffold> self(this);
    _closeBackupRunning = true;
    const ToastHandle toast = UiUtils::showLoadingToast(QStringLiteral("Backup in corso"), false);
    // The window closes after the answer, or after the limit without it.
    QTimer::singleShot(_services.closeBackupLimit, this, [this] {
        if (_closeAllowed) return;
        qWarning().noquote() << "close backup: no answer within"
                             << _services.closeBackupLimit.count() << "ms, closing without it";
        _closeNow();
    });
    try {
        co_await _services.backup();
    } catch (const std::exception &e) {
        qWarning().noquote() << "close backup failed:" << errorText(e);
    }
    if (!self) co_return;
    toast.hide();
    if (!_closeAllowed) _closeNow();
}

void NavigationScaffold::_closeNow() {
    _closeAllowed = true;
    UiUtils::hideToast();
    if (_window) _window->close();
}

} // namespace velmaro
