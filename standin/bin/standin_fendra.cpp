// The training-program service stand-in for the demo and manual runs:
//   standin_fendra [--port N] [--username U --password P] [--seed FILE | --demo]
//                  [--cert local.pem --key local.key]
// Without a certificate it answers plain HTTP. --demo takes the demo gym's
// account and seeds a few accounts: two of demo members switched on for the
// service (kept while they qualify), one of a former member (the next sync
// deletes it) and one no longer active. Every request is written to stdout
// with its status and, for the changes, the answer.
#include "standin/lib/demo_data.h"
#include "standin/lib/fendra_backend.h"
#include "standin/lib/seed_file.h"
#include "standin/lib/start_listening.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

velmaro::Json demoSeed() {
    standin::DemoDataOptions options;
    options.today = velmaro::DateTime::now();
    options.activity = false;
    const velmaro::Json local = standin::makeDemoData(options);
    velmaro::Json accounts = velmaro::Json::array();
    for (const auto &user : local["users"]) {
        if (accounts.size() == 2) break;
        if (!user["email"].is_string() || user["fendra"] != 1) continue;
        accounts.push_back({{"Email", user["email"]},
                            {"Nome", user["name"]},
                            {"Cognome", user["surname"]},
                            {"Cel", user["phone"].is_string() ? user["phone"] : velmaro::Json("")},
                            {"Stato", "Attivo"}});
    }
    accounts.push_back({{"Email", "ex.iscritto@demo.velmaro.it"},
                        {"Nome", "Marco"},
                        {"Cognome", "Fabbri"},
                        {"Cel", ""},
                        {"Stato", "Attivo"}});
    accounts.push_back({{"Email", "sospesa@demo.velmaro.it"},
                        {"Nome", "Elena"},
                        {"Cognome", "Neri"},
                        {"Cel", ""},
                        {"Stato", "Disattivo"}});
    return velmaro::Json{{"accounts", accounts}};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const standin::FendraDemoAccount demo;
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Training-program service stand-in"));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0 picks a free one)."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("username"), QStringLiteral("The gym's account."), QStringLiteral("name"),
         demo.username},
        {QStringLiteral("password"), QStringLiteral("Its password."), QStringLiteral("password"),
         demo.password},
        {QStringLiteral("seed"), QStringLiteral("Seed with \"accounts\" (JSON)."),
         QStringLiteral("file")},
        {QStringLiteral("demo"), QStringLiteral("Seed a few accounts of the demo gym.")},
        {QStringLiteral("cert"), QStringLiteral("PEM certificate: answer over TLS."),
         QStringLiteral("file")},
        {QStringLiteral("key"), QStringLiteral("Its PEM private key."), QStringLiteral("file")},
    });
    args.process(app);

    standin::FendraBackend service(args.value(QStringLiteral("username")),
                                   args.value(QStringLiteral("password")));
    const QString port = args.value(QStringLiteral("port"));
    if (const int code = standin::startListening(port, [&] {
            if (args.isSet(QStringLiteral("seed")))
                service.seed(standin::loadSeedFile(args.value(QStringLiteral("seed"))));
            if (args.isSet(QStringLiteral("demo"))) service.seed(demoSeed());
            if (args.isSet(QStringLiteral("cert")))
                service.useCertificate(args.value(QStringLiteral("cert")),
                                       args.value(QStringLiteral("key")));
            return service.listen(quint16(port.toUInt()));
        }))
        return code;
    QTextStream out(stdout);
    out << "training-program service stand-in on " << service.url() << Qt::endl;
    QObject::connect(&service, &standin::FendraBackend::answered,
                     [&out](const standin::HttpRequest &r, const standin::HttpResponse &a) {
                         out << r.method << ' ' << r.path << ' ' << a.status;
                         // The account list holds the members' details: its size only.
                         if (r.method == "GET")
                             out << " (" << a.body.size() << " bytes)";
                         else
                             out << ' ' << a.body;
                         out << Qt::endl;
                     });
    return app.exec();
}
