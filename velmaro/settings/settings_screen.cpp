#include "velmaro/settings/settings_screen.h"

#include "ui_kit/controls/text.h"
#include "ui_kit/layout/page.h"
#include "ui_kit/layout/separator.h"
#include "velmaro/frame/package_info.h"
#include "velmaro/settings/access_control_section.h"
#include "velmaro/settings/backend_section.h"
#include "velmaro/settings/backup_section.h"
#include "velmaro/settings/comunications_settings_section.h"
#include "velmaro/settings/sorvik_section.h"
#include "velmaro/settings/sync_settings_section.h"
#include "velmaro/settings/theme_section.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmaro {

SettingsScreen::SettingsScreen(QWidget *parent)
    : SettingsScreen(SettingsServices::program(), parent) {}

SettingsScreen::SettingsScreen(SettingsServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services)) {
    _destinations = _buildDestinations();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new uikit::Page(QStringLiteral("Impostazioni"));
    outer->addWidget(page);
    _version = new uikit::Text(QStringLiteral("Ver. ") + packageInfo().version,
                               uikit::TextStyle::small, uikit::Role::mutedForeground);
    page->actions()->addWidget(_version);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _bar = new ShadNavigationBar(
        _destinations, [this](int index) { select(index); }, _selected);
    auto *barColumn = new QVBoxLayout;
    barColumn->setContentsMargins(0, 18, 18, 18);
    barColumn->addWidget(_bar);
    barColumn->addStretch(1);
    row->addLayout(barColumn, 1);
    row->addWidget(new uikit::Separator(Qt::Vertical));
    _area = new QVBoxLayout;
    _area->setContentsMargins(24, 18, 0, 18);
    row->addLayout(_area, 4);
    page->body()->addLayout(row, 1);
    select(_selected);
}

QList<ShadNavigationBarDestination> SettingsScreen::_buildDestinations() {
    SettingsServices &s = _services;
    auto destination = [](const char *label, const char *icon, std::function<QWidget *()> view) {
        return ShadNavigationBarDestination{QString::fromUtf8(label), QString::fromLatin1(icon),
                                            std::move(view), true};
    };
    return {
        destination("Aspetto", "palette", [&s] { return new ThemeSection(*s.theme); }),
        destination("Backend", "server",
                    [&s] { return new BackendSection(*s.backend, *s.processes); }),
        destination("Access Control", "shield-check",
                    [&s] { return new AccessControlSection(*s.processes); }),
        destination("Sincronizzazione", "refresh-cw",
                    [&s]() -> QWidget * {
                        if (!s.syncInApp) return new QWidget;
                        return new SyncSettingsSection(*s.syncInApp, s.fendra,
                                                       s.syncSettingsChanged);
                    }),
        destination("Campagne", "mail", [&s] { return new ComunicationsSettingsSection(*s.mail); }),
        destination("Sorvik", "monitor",
                    [&s] { return new SorvikSection(*s.sorvik, *s.storage, *s.files); }),
        destination("Backup", "archive",
                    [&s] { return new BackupSection(*s.backup, *s.processes); }),
    };
}

void SettingsScreen::select(int index) {
    if (index < 0 || index >= _destinations.size()) return;
    if (_section) {
        // Deleted later: the choice may come from inside the section itself.
        _area->removeWidget(_section);
        _section->hide();
        _section->deleteLater();
    }
    _selected = index;
    _bar->setSelectedIndex(index);
    _section = _destinations[index].page();
    _area->addWidget(_section);
}

} // namespace velmaro
