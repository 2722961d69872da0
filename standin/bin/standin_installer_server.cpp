// The web server of the update installers for the demo and manual runs:
//   standin_installer_server --file setup.exe [--port 0] [--answer
//   withLength|withoutLength|notFound|emptyBody] [--cut]
#include "standin/lib/installer_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Update installer server stand-in (HTTP on 127.0.0.1)"));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("file"), QStringLiteral("The installer to serve."), QStringLiteral("file")},
        {QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)."),
         QStringLiteral("port"), QStringLiteral("0")},
        {QStringLiteral("answer"),
         QStringLiteral("withLength, withoutLength, notFound or emptyBody."),
         QStringLiteral("answer"), QStringLiteral("withLength")},
        {QStringLiteral("cut"), QStringLiteral("Close the connection half-way.")},
    });
    args.process(app);
    QFile file(args.value(QStringLiteral("file")));
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical("--file: cannot read %s", qPrintable(file.fileName()));
        return 2;
    }
    const QString answer = args.value(QStringLiteral("answer"));
    using Answer = standin::InstallerServer::Answer;
    const std::pair<QString, Answer> answers[] = {
        {QStringLiteral("withLength"), Answer::withLength},
        {QStringLiteral("withoutLength"), Answer::withoutLength},
        {QStringLiteral("notFound"), Answer::notFound},
        {QStringLiteral("emptyBody"), Answer::emptyBody}};
    standin::InstallerServer server;
    bool known = false;
    for (const auto &[name, value] : answers) {
        if (name != answer) continue;
        server.setAnswer(value);
        known = true;
    }
    if (!known) {
        qCritical("--answer: unknown %s", qPrintable(answer));
        return 2;
    }
    server.setCutHalfway(args.isSet(QStringLiteral("cut")));
    const QString name = QFileInfo(file.fileName()).fileName();
    server.setFile(name, file.readAll());
    if (server.listen(quint16(args.value(QStringLiteral("port")).toUInt())) == 0) {
        qCritical("cannot listen on port %s", qPrintable(args.value(QStringLiteral("port"))));
        return 1;
    }
    QTextStream(stdout) << "installer at " << server.url(name) << Qt::endl;
    return app.exec();
}
