#pragma once

#include "velmaro_core/preferences/preference.h"

namespace velmaro {

// Backups at start and at close, and the backup folder. Every write is plain.
class BackupPreferencesManager {
public:
    static BackupPreferencesManager &instance();
    explicit BackupPreferencesManager(SecureStorage &storage);

    Preference &backupAtStart() { return _backupAtStart; }
    Preference &backupAtClose() { return _backupAtClose; }
    Preference &backupFolder() { return _backupFolder; }

    void setBackupOnStart(bool enabled);
    void setBackupOnClose(bool enabled);
    void setBackupPath(const QString &folder);

private:
    static BackupPreferencesManager *_privateConstructor();

    Preference _backupAtStart;
    Preference _backupAtClose;
    Preference _backupFolder;
};

} // namespace velmaro
