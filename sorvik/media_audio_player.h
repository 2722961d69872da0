#pragma once

#include "sorvik/audio_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace sorvik {

// The audio player over Qt Multimedia: assets are files below the program's
// own folder (installed beside the executable).
class MediaAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    explicit MediaAudioPlayer(QString assetsFolder = {}, QObject *parent = nullptr);

    QCoro::Task<void> stop() override;
    QCoro::Task<void> setLowLatencyMode() override;
    QCoro::Task<void> setVolume(double volume) override;
    QCoro::Task<void> play(QString assetPath) override;

    QMediaPlayer &mediaPlayer() { return _player; }
    double volume() const { return _output.volume(); }

signals:
    // The last play() either started or failed (with the player's text).
    void startSettled(bool started, const QString &error);

private:
    QString _assetsFolder;
    QMediaPlayer _player;
    QAudioOutput _output;
};

} // namespace sorvik
