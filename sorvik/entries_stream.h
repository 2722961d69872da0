#pragma once

#include "velmaro_core/local/local_stream.h"
#include "velmaro_core/models/entry.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvik {

// The gate's entries for as long as the monitor runs. The local backend is
// restarted by the desk program at each of its starts, so a stream that fails
// or closes opens again after a pause of 1 s, then 2 s: a longer pause would
// leave the gate unseen well after the backend is back. A message that does
// not decode is reported on the console and skipped.
class EntriesStream : public QObject {
    Q_OBJECT
public:
    using Stream = velmaro::ListStream<velmaro::Entry>;
    using Open = std::function<std::unique_ptr<Stream>()>;

    explicit EntriesStream(Open open = {}, QObject *parent = nullptr);
    ~EntriesStream() override;

    void start();
    bool isConnected() const { return _connected; }
    // The pause before the next attempt.
    std::chrono::milliseconds pause() const { return _pause; }
    // The wait of the attempt now planned, none while connected or connecting.
    std::optional<std::chrono::milliseconds> plannedRetry() const;
    // Connections tried so far.
    int attempts() const { return _attempts; }

    static constexpr std::chrono::milliseconds firstPause{1000};
    static constexpr std::chrono::milliseconds longestPause{2000};

signals:
    void entries(QList<velmaro::Entry> list);
    // The first failure after the stream was connected (or at start), with
    // its text; the attempts after it fail silently until one connects.
    void failed(const QString &text);
    void connectedChanged(bool connected);

private:
    void _openStream();
    void _lost();
    void _setConnected(bool connected);

    Open _open;
    std::unique_ptr<Stream> _stream;
    QTimer _retry;
    std::chrono::milliseconds _pause = firstPause;
    bool _connected = false;
    bool _reported = false;
    int _attempts = 0;
};

} // namespace sorvik
