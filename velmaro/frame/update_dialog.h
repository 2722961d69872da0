#pragma once

#include "ui_kit/overlays/dialog.h"
#include "velmaro_core/models/version_info.h"

#include <QStringList>

namespace velmaro {

class UpdatesManager;

// "Versione … disponibile" with the version's changes; "Scarica e installa"
// closes it and follows the installer's download in DownloadProgressDialog.
class UpdateDialog : public uikit::Dialog {
    Q_OBJECT
public:
    UpdateDialog(QWidget *context, VersionInfo version, UpdatesManager &manager);

    // One line per part of the changelog between commas, each "- " and the
    // part as it stands, blanks included.
    static QStringList changelogLines(const QString &changelog);

    uikit::Button *installButton() const { return _install; }

private:
    void _onInstall();

    VersionInfo _version;
    UpdatesManager &_manager;
    uikit::Button *_install;
};

} // namespace velmaro
