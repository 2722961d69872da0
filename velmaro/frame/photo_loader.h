#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace velmaro {

// Fetches the bytes of a member's photo by its stored path. The program uses
// the local backend's files; tests hand in their own.
using PhotoFetcher = std::function<QCoro::Task<QByteArray>(QString path)>;

const PhotoFetcher &photoFetcher();
void setPhotoFetcher(PhotoFetcher fetcher);

// The photo of one view: fetched once per path (a repaint never fetches),
// decoded, and reported. A failed fetch or undecodable bytes end as failed.
class PhotoLoader : public QObject {
    Q_OBJECT
public:
    enum class State { none, loading, loaded, failed };

    explicit PhotoLoader(QObject *parent = nullptr);

    // Starts a fetch when the path differs from the last one; an empty or
    // absent path gives none.
    void setPath(const std::optional<QString> &path);
    State state() const { return _state; }
    const QImage &image() const { return _image; }

signals:
    void stateChanged(State state);

private:
    QCoro::Task<void> _load(QString path, quint64 generation);

    std::optional<QString> _path;
    State _state = State::none;
    QImage _image;
    quint64 _generation = 0;
};

} // namespace velmaro
