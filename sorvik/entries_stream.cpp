#include "sorvik/entries_stream.h"

#include "sorvik/entry_repository.h"
#include "velmaro_core/util/errors.h"
#include "velmaro_core/util/json.h"

#include <QDebug>

#include <algorithm>

namespace sorvik {

namespace {
// A message that is no list of entries, as opposed to a failed connection.
bool isUndecodable(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const velmaro::JsonError &) {
        return true;
    } catch (const nlohmann::json::exception &) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

EntriesStream::EntriesStream(Open open, QObject *parent)
    : QObject(parent), _open(open ? std::move(open) : Open(&EntryRepository::stream)) {
    _retry.setSingleShot(true);
    connect(&_retry, &QTimer::timeout, this, &EntriesStream::_openStream);
}

EntriesStream::~EntriesStream() {
    if (_stream) _stream->cancel();
}

void EntriesStream::start() {
    if (!_stream && !_retry.isActive()) _openStream();
}

void EntriesStream::_openStream() {
    if (_stream) _stream->cancel();
    ++_attempts;
    _stream = _open();
    Stream *stream = _stream.get();
    connect(stream->connection(), &velmaro::LocalStream::opened, this, [this] {
        _pause = firstPause;
        _reported = false;
        _setConnected(true);
    });
    stream->listen([this](QList<velmaro::Entry> list) { emit entries(std::move(list)); },
                   [this](std::exception_ptr error) {
                       if (isUndecodable(error)) {
                           qWarning().noquote()
                               << "Entries stream: message skipped:" << velmaro::errorText(error);
                           return;
                       }
                       // The connection failed; the end of the stream follows.
                       const QString text = velmaro::errorText(error);
                       qWarning().noquote() << "Entries stream:" << text;
                       if (!_reported) {
                           _reported = true;
                           emit failed(text);
                       }
                   },
                   [this] { _lost(); });
}

std::optional<std::chrono::milliseconds> EntriesStream::plannedRetry() const {
    if (!_retry.isActive()) return std::nullopt;
    return std::chrono::milliseconds(_retry.interval());
}

void EntriesStream::_lost() {
    _setConnected(false);
    if (_retry.isActive()) return;
    _retry.start(_pause);
    _pause = std::min(_pause * 2, longestPause);
}

void EntriesStream::_setConnected(bool connected) {
    if (_connected == connected) return;
    _connected = connected;
    emit connectedChanged(connected);
}

} // namespace sorvik
