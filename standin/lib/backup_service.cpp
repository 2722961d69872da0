#include "standin/lib/backup_service.h"

#include "velmaro_core/models/backup_shift.h"

namespace standin {

using namespace velmaro;

namespace {
HttpResponse ok(Json body) { return HttpResponse::json(okEnvelope(std::move(body))); }
HttpResponse refuse(const QString &reason, int status = 200) {
    return HttpResponse::json(refusalEnvelope(reason), status);
}

// A schedule entry as the service stores it, read as the client writes it so
// that a bad weekday or time is refused rather than kept.
Json scheduleEntry(const QByteArray &body) {
    const BackupShift shift = BackupShift::fromJson(json::parse(body));
    if (shift.dayOfWeek < 1 || shift.dayOfWeek > 7)
        throw Exception(QStringLiteral("Giorno della settimana non valido"));
    return shift.toJson();
}

Json::iterator findEntry(Json &schedule, const QString &id) {
    const std::string key = id.toStdString();
    return std::find_if(schedule.begin(), schedule.end(),
                        [&](const Json &e) { return e.value("id", std::string()) == key; });
}
} // namespace

BackupService::BackupService(QObject *parent) : QObject(parent), _clock(&Clock::system()) {
    _server.setHandler([this](const HttpRequest &r) { return handle(r); });
}

void BackupService::seed(const Json &data) {
    _schedule = Json::array();
    const auto it = data.find("backupSchedule");
    if (it != data.end() && it->is_array())
        for (const Json &e : *it)
            _schedule.push_back(e);
}

quint16 BackupService::start(const QString &certificatePath, const QString &keyPath, quint16 port) {
    _server.loadCertificate(certificatePath, keyPath);
    return _server.listen(port);
}

HttpResponse BackupService::handle(const HttpRequest &r) {
    const QStringList s = r.path.split(u'/').mid(1);
    try {
        if (s.value(0) != u"backup") return refuse(QStringLiteral("Percorso non trovato"), 404);
        if (s.size() == 1 && r.method == "POST") {
            _backups.push_back(_clock->now());
            qDebug() << "backup stand-in: backup taken";
            return ok(nullptr);
        }
        if (s.size() == 1 && r.method == "GET") return ok(_schedule);
        if (s.size() == 2 && s[1] == u"schedule" && r.method == "POST") {
            Json entry = scheduleEntry(r.body);
            if (findEntry(_schedule, QString::fromStdString(entry["id"])) != _schedule.end())
                return refuse(QStringLiteral("Orario di backup già presente"));
            _schedule.push_back(entry);
            return ok(entry);
        }
        if (s.size() == 2 && (r.method == "PUT" || r.method == "DELETE")) {
            const auto it = findEntry(_schedule, s[1]);
            if (it == _schedule.end())
                return refuse(QStringLiteral("Orario di backup non trovato"));
            if (r.method == "DELETE") {
                _schedule.erase(it);
                return ok(nullptr);
            }
            Json entry = scheduleEntry(r.body);
            entry["id"] = s[1].toStdString();
            *it = entry;
            return ok(entry);
        }
        return refuse(QStringLiteral("Percorso non trovato"), 404);
    } catch (const Exception &e) {
        return refuse(e.message(), 400);
    } catch (const std::exception &e) {
        return refuse(QString::fromUtf8(e.what()), 400);
    }
}

} // namespace standin
