// Pushes an entry to the local backend stand-in as the gate would, so that a
// running monitor shows it:
//   standin_gate --port 3000 --cert local.pem --user 1 [--response notValid]
//                [--reasons bloccato,rateNonSaldate]
#include "velmaro_core/models/entry.h"
#include "velmaro_core/platform/local_tls.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>

#include <cstdio>

using velmaro::Entry;

namespace {
QString value(const QCommandLineParser &args, const char *name) {
    return args.value(QString::fromLatin1(name));
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Pushes an entry as the gate would"));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port of the stand-in."), QStringLiteral("port"),
         QStringLiteral("3000")},
        {QStringLiteral("cert"), QStringLiteral("The stand-in's PEM certificate."),
         QStringLiteral("file")},
        {QStringLiteral("user"), QStringLiteral("Member id."), QStringLiteral("id")},
        {QStringLiteral("subscription"), QStringLiteral("Subscription id (the member's id)."),
         QStringLiteral("id")},
        {QStringLiteral("response"), QStringLiteral("valid or notValid."), QStringLiteral("name"),
         QStringLiteral("valid")},
        {QStringLiteral("reasons"), QStringLiteral("Refusal reasons, comma-separated."),
         QStringLiteral("names")},
    });
    args.process(app);
    bool ok = false;
    const int user = value(args, "user").toInt(&ok);
    if (!ok || !args.isSet(QStringLiteral("cert"))) {
        std::fprintf(stderr, "--user and --cert are required\n");
        return 2;
    }
    QFile pem(value(args, "cert"));
    if (!pem.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the certificate\n");
        return 2;
    }
    const QSslCertificate certificate(pem.readAll(), QSsl::Pem);
    const velmaro::LocalServicesTrust trust(velmaro::LocalServicesTrust::sha256Of(certificate));

    Entry entry;
    entry.userId = user;
    entry.subscriptionId =
        args.isSet(QStringLiteral("subscription")) ? value(args, "subscription").toInt() : user;
    entry.date = velmaro::DateTime::now();
    std::vector<velmaro::EntryRejectionReason> reasons;
    try {
        entry.response = velmaro::json::as<velmaro::EntryResponse>(
            velmaro::Json(value(args, "response").toStdString()), "response");
        for (const QString &name : value(args, "reasons").split(u',', Qt::SkipEmptyParts))
            reasons.push_back(velmaro::json::as<velmaro::EntryRejectionReason>(
                velmaro::Json(name.trimmed().toStdString()), "reasons"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    entry.notEntryReasons = reasons;

    QNetworkAccessManager manager;
    QNetworkRequest request(
        QUrl(QStringLiteral("https://127.0.0.1:%1/gate/entries").arg(value(args, "port"))));
    request.setSslConfiguration(trust.clientConfiguration());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = manager.post(request, QByteArray::fromStdString(entry.toJson().dump()));
    trust.guard(reply);
    QObject::connect(reply, &QNetworkReply::finished, &app, [reply] {
        const QByteArray answer = reply->readAll();
        if (reply->error() != QNetworkReply::NoError) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(reply->errorString()), answer.constData());
            QCoreApplication::exit(1);
            return;
        }
        std::printf("%s\n", answer.constData());
        QCoreApplication::exit(0);
    });
    return app.exec();
}
