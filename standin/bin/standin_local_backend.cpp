// The local backend stand-in for the demo and manual runs:
//   standin_local_backend --port 3000 --cert local.pem --key local.key --seed seed.json [--files
//   DIR]
#include "standin/lib/local_backend.h"
#include "standin/lib/start_listening.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Local backend stand-in (HTTPS + WSS on 127.0.0.1)"));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)."),
         QStringLiteral("port"), QStringLiteral("3000")},
        {QStringLiteral("cert"), QStringLiteral("PEM certificate (standin_certificate makes one)."),
         QStringLiteral("file")},
        {QStringLiteral("key"), QStringLiteral("PEM private key."), QStringLiteral("file")},
        {QStringLiteral("seed"), QStringLiteral("Seed data (JSON)."), QStringLiteral("file")},
        {QStringLiteral("files"), QStringLiteral("Folder of the member files."),
         QStringLiteral("dir")},
    });
    args.process(app);
    if (!args.isSet(QStringLiteral("cert")) || !args.isSet(QStringLiteral("key"))) {
        qCritical("--cert and --key are required");
        return 2;
    }
    standin::LocalBackend backend;
    if (args.isSet(QStringLiteral("files")))
        backend.setFilesFolder(args.value(QStringLiteral("files")));
    const QString port = args.value(QStringLiteral("port"));
    quint16 listening = 0;
    if (const int code = standin::startListening(port, [&] {
            if (args.isSet(QStringLiteral("seed")))
                backend.seed(standin::loadSeedFile(args.value(QStringLiteral("seed"))));
            return listening =
                       backend.start(args.value(QStringLiteral("cert")),
                                     args.value(QStringLiteral("key")), quint16(port.toUInt()));
        }))
        return code;
    qInfo("local backend stand-in on https://127.0.0.1:%u (%zu members, files in %s)", listening,
          backend.users.rows.size(), qPrintable(backend.filesFolder()));
    return app.exec();
}
