#include "velmaro_core/preferences/backup_preferences_manager.h"

namespace velmaro {

using K = PreferencesKeys;

BackupPreferencesManager *BackupPreferencesManager::_privateConstructor() {
    return new BackupPreferencesManager(secureStorage());
}

BackupPreferencesManager &BackupPreferencesManager::instance() {
    static BackupPreferencesManager *manager = _privateConstructor(); // lives for the whole run
    return *manager;
}

BackupPreferencesManager::BackupPreferencesManager(SecureStorage &storage)
    : _backupAtStart(K::backupOnStart, storage), _backupAtClose(K::backupOnClose, storage),
      _backupFolder(K::backupPath, storage) {}

void BackupPreferencesManager::setBackupOnStart(bool enabled) {
    _backupAtStart.write(enabled, false);
}

void BackupPreferencesManager::setBackupOnClose(bool enabled) {
    _backupAtClose.write(enabled, false);
}

void BackupPreferencesManager::setBackupPath(const QString &folder) {
    _backupFolder.write(folder, false);
}

} // namespace velmaro
