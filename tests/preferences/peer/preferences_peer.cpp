// A second program on one preferences file, as the entrance monitor is:
//   preferences_peer <file> <reads>
// reads "localIP" and "mailServerPassword" that many times, each read reloading
// the file, and prints one JSON line: reads, failed reloads, values that were not
// of the form the test writes, distinct addresses seen and the highest index.
// The address is read by a new store each time, as by a program that has just
// started: it has no earlier values to fall back on, so every read must find
// the file. The pass phrase comes from PEER_PASSPHRASE.
#include "velmaro_core/preferences/secure_storage.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace {
int failedReloads = 0;

void count(QtMsgType, const QMessageLogContext &, const QString &message) {
    if (message.startsWith(QStringLiteral("Error reloading file: "))) ++failedReloads;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return 2;
    const QString passphrase = qEnvironmentVariable("PEER_PASSPHRASE");
    velmaro::SecureStorage storage(args[1], passphrase);
    qInstallMessageHandler(count);

    const QRegularExpression written(QStringLiteral("^host-(\\d+)$"));
    const int reads = args[2].toInt();
    int unexpected = 0, highest = -1;
    QSet<QString> seen;
    for (int i = 0; i < reads; ++i) {
        velmaro::SecureStorage justStarted(args[1], passphrase);
        const auto address = justStarted.read<QString>(QStringLiteral("localIP"));
        const auto match = written.match(address.value_or(QString()));
        if (!match.hasMatch()) {
            ++unexpected;
        } else {
            seen.insert(*address);
            highest = std::max(highest, match.captured(1).toInt());
        }
        if (storage.read<QString>(QStringLiteral("mailServerPassword")) !=
            QStringLiteral("costante"))
            ++unexpected;
    }
    std::printf("{\"reads\":%d,\"failures\":%d,\"unexpected\":%d,\"distinct\":%d,\"highest\":%d}\n",
                reads, failedReloads, unexpected, int(seen.size()), highest);
    return 0;
}
