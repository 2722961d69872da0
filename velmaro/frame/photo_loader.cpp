#include "velmaro/frame/photo_loader.h"

#include "velmaro_core/repositories/file_repository.h"

#include <QPointer>

namespace velmaro {

namespace {
PhotoFetcher &fetcher() {
    // Member photos live among the local backend's files.
    static PhotoFetcher f = [](QString path) { return FileRepository::get(std::move(path)); };
    return f;
}
} // namespace

const PhotoFetcher &photoFetcher() { return fetcher(); }
void setPhotoFetcher(PhotoFetcher f) { fetcher() = std::move(f); }

PhotoLoader::PhotoLoader(QObject *parent) : QObject(parent) {}

void PhotoLoader::setPath(const std::optional<QString> &path) {
    const std::optional<QString> p = path && !path->isEmpty() ? path : std::nullopt;
    if (p == _path && _state != State::none) return;
    if (!p && !_path && _state == State::none) return;
    _path = p;
    _image = QImage();
    ++_generation;
    if (!p) {
        _state = State::none;
        emit stateChanged(_state);
        return;
    }
    _state = State::loading;
    emit stateChanged(_state);
    _load(*p, _generation);
}

QCoro::Task<void> PhotoLoader::_load(QString path, quint64 generation) {
    QPointer<PhotoLoader> self(this);
    QByteArray bytes;
    try {
        bytes = co_await photoFetcher()(path);
    } catch (const std::exception &e) {
        qDebug() << "photo not loaded:" << e.what();
    } catch (...) {
    }
    // The view may be gone, or showing another member by now.
    if (!self || self->_generation != generation) co_return;
    QImage img;
    if (!bytes.isEmpty()) img.loadFromData(bytes);
    self->_image = img;
    self->_state = img.isNull() ? State::failed : State::loaded;
    emit self->stateChanged(self->_state);
}

} // namespace velmaro
