// The stand-in hosted backend for the demo and for trying the programs by hand:
//   standin_hosted_backend (--seed FILE | --demo) [--port N] [--anon-key KEY]
//                          [--token-lifetime SECONDS] [--fail-notifications]
// --demo seeds the data that goes with the local backend stand-in's demo data.
// Every server function call is printed as one JSON line on stdout;
// --fail-notifications answers "send-notification" with 500.
#include "standin/lib/demo_data.h"
#include "standin/lib/hosted_backend.h"
#include "standin/lib/hosted_demo_data.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"seed", "JSON file with accounts, tables and defaults.", "file"});
    parser.addOption({"demo", "Seed the demo gym (account palestra@demo.velmaro.it)."});
    parser.addOption({"port", "Port on 127.0.0.1 (0: any free one).", "port", "0"});
    parser.addOption({"anon-key", "The project's public key.", "key", "standin-anon-key"});
    parser.addOption(
        {"token-lifetime", "Lifetime of access tokens in seconds.", "seconds", "3600"});
    parser.addOption({"fail-notifications", "Answer every \"send-notification\" call with 500."});
    parser.process(app);

    standin::HostedBackend backend(parser.value("anon-key"));
    backend.setTokenLifetime(parser.value("token-lifetime").toLongLong());
    if (parser.isSet("seed")) {
        QFile f(parser.value("seed"));
        if (!f.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "cannot read " << f.fileName() << "\n";
            return 1;
        }
        try {
            backend.seed(velmaro::json::parse(f.readAll()));
        } catch (const velmaro::JsonError &e) {
            QTextStream(stderr) << f.fileName() << ": " << e.message() << "\n";
            return 1;
        }
    }
    if (parser.isSet("demo")) {
        const velmaro::DateTime today = velmaro::DateTime::now();
        standin::DemoDataOptions options;
        options.today = today;
        backend.seed(standin::makeHostedDemoSeed(standin::makeDemoData(options), {}, today));
    }
    if (parser.isSet("fail-notifications"))
        backend.setFunctionAnswer("send-notification", 500, {{"error", "notifica rifiutata"}});
    QObject::connect(&backend, &standin::HostedBackend::functionCalled, &backend, [&] {
        const auto &call = backend.functionCalls().back();
        const velmaro::Json line{{"function", call.name.toStdString()}, {"body", call.body}};
        QTextStream(stdout) << QString::fromStdString(line.dump()) << Qt::endl;
    });
    if (backend.listen(quint16(parser.value("port").toUInt())) == 0) {
        QTextStream(stderr) << "cannot listen on port " << parser.value("port") << "\n";
        return 1;
    }
    QTextStream(stdout) << "hosted backend on " << backend.url() << Qt::endl;
    return app.exec();
}
