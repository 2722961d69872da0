#include "velmaro/frame/update_button.h"

#include "ui_kit/controls/button.h"
#include "velmaro/frame/package_info.h"
#include "velmaro/frame/update_dialog.h"
#include "velmaro_core/hosted/hosted_backend_client.h"
#include "velmaro_core/services/updates_manager.h"

#include <QtDebug>
#include <QVBoxLayout>

namespace velmaro {

namespace {
QString signedInGym() {
    return HostedBackendClient::isInitialized() ? HostedBackendClient::instance().gymId()
                                                : QString();
}
} // namespace

UpdateButton::UpdateButton(QWidget *parent)
    : UpdateButton(UpdatesManager::instance(), packageInfo().version, signedInGym(), parent) {}

UpdateButton::UpdateButton(UpdatesManager &manager, const QString &appVersion, const QString &gymId,
                           QWidget *parent)
    : QWidget(parent), _manager(manager) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _button = new uikit::Button(QStringLiteral("Aggiornamento"), uikit::Button::Variant::primary);
    _button->setIconName(QStringLiteral("download"));
    _button->setFullWidth(true);
    _button->setFixedHeight(45);
    layout->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, &UpdateButton::_openDialog);
    setVisible(false);

    try {
        _stream = _manager.checkForUpdates(appVersion, gymId);
    } catch (const std::exception &e) {
        qWarning().noquote() << "update check:" << e.what();
        return;
    }
    connect(_stream.get(), &VersionInfoStream::versionChanged, this, &UpdateButton::_showVersion);
    // A failing check offers nothing.
    connect(_stream.get(), &VersionInfoStream::failed, this, [this](const QString &message) {
        qWarning().noquote() << "update check:" << message;
        _showVersion(std::nullopt);
    });
}

UpdateButton::~UpdateButton() = default;

void UpdateButton::_showVersion(const std::optional<VersionInfo> &version) {
    _latest = version;
    setVisible(_latest.has_value());
    emit latestChanged();
}

void UpdateButton::_openDialog() {
    if (!_latest) return;
    (new UpdateDialog(window(), *_latest, _manager))->open();
}

} // namespace velmaro
