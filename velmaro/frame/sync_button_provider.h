#pragma once

#include "velmaro/frame/sync_button.h"

#include <QList>
#include <QObject>

namespace velmaro {

class FendraService;
class SyncInAppService;

// Which steps the main window's sync button has and whether it can be
// pressed, from the two sync services' switches and stored credentials. The
// settings page calls notify() after it changes any of them; the main window
// then hands the button its new steps.
class SyncButtonProvider : public QObject {
    Q_OBJECT
public:
    // Tests give their own services; a null one counts as not configured.
    SyncButtonProvider(SyncInAppService *inApp, FendraService *fendra, QObject *parent = nullptr);

    // Credentials stored and the switch on (absent counts as off).
    bool isSyncInAppEnable() const;
    bool isFendraEnable() const;
    bool isEnabled() const { return isFendraEnable() || isSyncInAppEnable(); }

    // The main window's steps, in order, each only while its sync is enabled:
    // the in-app sync, then the training-program sync, which fails unless the
    // service's answer reports success.
    QList<SyncStep> steps() const;

    // After a change of the sync settings or credentials.
    void notify() { emit changed(); }

signals:
    void changed();

private:
    SyncInAppService *_inApp;
    FendraService *_fendra;
};

// The program-wide holder on the program's two services, created at first use.
SyncButtonProvider &syncButtonProvider();

} // namespace velmaro
