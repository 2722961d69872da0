#include "quorra_updater/ftp_utils.h"

#include "quorra_updater/download_state.h"
#include "velmaro_core/platform/code_signature_check.h"
#include "velmaro_core/platform/curl_transfer.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/platform/taskbar_progress.h"
#include "velmaro_core/util/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtDebug>
#include <QUrl>

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

namespace quorra_updater {

const QString FtpUtils::remotePath =
    QStringLiteral("applicativi/release/quorra/windows/latest.exe");

FtpAccount FtpAccount::fromInstallation() {
    const velmaro::InstallationSettings &s = velmaro::InstallationSettings::current();
    return {s.ftpHost, s.ftpPort, s.ftpUser, s.ftpPassword};
}

FtpUtils::FtpUtils(FtpAccount account, velmaro::TaskbarProgress &taskbar,
                   velmaro::CodeSignatureCheck &signatures, QString publisher)
    : _account(std::move(account)), _taskbar(taskbar), _signatures(signatures),
      _publisher(std::move(publisher)) {}

double FtpUtils::percentage(qint64 received, qint64 size) {
    if (size <= 0) return 100.0;
    return std::round(double(received) * 10000.0 / double(size)) / 100.0;
}

// One download: where its bytes go and what the server said so far.
struct FtpUtils::Attempt {
    QPointer<DownloadState> state; // the screen may go first
    QFile part;
    std::optional<qint64> size; // from the answer to SIZE
    qint64 received = 0;
    bool reported = false;
    QString refusal;          // why we ended the transfer ourselves
    QByteArray serverRefusal; // the server's last 4xx or 5xx reply

    void setStatus(const QString &status) {
        if (state) state->setStatus(status);
    }
};

void FtpUtils::report(Attempt &attempt, double percentage) {
    attempt.reported = true;
    if (attempt.state) attempt.state->setPercentage(percentage);
    _taskbar.setState(velmaro::TaskbarProgress::State::normal);
    _taskbar.setValue(qint64(std::floor(percentage)), taskbarTotal);
}

namespace {

// A reply's last line starts with its three digits and a blank (or is just them).
std::optional<int> replyCode(const QByteArray &line) {
    if (line.size() < 3 || (line.size() > 3 && line[3] != ' ')) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return std::nullopt;
    return line.left(3).toInt();
}

QString failureText(const velmaro::CurlError &e, const QByteArray &serverRefusal) {
    const QString reply =
        serverRefusal.isEmpty() ? e.message() : QString::fromUtf8(serverRefusal).trimmed();
    switch (e.code()) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT: // only connecting has a time limit
        return QStringLiteral("Cannot connect to the FTP server: ") + e.message();
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The FTP server refused the sign-in: ") + reply;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return QStringLiteral("The update is missing on the FTP server: ") + reply;
    default:
        return QStringLiteral("The download failed: ") + e.message();
    }
}

QString signatureRefusal(const velmaro::CodeSignature &signature, const QString &name) {
    using Status = velmaro::CodeSignature::Status;
    switch (signature.status) {
    case Status::trusted:
        break;
    case Status::invalid:
        return QStringLiteral("The downloaded %1 has no valid code signature: it was not installed")
            .arg(name);
    case Status::otherPublisher:
        return QStringLiteral("The downloaded %1 is signed by \"%2\", not by its publisher: it "
                              "was not installed")
            .arg(name, signature.signer);
    case Status::unverifiable:
        break;
    }
    return QStringLiteral("The code signature of the downloaded %1 could not be checked: it was "
                          "not installed")
        .arg(name);
}

std::filesystem::path fsPath(const QString &path) {
    return std::filesystem::path(path.toStdU16String());
}

// Renaming over the old file is one step: the old executable stays whole
// until the new one takes its name.
void replaceFile(const QString &from, const QString &to) {
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error)
        throw velmaro::Exception(QStringLiteral("Cannot replace %1: %2")
                                     .arg(to, QString::fromLocal8Bit(error.message().c_str())));
}

} // namespace

QCoro::Task<void> FtpUtils::transfer(Attempt &attempt) {
    if (_account.host.isEmpty())
        throw velmaro::Exception(QStringLiteral("No FTP server is configured"));
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(_account.host);
    url.setPort(_account.port);
    url.setPath(QLatin1Char('/') + remotePath);
    if (!url.isValid())
        throw velmaro::Exception(QStringLiteral("The FTP server's name is not valid: ") +
                                 _account.host);
    if (!attempt.part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw velmaro::Exception(QStringLiteral("Cannot write %1: %2")
                                     .arg(attempt.part.fileName(), attempt.part.errorString()));

    velmaro::CurlTransfer t;
    t.set(CURLOPT_URL, url.toString(QUrl::FullyEncoded));
    t.set(CURLOPT_PROTOCOLS_STR, "ftp");
    t.set(CURLOPT_USERNAME, _account.user);
    t.set(CURLOPT_PASSWORD, _account.password);
    t.set(CURLOPT_FTP_USE_EPSV, 0L); // PASV, as the server expects
    t.set(CURLOPT_CONNECTTIMEOUT, 30L);
    t.set(CURLOPT_FORBID_REUSE, 1L); // QUIT once done: nothing else will follow

    const QString user = _account.user;
    t.onLine([&attempt, &t, user](const QByteArray &line) {
        QByteArray shown = line;
        if (!user.isEmpty()) shown.replace(user.toUtf8(), "***"); // the account stays private
        qDebug().noquote() << "ftp <" << QString::fromUtf8(shown);
        const std::optional<int> code = replyCode(line);
        if (!code) return;
        if (*code >= 400) attempt.serverRefusal = line;
        if (*code == 230) {
            attempt.setStatus(QStringLiteral("Connected"));
            attempt.setStatus(QStringLiteral("Download started"));
        } else if (*code == 213) {
            bool ok = false;
            const qint64 size = line.mid(4).trimmed().toLongLong(&ok);
            if (ok && size >= 0) attempt.size = size;
        } else if (*code >= 100 && *code < 200 && !attempt.size) {
            // The size comes before the retrieval: without it the file is missing.
            attempt.refusal = QStringLiteral("The update is missing on the FTP server: its size "
                                             "cannot be learned");
            t.cancel();
        }
    });
    t.writeTo([this, &attempt](const char *data, qsizetype size) {
        if (!attempt.size) return false;
        if (attempt.received + size > *attempt.size) {
            attempt.refusal = QStringLiteral("The FTP server sent more than the %1 bytes it "
                                             "announced")
                                  .arg(*attempt.size);
            return false;
        }
        if (attempt.part.write(data, size) != size) {
            attempt.refusal = QStringLiteral("Cannot write %1: %2")
                                  .arg(attempt.part.fileName(), attempt.part.errorString());
            return false;
        }
        attempt.received += size;
        report(attempt, percentage(attempt.received, *attempt.size));
        return true;
    });

    try {
        co_await t.run();
    } catch (const velmaro::CurlError &e) {
        if (!attempt.refusal.isEmpty()) throw velmaro::Exception(attempt.refusal);
        throw velmaro::Exception(failureText(e, attempt.serverRefusal));
    }
    if (!attempt.size)
        throw velmaro::Exception(
            QStringLiteral("The update is missing on the FTP server: its size cannot be learned"));
    if (attempt.received != *attempt.size)
        throw velmaro::Exception(QStringLiteral("The download broke off after %1 of %2 bytes")
                                     .arg(attempt.received)
                                     .arg(*attempt.size));
    if (!attempt.reported) report(attempt, 100.0); // an empty file sends no block
    if (!attempt.part.flush())
        throw velmaro::Exception(QStringLiteral("Cannot write %1: %2")
                                     .arg(attempt.part.fileName(), attempt.part.errorString()));
    attempt.part.close();
}

QCoro::Task<bool> FtpUtils::downloadXmlFile(DownloadState &state, QString targetPath) {
    Attempt attempt;
    attempt.state = &state;
    // Beside the target, so that the last step is a rename on one disk.
    attempt.part.setFileName(targetPath + QStringLiteral(".part"));

    attempt.setStatus(QStringLiteral("Connecting"));
    _taskbar.setState(velmaro::TaskbarProgress::State::indeterminate);
    QString failure;
    try {
        co_await transfer(attempt);
        attempt.setStatus(QStringLiteral("Download finished"));
        const velmaro::CodeSignature signature =
            co_await _signatures.verify(attempt.part.fileName(), _publisher);
        if (!signature.isTrusted()) {
            qWarning().noquote() << "downloaded executable refused:" << signature.detail;
            throw velmaro::Exception(signatureRefusal(signature, QFileInfo(targetPath).fileName()));
        }
        replaceFile(attempt.part.fileName(), targetPath);
    } catch (const std::exception &e) {
        failure = velmaro::errorText(e);
    }
    if (!failure.isEmpty()) {
        attempt.part.close();
        attempt.part.remove();
        qWarning().noquote() << "download failed:" << failure;
        _taskbar.setState(velmaro::TaskbarProgress::State::error);
        attempt.setStatus(failure);
        co_return false;
    }
    attempt.setStatus(QString());
    _taskbar.setState(velmaro::TaskbarProgress::State::none);
    co_return true;
}

} // namespace quorra_updater
