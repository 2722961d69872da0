#pragma once

#include "sorvik/audio_player.h"
#include "velmaro_core/models/entry.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace sorviktest {

// A preferences file of the test's own, installed as the program's store.
class PreferencesFile {
public:
    PreferencesFile() {
        velmaro::setSecureStorage(std::make_unique<velmaro::SecureStorage>(path(), passphrase()));
    }
    ~PreferencesFile() {
        velmaro::setSecureStorage(std::make_unique<velmaro::SecureStorage>(
            _dir.path() + QStringLiteral("/none.json"), passphrase()));
    }
    QString path() const { return _dir.path() + QStringLiteral("/.Velmaro_Preferences.json"); }
    QString folder() const { return _dir.path(); }
    static QString passphrase() { return QStringLiteral("Gy7!pAlX2q#"); }
    void set(const QString &key, const velmaro::StoredValue &value, bool encrypt = false) {
        velmaro::secureStorage().write(key, value, encrypt);
    }

private:
    QTemporaryDir _dir;
};

inline velmaro::Entry entryOf(int userId,
                              velmaro::EntryResponse response = velmaro::EntryResponse::valid,
                              std::vector<velmaro::EntryRejectionReason> reasons = {}) {
    velmaro::Entry e;
    e.userId = userId;
    e.subscriptionId = userId;
    e.date = velmaro::DateTime::fromLocal(2024, 5, 15, 10, 0);
    e.response = response;
    e.notEntryReasons = std::move(reasons);
    return e;
}

// Writes down every call; a sound "completes" when the test says so.
class FakePlayer : public sorvik::AudioPlayer {
public:
    QStringList calls;
    QCoro::Task<void> stop() override {
        calls << "stop";
        co_return;
    }
    QCoro::Task<void> setLowLatencyMode() override {
        calls << "lowLatency";
        co_return;
    }
    QCoro::Task<void> setVolume(double volume) override {
        calls << QStringLiteral("volume %1").arg(volume);
        co_return;
    }
    QCoro::Task<void> play(QString path) override {
        calls << QStringLiteral("play ") + path;
        co_return;
    }
    void complete() { emit completed(); }
};

} // namespace sorviktest
