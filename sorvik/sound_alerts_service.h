#pragma once

#include "sorvik/audio_player.h"
#include "sorvik/preference.h"
#include "velmaro_core/models/entry.h"
#include "velmaro_core/models/validation_result.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace sorvik {

// Speaks each entry the main screen shows: for an admitted entry one message
// per warning of the member's validation, the one its result dialog shows
// (or "abbonamentoValido"), for a refused one a message per refusal reason.
// One player serves every entry;
// a newer entry cuts what an older one still had to say, so two members'
// messages never mix. The two settings are read once, when it is made.
class SoundAlertsService : public QObject {
    Q_OBJECT
public:
    // Made at the first call (the program's start), with the program's player.
    static SoundAlertsService &instance();
    SoundAlertsService(AudioPlayer &player, velmaro::SecureStorage &storage);

    // `validation`: the member's, as the main screen found it for this entry.
    QCoro::Task<void> playEntry(velmaro::Entry entry, velmaro::ValidationResult validation);
    // Plays the names one after another; returns once the last has started.
    QCoro::Task<void> _playSequential(QStringList names);
    static QString _audioPath(const QString &name);

private:
    static SoundAlertsService *_privateConstructor();
    QCoro::Task<void> _nextCompletion();
    // False once a newer entry has started its own messages.
    bool _current(quint64 generation) const { return generation == _generation; }
    QCoro::Task<void> _playSequence(QStringList names, quint64 generation);

    Preference _volume;
    Preference _enabled;
    AudioPlayer &_player;
    quint64 _generation = 0;
};

} // namespace sorvik
