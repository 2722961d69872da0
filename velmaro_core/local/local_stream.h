#pragma once

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>

class QWebSocket;

namespace velmaro {

// A secure WebSocket to a local service that trusts only the local services'
// own certificate. Each text message goes to the listener; a failure to
// connect or a broken connection is an error; the stream ends when the
// connection closes. No reconnection.
class LocalStream : public QObject {
    Q_OBJECT
public:
    using OnText = std::function<void(const QString &)>;
    using OnError = std::function<void(std::exception_ptr)>;
    using OnDone = std::function<void()>;

    // With a failure (an address that could not be built) the stream only
    // delivers that error and ends, once listened to.
    explicit LocalStream(QUrl url, std::exception_ptr failure = nullptr, QObject *parent = nullptr);
    ~LocalStream() override;

    // Opens the connection; the listeners are in place before the first message.
    void listen(OnText onText, OnError onError, OnDone onDone);
    // Closes the connection; nothing more is delivered, not even the end.
    void cancel();
    // Delivers an error as the connection's errors are delivered.
    void deliverError(std::exception_ptr error);

    const QUrl &url() const { return _url; }
    bool isActive() const { return _listening && !_done; }

signals:
    // The handshake succeeded; messages may follow.
    void opened();

private:
    void _finish();
    void _deliverSocketError(QAbstractSocket::SocketError error);

    QUrl _url;
    std::exception_ptr _failure;
    bool _listening = false;
    QWebSocket *_socket = nullptr;
    OnText _onText;
    OnError _onError;
    OnDone _onDone;
    bool _done = false;
    bool _connected = false;
    bool _errorDelivered = false;
};

// A stream whose every message is a bare JSON array of records.
template <typename T> class ListStream {
public:
    using OnData = std::function<void(QList<T>)>;
    using Parse = std::function<QList<T>(const QString &)>;

    ListStream(QUrl url, Parse parse, std::exception_ptr failure = nullptr)
        : _stream(std::make_unique<LocalStream>(std::move(url), failure)),
          _parse(std::move(parse)) {}

    // With cancelOnError the first error also ends the subscription.
    void listen(OnData onData, LocalStream::OnError onError = {}, LocalStream::OnDone onDone = {},
                bool cancelOnError = false) {
        LocalStream *stream = _stream.get();
        auto error = [stream, onError, cancelOnError](std::exception_ptr e) {
            if (cancelOnError) stream->cancel();
            if (onError) onError(e);
        };
        _stream->listen(
            [stream, parse = _parse, onData, error](const QString &text) {
                QList<T> list;
                try {
                    list = parse(text);
                } catch (...) {
                    error(std::current_exception());
                    return;
                }
                if (onData) onData(std::move(list));
            },
            error, std::move(onDone));
    }
    void cancel() { _stream->cancel(); }
    bool isActive() const { return _stream->isActive(); }
    const QUrl &url() const { return _stream->url(); }
    // The connection underneath, for its opened() signal.
    LocalStream *connection() const { return _stream.get(); }

private:
    std::unique_ptr<LocalStream> _stream;
    Parse _parse;
};

} // namespace velmaro
