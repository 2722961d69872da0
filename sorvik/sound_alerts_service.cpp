#include "sorvik/sound_alerts_service.h"

#include "sorvik/media_audio_player.h"
#include "ui_kit/overlays/completion.h"
#include "velmaro_core/util/enum_names.h"

#include <QDebug>

#include <memory>

namespace sorvik {

using K = velmaro::PreferencesKeys;

SoundAlertsService *SoundAlertsService::_privateConstructor() {
    static MediaAudioPlayer player; // never released: it serves the whole run
    return new SoundAlertsService(player, velmaro::secureStorage());
}

SoundAlertsService &SoundAlertsService::instance() {
    static SoundAlertsService *service = _privateConstructor();
    return *service;
}

SoundAlertsService::SoundAlertsService(AudioPlayer &player, velmaro::SecureStorage &storage)
    : _volume(K::soundAlertsVolume, 100.0, storage), _enabled(K::enableSoundAlerts, true, storage),
      _player(player) {}

QString SoundAlertsService::_audioPath(const QString &name) {
    return QStringLiteral("audios/") + name + QStringLiteral(".mp3");
}

QCoro::Task<void> SoundAlertsService::playEntry(velmaro::Entry entry,
                                                velmaro::ValidationResult validation) {
    // Nobody waits for this: every failure ends here, on the console.
    try {
        if (_enabled.as<bool>() != true) co_return;
        const auto volume = _volume.as<double>();
        if (!volume) throw velmaro::Exception(QStringLiteral("soundAlertsVolume is not a number"));
        const quint64 generation = ++_generation;
        co_await _player.stop();
        co_await _player.setLowLatencyMode();
        co_await _player.setVolume(*volume / 100);
        if (!_current(generation)) co_return;

        QStringList names;
        if (entry.response == velmaro::EntryResponse::valid) {
            for (auto warning : validation.warnings)
                names << velmaro::enumName(warning);
            if (names.isEmpty()) names << QStringLiteral("abbonamentoValido");
        } else {
            for (auto reason :
                 entry.notEntryReasons.value_or(std::vector<velmaro::EntryRejectionReason>{}))
                if (reason != velmaro::EntryRejectionReason::sconosciuto)
                    names << velmaro::enumName(reason);
        }
        co_await _playSequence(names, generation);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Spoken alert stopped:" << velmaro::errorText(e);
    }
}

QCoro::Task<void> SoundAlertsService::_playSequential(QStringList names) {
    co_await _playSequence(std::move(names), _generation);
}

QCoro::Task<void> SoundAlertsService::_playSequence(QStringList names, quint64 generation) {
    if (names.isEmpty()) co_return;
    co_await _player.play(_audioPath(names.first()));
    for (qsizetype i = 1; i < names.size(); ++i) {
        co_await _nextCompletion();
        if (!_current(generation)) co_return;
        co_await _player.play(_audioPath(names[i]));
    }
}

QCoro::Task<void> SoundAlertsService::_nextCompletion() {
    auto done = std::make_shared<uikit::Completion<bool>>();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&_player, &AudioPlayer::completed, this, [done, connection] {
        disconnect(*connection);
        done->complete(true);
    });
    co_await done->wait();
}

} // namespace sorvik
