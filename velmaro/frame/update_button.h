#pragma once

#include "velmaro_core/models/version_info.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace uikit {
class Button;
}

namespace velmaro {

class UpdatesManager;
class VersionInfoStream;

// "Aggiornamento" at the foot of the menu column, shown only while a newer
// version is announced for this gym; it opens the update dialog. Hidden, it
// takes no space. Each button follows the announcements for as long as it
// lives, so the menu's rebuilds renew the watch.
class UpdateButton : public QWidget {
    Q_OBJECT
public:
    // The program's checker, the running version and the signed-in gym.
    explicit UpdateButton(QWidget *parent = nullptr);
    UpdateButton(UpdatesManager &manager, const QString &appVersion, const QString &gymId,
                 QWidget *parent = nullptr);
    ~UpdateButton() override;

    const std::optional<VersionInfo> &latest() const { return _latest; }
    uikit::Button *button() const { return _button; }

signals:
    // Each announcement event, offered or not (the layout may change).
    void latestChanged();

private:
    void _showVersion(const std::optional<VersionInfo> &version);
    void _openDialog();

    UpdatesManager &_manager;
    std::unique_ptr<VersionInfoStream> _stream;
    std::optional<VersionInfo> _latest;
    uikit::Button *_button;
};

} // namespace velmaro
