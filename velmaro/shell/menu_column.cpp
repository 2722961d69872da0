#include "velmaro/shell/menu_column.h"

#include "ui_kit/controls/badge.h"
#include "ui_kit/controls/button.h"
#include "ui_kit/controls/text.h"
#include "ui_kit/layout/laid_over.h"
#include "ui_kit/layout/separator.h"
#include "velmaro/frame/account_menu_button.h"
#include "velmaro/frame/navigation_provider.h"
#include "velmaro/frame/shad_navigation_bar.h"
#include "velmaro/frame/sync_button.h"
#include "velmaro/frame/sync_button_provider.h"
#include "velmaro/frame/ui_utils.h"
#include "velmaro/shared/new_sale_provider.h"
#include "velmaro_core/platform/process_runner.h"
#include "velmaro_core/platform/program_folder.h"

#include <QEvent>
#include <QFileInfo>
#include <QVBoxLayout>

namespace velmaro {

namespace {
constexpr int kButtonHeight = 45, kBadgeOverlap = 6;

uikit::Button *columnButton(const QString &text, const QString &icon) {
    auto *b = new uikit::Button(text, uikit::Button::Variant::primary);
    b->setIconName(icon);
    b->setFullWidth(true);
    b->setFixedHeight(kButtonHeight);
    return b;
}
} // namespace

QString MenuColumn::sorvikPath() { return programPath(QStringLiteral("sorvik/sorvik.exe")); }

MenuColumn::MenuColumn(MainWindowServices &services, QWidget *parent)
    : QWidget(parent), _services(services) {
    NavigationProvider &navigation = *_services.navigation;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 16, 12, 12);
    column->setSpacing(0);

    column->addWidget(new uikit::Text(QStringLiteral("Menu"), uikit::TextStyle::label,
                                      uikit::Role::mutedForeground));
    column->addSpacing(10);
    _bar = new ShadNavigationBar(
        navigation.destinations(), [&navigation](int index) { navigation.changeIndex(index); },
        navigation.selectedIndex());
    column->addWidget(_bar);
    column->addSpacing(12);
    column->addWidget(new uikit::Separator);
    column->addSpacing(12);

    _sorvik = columnButton(QStringLiteral("Sorvik"), QStringLiteral("monitor"));
    connect(_sorvik, &QPushButton::clicked, this, &MenuColumn::_startSorvik);
    column->addWidget(_sorvik);
    column->addSpacing(10);

    _newSale = columnButton(QStringLiteral("Nuova vendita"), QStringLiteral("shopping-cart"));
    connect(_newSale, &QPushButton::clicked, this, [this] {
        // The cart when a draft exists, else the choice of the member.
        const int step = _services.newSale->sale() ? 1 : 0;
        if (_services.openSaleSheet) _services.openSaleSheet(step);
    });
    column->addWidget(_newSale);
    _draft = new uikit::Badge(QStringLiteral("Bozza"), uikit::Badge::Variant::warning, this);
    _draft->setPixelSize(10);
    // Astride the button's corner.
    uikit::setLaidOver(_draft);
    _newSale->installEventFilter(this);
    column->addSpacing(10);

    // One button for the whole run: its steps follow the settings, its state
    // outlives the rebuilds. Green for 3 seconds after a sync; a test of the
    // real window keeps it green for as long as it needs to look (in
    // milliseconds), rather than racing the 3 seconds.
    std::chrono::milliseconds syncResultTime = std::chrono::seconds(3);
    if (const int hold = qEnvironmentVariableIntValue("VELMARO_TEST_SYNC_RESULT_MS"); hold > 0)
        syncResultTime = std::chrono::milliseconds(hold);
    _sync = new SyncButton(QStringLiteral("Sincronizza"), {}, QStringLiteral("Sync completata"),
                           syncResultTime, false);
    column->addWidget(_sync);
    column->addSpacing(12);
    column->addWidget(new uikit::Separator);
    column->addStretch(1);

    _updateSlot = new QVBoxLayout;
    _updateSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_updateSlot);
    column->addSpacing(10);
    _account = new AccountMenuButton(
        [&navigation] { navigation.changeIndex(NavigationProvider::settings); });
    column->addWidget(_account);

    rebuild();
}

void MenuColumn::rebuild() {
    _bar->setSelectedIndex(_services.navigation->selectedIndex());

    const bool draft = _services.newSale->sale().has_value();
    _newSale->setText(draft ? QStringLiteral("Riprendi vendita") : QStringLiteral("Nuova vendita"));
    _draft->setVisible(draft);
    _placeDraftBadge();

    SyncButtonProvider *sync = _services.syncButton;
    _sync->setSteps(sync ? sync->steps() : QList<SyncStep>());
    _sync->setSyncEnabled(sync && sync->isEnabled());

    // Each update button follows the announcements for as long as it lives.
    if (_update) {
        _updateSlot->removeWidget(_update);
        _update->hide();
        _update->deleteLater();
    }
    _update = _services.updateButton ? _services.updateButton() : nullptr;
    if (_update) _updateSlot->addWidget(_update);
}

bool MenuColumn::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _newSale && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        _placeDraftBadge();
    return QWidget::eventFilter(watched, event);
}

void MenuColumn::_placeDraftBadge() {
    // Over the button's top right corner, 6 beyond it on each side.
    const QSize size = _draft->sizeHint();
    const QRect button = _newSale->geometry();
    _draft->setGeometry(button.right() + 1 + kBadgeOverlap - size.width(),
                        button.top() - kBadgeOverlap, size.width(), size.height());
    _draft->raise();
}

void MenuColumn::_startSorvik() {
    const QString program = sorvikPath();
    try {
        _services.processes->startDetached(program, {}, QFileInfo(program).absolutePath());
    } catch (...) {
        UiUtils::showDestructiveToast(std::current_exception());
    }
}

} // namespace velmaro
