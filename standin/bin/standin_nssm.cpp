// Stands in for the service manager nssm, for the tests and the demo.
// Installed as "nssm/win64/nssm.exe" under the program folder, it is run
// like the real one:
//   nssm.exe restart|start|stop|status <service>
// The services come from "standin_nssm.json" beside it:
//   {"exitCode": <n>,                       every call ends with n (optional)
//    "services": {"<service>": {
//        "program": "<path>", "arguments": [...],   what runs the service (optional:
//                                                   without it the service only logs)
//        "port": <n>,                               ready once 127.0.0.1:n accepts
//        "log": "<path>", "errorLog": "<path>",     the service's log files
//        "exitCode": <n>}}}                         calls for this service end with n
// A started service runs on its own, its output appended to its log; its
// process id is kept in "<service>.pid" beside the stand-in. A service that
// does not start (it ends, or its port does not open within 60 s, room for a
// loaded machine) gets the reason appended to its error log, and the call
// ends with 1. Every call appends its arguments as one JSON line to
// "standin_nssm.log" beside it.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>

namespace {

using nlohmann::json;

QString besideMe(const QString &name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void append(const QString &path, const QByteArray &line) {
    if (path.isEmpty()) return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::Append)) f.write(line + '\n');
}

QByteArray stamped(const QString &text) {
    return (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + text).toUtf8();
}

QString text(const json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

bool alive(qint64 pid) {
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return false;
    // An ended child that nobody reaped is not running either.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

qint64 storedPid(const QString &service) {
    QFile f(besideMe(service + QStringLiteral(".pid")));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

void stop(const QString &service) {
    const qint64 pid = storedPid(service);
    QFile::remove(besideMe(service + QStringLiteral(".pid")));
    if (!alive(pid)) return;
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer t;
    t.start();
    while (alive(pid) && t.elapsed() < 5000)
        QThread::msleep(5);
    if (alive(pid)) ::kill(pid_t(pid), SIGKILL);
}

bool listening(int port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return socket.waitForConnected(200);
}

// Starts the service and waits until it listens; the reason when it does not.
QString start(const QString &service, const json &config) {
    const QString program = text(config, "program");
    if (program.isEmpty()) return {};
    QStringList arguments;
    if (const auto a = config.find("arguments"); a != config.end() && a->is_array())
        for (const auto &v : *a)
            if (v.is_string()) arguments << QString::fromStdString(v.get<std::string>());
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    const QString log = text(config, "log");
    if (!log.isEmpty()) {
        QDir().mkpath(QFileInfo(log).absolutePath());
        process.setStandardOutputFile(log, QIODevice::Append);
        process.setStandardErrorFile(log, QIODevice::Append);
    }
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
    QFile pidFile(besideMe(service + QStringLiteral(".pid")));
    if (pidFile.open(QIODevice::WriteOnly)) pidFile.write(QByteArray::number(pid));
    const int port = config.value("port", 0);
    if (port <= 0) return {};
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        if (!alive(pid))
            return QStringLiteral("%1 ended before listening on %2").arg(program).arg(port);
        if (listening(port)) return {};
        QThread::msleep(5);
    }
    return QStringLiteral("%1 is not listening on %2 after 60 s").arg(program).arg(port);
}

json readConfig() {
    QFile f(besideMe(QStringLiteral("standin_nssm.json")));
    if (!f.open(QIODevice::ReadOnly)) return json::object();
    json config = json::parse(f.readAll().toStdString(), nullptr, false);
    return config.is_object() ? config : json::object();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    json line = json::array();
    for (const QString &a : args)
        line.push_back(a.toStdString());
    append(besideMe(QStringLiteral("standin_nssm.log")),
           stamped(QString::fromStdString(line.dump())));

    const json config = readConfig();
    if (const auto code = config.find("exitCode");
        code != config.end() && code->is_number_integer())
        return code->get<int>();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: nssm.exe restart|start|stop|status <service>\n");
        return 1;
    }
    const QString command = args[0], service = args[1];
    const json services = config.value("services", json::object());
    const auto found = services.find(service.toStdString());
    if (found == services.end() || !found->is_object()) {
        std::fprintf(stderr, "%s: the specified service does not exist as an installed service.\n",
                     qPrintable(service));
        return 3;
    }
    const json &entry = *found;
    if (const auto code = entry.find("exitCode"); code != entry.end() && code->is_number_integer())
        return code->get<int>();

    const QString log = text(entry, "log");
    if (command == QLatin1String("status")) {
        std::printf("%s\n", alive(storedPid(service)) ? "SERVICE_RUNNING" : "SERVICE_STOPPED");
        return 0;
    }
    if (command != QLatin1String("restart") && command != QLatin1String("start") &&
        command != QLatin1String("stop")) {
        std::fprintf(stderr, "unknown command %s\n", qPrintable(command));
        return 1;
    }
    append(log, stamped(QStringLiteral("nssm: %1 %2").arg(command, service)));
    if (command == QLatin1String("start") && alive(storedPid(service))) return 0;
    if (command != QLatin1String("start")) stop(service);
    if (command == QLatin1String("stop")) return 0;
    const QString failure = start(service, entry);
    if (failure.isEmpty()) return 0;
    append(text(entry, "errorLog"), stamped(failure));
    std::fprintf(stderr, "%s: %s\n", qPrintable(service), qPrintable(failure));
    return 1;
}
