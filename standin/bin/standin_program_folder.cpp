// Writes a program folder for trying the desk program on the stand-ins:
//   standin_program_folder --home DIR --cert local.pem --key local.key --build BUILD
//                          --hosted-url URL [--anon-key KEY] [--local-port 3000]
//                          [--backup-port 3002] [--fendra-url URL]
// It holds installation.ini (the hosted stand-in, a fresh pass phrase, the
// local services' certificate and, with --fendra-url, the training-program
// stand-in with the members' password), the encrypted preferences (the local
// backend's address, the demo gym's in-app sync account with its sync switched
// on, the backup at close and, with --fendra-url, the gym's training-program
// account with its sync switched on), the demo
// seed, the entrance monitor of BUILD when it is built, and the
// service-manager stand-in as "nssm/win64/nssm.exe", set up to
// run the local backend and backup stand-ins of BUILD and to write their logs
// where the program's consoles read them. The backup service listens on the
// programs' fixed port, 3002, unless --backup-port moves it (the program then
// needs VELMARO_BACKUP_PORT to find it).
#include "standin/lib/demo_data.h"
#include "standin/lib/fendra_backend.h"
#include "standin/lib/hosted_demo_data.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/platform/program_folder.h"
#include "velmaro_core/platform/shell_utils.h"
#include "velmaro_core/preferences/preference.h"
#include "velmaro_core/preferences/secure_storage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

using velmaro::Json;

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        qCritical("cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

bool copyFile(const QString &from, const QString &to) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        qCritical("cannot copy %s to %s", qPrintable(from), qPrintable(to));
        return false;
    }
    return true;
}

QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

Json service(const velmaro::LocalService &s, const QString &program, const QStringList &arguments,
             int port) {
    Json entry{{"log", s.logFile.toStdString()}, {"errorLog", s.errorLogFile.toStdString()}};
    if (program.isEmpty()) return entry;
    Json args = Json::array();
    for (const QString &a : arguments)
        args.push_back(a.toStdString());
    entry["program"] = program.toStdString();
    entry["arguments"] = args;
    entry["port"] = port;
    return entry;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Program folder of the desk program for the demo on the stand-ins"));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("home"), QStringLiteral("The program folder to write."),
         QStringLiteral("dir")},
        {QStringLiteral("cert"), QStringLiteral("PEM certificate of the local services."),
         QStringLiteral("file")},
        {QStringLiteral("key"), QStringLiteral("Its PEM private key."), QStringLiteral("file")},
        {QStringLiteral("build"), QStringLiteral("The build tree with the stand-ins."),
         QStringLiteral("dir")},
        {QStringLiteral("hosted-url"), QStringLiteral("Address of the hosted stand-in."),
         QStringLiteral("url")},
        {QStringLiteral("anon-key"), QStringLiteral("Its public key."), QStringLiteral("key"),
         QStringLiteral("standin-anon-key")},
        {QStringLiteral("local-port"), QStringLiteral("Port of the local backend stand-in."),
         QStringLiteral("port"), QStringLiteral("3000")},
        {QStringLiteral("backup-port"), QStringLiteral("Port of the backup service stand-in."),
         QStringLiteral("port"), QStringLiteral("3002")},
        {QStringLiteral("fendra-url"),
         QStringLiteral("Address of the training-program stand-in: its sync is switched on."),
         QStringLiteral("url")},
    });
    args.process(app);
    for (const char *required : {"home", "cert", "key", "build", "hosted-url"}) {
        if (!args.isSet(QString::fromLatin1(required))) {
            qCritical("--%s is required", required);
            return 2;
        }
    }
    const QString home = QFileInfo(args.value(QStringLiteral("home"))).absoluteFilePath();
    const QString standins = QDir(QFileInfo(args.value(QStringLiteral("build"))).absoluteFilePath())
                                 .filePath(QStringLiteral("standin"));
    const int localPort = args.value(QStringLiteral("local-port")).toInt();
    const int backupPort = args.value(QStringLiteral("backup-port")).toInt();
    // Every path below comes from the program's own table.
    qputenv("VELMARO_HOME", QFile::encodeName(home));

    const QString certificate = velmaro::programPath(QStringLiteral("certs/local_services.pem"));
    const QString key = velmaro::programPath(QStringLiteral("certs/local_services.key"));
    if (!copyFile(args.value(QStringLiteral("cert")), certificate) ||
        !copyFile(args.value(QStringLiteral("key")), key))
        return 1;

    const standin::HostedDemoAccount account;
    const standin::FendraDemoAccount fendra;
    const bool withFendra = args.isSet(QStringLiteral("fendra-url"));
    QString ini =
        QStringLiteral("; The demo's installation: every service is a stand-in on 127.0.0.1.\n"
                       "[hosted]\nurl=%1\nanonKey=%2\ngymId=%3\n\n"
                       "[preferences]\npassphrase=%4\n\n"
                       "[local]\ncertificate=certs/local_services.pem\n")
            .arg(args.value(QStringLiteral("hosted-url")), args.value(QStringLiteral("anon-key")),
                 account.gymId, randomHex(16));
    if (withFendra)
        ini += QStringLiteral("\n[fendra]\nurl=%1\nmemberPassword=%2\n")
                   .arg(args.value(QStringLiteral("fendra-url")), fendra.memberPassword);
    if (!writeFile(velmaro::programPath(QStringLiteral("installation.ini")), ini.toUtf8()))
        return 1;
    velmaro::InstallationSettings::reset();

    // A fresh preferences file under the new pass phrase.
    velmaro::SecureStorage storage;
    QFile::remove(storage.filePath());
    using K = velmaro::PreferencesKeys;
    velmaro::Preference(K::localIP, storage).write(QStringLiteral("127.0.0.1"));
    velmaro::Preference(K::localPORT, storage).write(localPort);
    velmaro::Preference(K::emailSyncInApp, storage).write(account.email);
    velmaro::Preference(K::passwordSyncInApp, storage).write(account.password);
    velmaro::Preference(K::syncInApp, storage).write(true);
    velmaro::Preference(K::backupOnClose, storage).write(true);
    if (withFendra) {
        velmaro::Preference(K::fendraUsername, storage).write(fendra.username);
        velmaro::Preference(K::fendraPassword, storage).write(fendra.password);
        velmaro::Preference(K::syncInFendra, storage).write(true);
    }

    standin::DemoDataOptions options;
    options.today = velmaro::DateTime::now();
    const QString seed = velmaro::programPath(QStringLiteral("seed.json"));
    if (!writeFile(seed, QByteArray::fromStdString(standin::makeDemoData(options).dump(1, '\t'))))
        return 1;

    const QString nssm = velmaro::ShellUtils::serviceManagerPath();
    if (!copyFile(QDir(standins).filePath(QStringLiteral("standin_nssm")), nssm)) return 1;
    QFile::setPermissions(nssm, QFile::permissions(nssm) | QFileDevice::ExeOwner);
    const QStringList tls{QStringLiteral("--cert"), certificate, QStringLiteral("--key"), key};
    Json services = Json::object();
    services[velmaro::LocalService::backend().name.toStdString()] =
        service(velmaro::LocalService::backend(),
                QDir(standins).filePath(QStringLiteral("standin_local_backend")),
                QStringList{QStringLiteral("--port"), QString::number(localPort)} + tls +
                    QStringList{QStringLiteral("--seed"), seed, QStringLiteral("--files"),
                                velmaro::programPath(QStringLiteral("backend/files"))},
                localPort);
    services[velmaro::LocalService::backup().name.toStdString()] =
        service(velmaro::LocalService::backup(),
                QDir(standins).filePath(QStringLiteral("standin_backup_service")),
                QStringList{QStringLiteral("--port"), QString::number(backupPort)} + tls +
                    QStringList{QStringLiteral("--seed"), seed},
                backupPort);
    // The access-control service has no stand-in: its restarts are only logged.
    services[velmaro::LocalService::accessControl().name.toStdString()] =
        service(velmaro::LocalService::accessControl(), {}, {}, 0);
    const Json config{{"services", services}};
    if (!writeFile(QFileInfo(nssm).dir().filePath(QStringLiteral("standin_nssm.json")),
                   QByteArray::fromStdString(config.dump(2))))
        return 1;

    // The entrance monitor, where the main window's button starts it, with
    // its spoken alerts beside it.
    const QDir bin(QDir(QFileInfo(args.value(QStringLiteral("build"))).absoluteFilePath())
                       .filePath(QStringLiteral("bin")));
    const QString sorvik = bin.filePath(QStringLiteral("sorvik"));
    if (QFileInfo::exists(sorvik)) {
        const QString installed = velmaro::programPath(QStringLiteral("sorvik/sorvik.exe"));
        if (!copyFile(sorvik, installed)) return 1;
        QFile::setPermissions(installed, QFile::permissions(installed) | QFileDevice::ExeOwner);
        const QDir audios(bin.filePath(QStringLiteral("audios")));
        for (const QString &name : audios.entryList({QStringLiteral("*.mp3")}, QDir::Files))
            if (!copyFile(audios.filePath(name),
                          velmaro::programPath(QStringLiteral("sorvik/audios/") + name)))
                return 1;
    }

    qInfo("program folder %s written", qPrintable(home));
    return 0;
}
