// The cloud document database stand-in for the demo and for trying the
// updater by hand:
//   standin_cloud_documents [--project ID] [--version TEXT] [--port N]
// holds the collection "info" with one document whose "version" is TEXT.
// Change it while it runs as the service allows: PATCH of
//   http://127.0.0.1:PORT/v1/projects/ID/databases/(default)/documents/info/quorra
// with {"fields": {"version": {"stringValue": "1.2.0"}}}.
#include "standin/lib/cloud_documents.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Cloud document database stand-in (HTTP on 127.0.0.1)"));
    parser.addHelpOption();
    parser.addOption({"project", "The project's id.", "id", "standin-project"});
    parser.addOption({"version", "The announced version (none: an empty collection).", "text"});
    parser.addOption({"port", "Port on 127.0.0.1 (0: any free one).", "port", "0"});
    parser.process(app);

    standin::CloudDocuments documents(parser.value("project"));
    if (parser.isSet("version"))
        documents.setText(QStringLiteral("info"), QStringLiteral("quorra"),
                          QStringLiteral("version"), parser.value("version"));
    if (documents.listen(quint16(parser.value("port").toUInt())) == 0) {
        QTextStream(stderr) << "cannot listen on port " << parser.value("port") << "\n";
        return 1;
    }
    QTextStream(stdout) << "cloud documents at " << documents.url() << Qt::endl;
    return app.exec();
}
