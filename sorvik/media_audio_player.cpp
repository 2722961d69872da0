#include "sorvik/media_audio_player.h"

#include "ui_kit/overlays/completion.h"
#include "velmaro_core/util/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace sorvik {

MediaAudioPlayer::MediaAudioPlayer(QString assetsFolder, QObject *parent)
    : AudioPlayer(parent),
      _assetsFolder(assetsFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                           : std::move(assetsFolder)) {
    _player.setAudioOutput(&_output);
    connect(&_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia) emit completed();
            });
    connect(&_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::PlayingState) emit startSettled(true, {});
            });
    connect(&_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { emit startSettled(false, text); });
}

QCoro::Task<void> MediaAudioPlayer::stop() {
    _player.stop();
    co_return;
}

// Qt Multimedia keeps no separate low-latency mode: short files start at once.
QCoro::Task<void> MediaAudioPlayer::setLowLatencyMode() { co_return; }

QCoro::Task<void> MediaAudioPlayer::setVolume(double volume) {
    _output.setVolume(float(volume));
    co_return;
}

QCoro::Task<void> MediaAudioPlayer::play(QString assetPath) {
    const QString file = _assetsFolder + u'/' + assetPath;
    if (!QFileInfo::exists(file))
        throw velmaro::Exception(QStringLiteral("Suono non trovato: ") + assetPath);
    auto settled = std::make_shared<uikit::Completion<QString>>();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &MediaAudioPlayer::startSettled, this,
                          [settled, connection](bool started, const QString &error) {
                              disconnect(*connection);
                              settled->complete(started ? QString() : error);
                          });
    _player.setSource(QUrl::fromLocalFile(file));
    _player.play();
    const QString error = co_await settled->wait();
    if (!error.isEmpty()) throw velmaro::Exception(error);
}

} // namespace sorvik
