#include "tests/support/async.h"
#include "tests/support/python_server.h"
#include "velmaro_core/platform/curl_transfer.h"

#include <QBuffer>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace velmaro;
using testsupport::runTask;

namespace {

// An HTTP server that sends one body in chunks, a few milliseconds apart, and
// can stall after a number of bytes (the transfer then waits until cancelled).
class SlowHttpServer {
public:
    QByteArray body;
    bool announceLength = true;
    int status = 200;
    qsizetype chunk = 16 * 1024;
    int gapMs = 2;
    qsizetype stallAfter = -1;

    SlowHttpServer() {
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] { accept(); });
        _server.listen(QHostAddress::LocalHost, 0);
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/file.bin").arg(_server.serverPort());
    }

private:
    void accept() {
        while (QTcpSocket *s = _server.nextPendingConnection()) {
            s->setParent(&_server);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("\r\n\r\n")) return;
                QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n";
                if (announceLength)
                    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
                head += "Connection: close\r\n\r\n";
                s->write(head);
                sendFrom(QPointer<QTcpSocket>(s), 0);
            });
        }
    }
    void sendFrom(QPointer<QTcpSocket> s, qsizetype at) {
        if (!s) return;
        if (stallAfter >= 0 && at >= stallAfter) return;
        if (at >= body.size() || status != 200) {
            s->disconnectFromHost();
            return;
        }
        s->write(body.mid(at, chunk));
        QTimer::singleShot(gapMs, s, [this, s, at] { sendFrom(s, at + chunk); });
    }

    QTcpServer _server;
};

QByteArray patternedBytes(qsizetype size) {
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char((i * 31 + i / 251) & 0xff);
    return out;
}

struct Progress {
    QList<QPair<qint64, qint64>> seen;
    bool monotonic() const {
        for (qsizetype i = 1; i < seen.size(); ++i)
            if (seen[i].first < seen[i - 1].first) return false;
        return true;
    }
};

QCoro::Task<void> runTransfer(CurlTransfer &t) { co_await t.run(); }

enum class Sink { buffer, file, callback };
struct SinkCase {
    const char *name;
    Sink sink;
    bool announceLength;
};

class CurlDownload : public ::testing::TestWithParam<SinkCase> {};

TEST_P(CurlDownload, DeliversEveryByteWithProgress) {
    const SinkCase c = GetParam();
    SlowHttpServer server;
    server.body = patternedBytes(300 * 1024 + 17);
    server.announceLength = c.announceLength;

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("out.bin")));
    QByteArray collected;
    CurlTransfer t;
    t.set(CURLOPT_URL, server.url());
    if (c.sink == Sink::file) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        t.writeTo(&file);
    } else if (c.sink == Sink::callback) {
        t.writeTo([&](const char *data, qsizetype size) {
            collected.append(data, size);
            return true;
        });
    }
    Progress progress;
    t.onProgress([&](qint64 received, qint64 total) { progress.seen.append({received, total}); });

    runTask(runTransfer(t));

    QByteArray got = c.sink == Sink::buffer ? t.received() : collected;
    if (c.sink == Sink::file) {
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        got = file.readAll();
    }
    EXPECT_EQ(got, server.body);
    EXPECT_EQ(t.responseCode(), 200);
    ASSERT_FALSE(progress.seen.isEmpty());
    EXPECT_TRUE(progress.monotonic());
    EXPECT_GT(progress.seen.size(), 2); // it moved while the bytes came
    EXPECT_EQ(progress.seen.last().first, server.body.size());
    EXPECT_EQ(progress.seen.last().second, c.announceLength ? server.body.size() : 0);
}

INSTANTIATE_TEST_SUITE_P(Sinks, CurlDownload,
                         ::testing::Values(SinkCase{"buffer", Sink::buffer, true},
                                           SinkCase{"file", Sink::file, true},
                                           SinkCase{"callback", Sink::callback, true},
                                           SinkCase{"unknownTotal", Sink::buffer, false}),
                         [](const auto &p) { return std::string(p.param.name); });

enum class CancelFrom { loop, progressCallback, sinkCallback, beforeRun };
struct CancelCase {
    const char *name;
    CancelFrom from;
};

class CurlCancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CurlCancel, EndsTheTransferAsCancelledAndLeavesTheDriverWorking) {
    const CancelCase c = GetParam();
    SlowHttpServer server;
    server.body = patternedBytes(256 * 1024);
    server.stallAfter = 64 * 1024;

    auto t = std::make_unique<CurlTransfer>();
    auto timers = std::make_unique<QObject>(); // no cancel reaches a destroyed transfer
    bool armed = false;
    t->set(CURLOPT_URL, server.url());
    QByteArray collected;
    t->writeTo([&](const char *data, qsizetype size) {
        collected.append(data, size);
        if (c.from == CancelFrom::sinkCallback && collected.size() >= 32 * 1024) t->cancel();
        return true;
    });
    t->onProgress([&](qint64 received, qint64) {
        if (received < 64 * 1024) return;
        if (c.from == CancelFrom::progressCallback) t->cancel();
        // Everything the server will send is in: the cancel comes from the
        // loop as soon as curl has returned to it, while the transfer waits on
        // the stalled server (no time of its own to race a busy machine).
        if (c.from == CancelFrom::loop && !std::exchange(armed, true))
            QTimer::singleShot(0, timers.get(), [&] { t->cancel(); });
    });
    if (c.from == CancelFrom::beforeRun) t->cancel();

    try {
        runTask(runTransfer(*t), std::chrono::seconds(10));
        FAIL() << "the transfer completed";
    } catch (const CurlError &e) {
        EXPECT_TRUE(e.isCancelled()) << e.message().toStdString();
    }
    EXPECT_FALSE(t->isRunning());
    EXPECT_LE(collected.size(), 64 * 1024);
    timers.reset();
    t.reset();

    // The thread's driver goes on serving new transfers.
    SlowHttpServer next;
    next.body = patternedBytes(1000);
    CurlTransfer again;
    again.set(CURLOPT_URL, next.url());
    runTask(runTransfer(again));
    EXPECT_EQ(again.received(), next.body);
}

INSTANTIATE_TEST_SUITE_P(Moments, CurlCancel,
                         ::testing::Values(CancelCase{"fromTheLoop", CancelFrom::loop},
                                           CancelCase{"fromProgress", CancelFrom::progressCallback},
                                           CancelCase{"fromTheSink", CancelFrom::sinkCallback},
                                           CancelCase{"beforeRun", CancelFrom::beforeRun}),
                         [](const auto &p) { return std::string(p.param.name); });

QCoro::Task<void> runInBackground(CurlTransfer &t) { co_await t.runInBackground(); }

// On a worker: the bytes all arrive, and a cancel from the loop ends a
// transfer that waits on a stalled server.
TEST(CurlTransfer, InTheBackgroundDeliversAndCancels) {
    SlowHttpServer server;
    server.body = patternedBytes(200 * 1024 + 3);
    CurlTransfer whole;
    whole.set(CURLOPT_URL, server.url());
    runTask(runInBackground(whole));
    EXPECT_EQ(whole.received(), server.body);
    EXPECT_EQ(whole.responseCode(), 200);

    SlowHttpServer stalled;
    stalled.body = patternedBytes(256 * 1024);
    stalled.stallAfter = 64 * 1024;
    CurlTransfer t;
    t.set(CURLOPT_URL, stalled.url());
    QTimer::singleShot(300, [&] { t.cancel(); });
    try {
        runTask(runInBackground(t), std::chrono::seconds(10));
        FAIL() << "the transfer completed";
    } catch (const CurlError &e) {
        EXPECT_TRUE(e.isCancelled()) << e.message().toStdString();
    }
    EXPECT_FALSE(t.isRunning());
}

quint16 closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort(); // closed when s goes
}

struct FailureCase {
    const char *name;
    std::function<void(CurlTransfer &, SlowHttpServer &, QBuffer &)> setUp;
    CURLcode code;
    const char *messagePart;
};

class CurlFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CurlFailure, CarriesCurlsCodeAndMessage) {
    const FailureCase &c = GetParam();
    SlowHttpServer server;
    server.body = patternedBytes(64 * 1024);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    CurlTransfer t;
    t.set(CURLOPT_URL, server.url());
    c.setUp(t, server, readOnly);
    try {
        runTask(runTransfer(t));
        FAIL() << "no error";
    } catch (const CurlError &e) {
        EXPECT_EQ(e.code(), c.code) << e.message().toStdString();
        EXPECT_FALSE(e.isCancelled());
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart)))
            << e.message().toStdString();
        EXPECT_EQ(e.text(), QStringLiteral("Exception: ") + e.message());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CurlFailure,
    ::testing::Values(FailureCase{"refusedConnection",
                                  [](CurlTransfer &tr, SlowHttpServer &, QBuffer &) {
                                      tr.set(CURLOPT_URL, QStringLiteral("http://127.0.0.1:%1/x")
                                                              .arg(closedPort()));
                                  },
                                  CURLE_COULDNT_CONNECT, "127.0.0.1"},
                      FailureCase{"errorStatus",
                                  [](CurlTransfer &tr, SlowHttpServer &s, QBuffer &) {
                                      s.status = 404;
                                      tr.set(CURLOPT_FAILONERROR, 1L);
                                  },
                                  CURLE_HTTP_RETURNED_ERROR, "404"},
                      FailureCase{"sinkRefuses",
                                  [](CurlTransfer &tr, SlowHttpServer &, QBuffer &) {
                                      tr.writeTo([](const char *, qsizetype) { return false; });
                                  },
                                  CURLE_WRITE_ERROR, ""},
                      FailureCase{"deviceFails",
                                  [](CurlTransfer &tr, SlowHttpServer &, QBuffer &readOnly) {
                                      tr.writeTo(&readOnly);
                                  },
                                  CURLE_WRITE_ERROR, "Scrittura non riuscita: "},
                      FailureCase{"unknownProtocol",
                                  [](CurlTransfer &tr, SlowHttpServer &, QBuffer &) {
                                      tr.set(CURLOPT_URL, "nosuch://127.0.0.1/x");
                                  },
                                  CURLE_UNSUPPORTED_PROTOCOL, "nosuch"}),
    [](const auto &p) { return std::string(p.param.name); });

// libcurl comes with the first transfer, not with the program (the test
// program loads nothing else that brings it).
TEST(CurlTransfer, LibcurlIsLoadedByTheFirstTransfer) {
    const auto curlLoaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl");
    };
    EXPECT_FALSE(curlLoaded());
    SlowHttpServer server;
    server.body = "abc";
    CurlTransfer t;
    t.set(CURLOPT_URL, server.url());
    runTask(runTransfer(t));
    EXPECT_EQ(t.received(), QByteArray("abc"));
    EXPECT_TRUE(curlLoaded());
}

TEST(CurlTransfer, RunsOnlyOnce) {
    SlowHttpServer server;
    server.body = "abc";
    CurlTransfer t;
    t.set(CURLOPT_URL, server.url());
    runTask(runTransfer(t));
    EXPECT_THROW(runTask(runTransfer(t)), CurlError);
}

TEST(CurlTransfer, ManyAtOnceShareTheLoop) {
    std::vector<std::unique_ptr<SlowHttpServer>> servers;
    std::vector<std::unique_ptr<CurlTransfer>> transfers;
    std::vector<QCoro::Task<void>> running;
    for (int i = 0; i < 6; ++i) {
        servers.push_back(std::make_unique<SlowHttpServer>());
        servers.back()->body = patternedBytes(40 * 1024 + i);
        transfers.push_back(std::make_unique<CurlTransfer>());
        transfers.back()->set(CURLOPT_URL, servers.back()->url());
        running.push_back(transfers.back()->run());
    }
    auto all = [](std::vector<QCoro::Task<void>> tasks) -> QCoro::Task<void> {
        for (auto &t : tasks)
            co_await std::move(t);
    };
    runTask(all(std::move(running)));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(transfers[i]->received(), servers[i]->body) << i;
}

// What the updater does: a file over FTP with the size announced, into a file.
TEST(CurlTransfer, FtpDownloadWithProgressAndServerReplies) {
    QTemporaryDir dir;
    const QByteArray payload = patternedBytes(2 * 1024 * 1024 + 5);
    {
        QFile f(dir.filePath(QStringLiteral("quorra.exe")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(payload);
    }
    testsupport::PythonServer ftp;
    ASSERT_TRUE(ftp.start({QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QStringLiteral("0"),
                           QStringLiteral("-d"), dir.path()},
                          QStringLiteral(R"(starting FTP server on 127\.0\.0\.1:(\d+))")))
        << ftp.lines().join('\n').toStdString();

    QFile out(dir.filePath(QStringLiteral("download.part")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    CurlTransfer t;
    t.set(CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/quorra.exe").arg(ftp.port()));
    t.set(CURLOPT_USERNAME, "anonymous");
    t.set(CURLOPT_PASSWORD, "test@");
    t.writeTo(&out);
    Progress progress;
    t.onProgress([&](qint64 received, qint64 total) { progress.seen.append({received, total}); });
    QList<QByteArray> replies;
    t.onLine([&](const QByteArray &line) { replies.append(line); });

    runTask(runTransfer(t));
    out.close();

    QFile back(out.fileName());
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), payload);
    ASSERT_FALSE(progress.seen.isEmpty());
    EXPECT_TRUE(progress.monotonic());
    EXPECT_EQ(progress.seen.last(), qMakePair(qint64(payload.size()), qint64(payload.size())));
    ASSERT_FALSE(replies.isEmpty());
    EXPECT_TRUE(replies.first().startsWith("220")) << replies.first().toStdString();
    EXPECT_EQ(t.responseCode(), 226);
}

} // namespace
