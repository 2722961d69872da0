// The backup service stand-in for the demo and manual runs:
//   standin_backup_service --port 3002 --cert local.pem --key local.key [--seed seed.json]
#include "standin/lib/backup_service.h"
#include "standin/lib/seed_file.h"
#include "standin/lib/start_listening.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Backup service stand-in (HTTPS on 127.0.0.1)"));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)."),
         QStringLiteral("port"), QStringLiteral("3002")},
        {QStringLiteral("cert"), QStringLiteral("PEM certificate (standin_certificate makes one)."),
         QStringLiteral("file")},
        {QStringLiteral("key"), QStringLiteral("PEM private key."), QStringLiteral("file")},
        {QStringLiteral("seed"), QStringLiteral("Seed data with \"backupSchedule\" (JSON)."),
         QStringLiteral("file")},
    });
    args.process(app);
    if (!args.isSet(QStringLiteral("cert")) || !args.isSet(QStringLiteral("key"))) {
        qCritical("--cert and --key are required");
        return 2;
    }
    standin::BackupService service;
    const QString port = args.value(QStringLiteral("port"));
    quint16 listening = 0;
    if (const int code = standin::startListening(port, [&] {
            if (args.isSet(QStringLiteral("seed")))
                service.seed(standin::loadSeedFile(args.value(QStringLiteral("seed"))));
            return listening =
                       service.start(args.value(QStringLiteral("cert")),
                                     args.value(QStringLiteral("key")), quint16(port.toUInt()));
        }))
        return code;
    qInfo("backup service stand-in on https://127.0.0.1:%u", listening);
    return app.exec();
}
