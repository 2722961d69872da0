#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace sorvik {

// The one audio player the spoken alerts use. Each operation resolves once
// the player has done it; play resolves when the sound has started (and
// throws when it cannot be played). completed() reports each sound that
// played to its end.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> setLowLatencyMode() = 0;
    // 0 silent to 1 full volume.
    virtual QCoro::Task<void> setVolume(double volume) = 0;
    // An asset path, "audios/bloccato.mp3".
    virtual QCoro::Task<void> play(QString assetPath) = 0;

signals:
    void completed();
};

} // namespace sorvik
