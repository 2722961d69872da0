#include "tests/support/standins/local_backend_standin.h"

#include "standin/lib/demo_data.h"

#include <stdexcept>

namespace testsupport {

velmaro::Json smallSeed() {
    return parse(R"({
      "users": [
        {"id": 1, "name": "Mario", "surname": "Rossi", "birthday": "1980-01-01", "gender": "Maschio",
         "email": "mario.rossi@example.it", "phone": "333 1234567", "fendra": 1,
         "subscriptionExpiration": "2024-12-31", "affiliationExpiration": "2024-12-31",
         "medicalCertificateExpiration": "2024-12-31", "creation": "2024-05-10T09:00:00.000"},
        {"id": 2, "name": "Anna", "surname": "De Luca", "birthday": "2000-06-20", "gender": "Femmina",
         "publicNote": "Portare certificato", "archived": 1, "phone": "",
         "subscriptionExpiration": "2024-12-31", "affiliationExpiration": "2024-12-31",
         "medicalCertificateExpiration": "2024-05-01", "creation": "2023-01-01T09:00:00.000"},
        {"id": 3, "name": "Luca", "surname": "Bianchi", "birthday": "1990-05-16", "gender": "Maschio",
         "email": "luca&co@example.it", "privateNote": "Richiamare", "flagged": 1, "forceBlock": 1,
         "creation": "2024-04-01T09:00:00.000"}
      ],
      "subscriptions": [
        {"id": 1, "userId": 1, "courseId": 1, "planId": 1, "expiration": "2024-06-30", "badgeCode": "0001"},
        {"id": 2, "userId": 2, "courseId": 2, "planId": 2, "expiration": "2024-05-20", "badgeCode": "0002"}
      ],
      "entries": [
        {"id": 1, "userId": 1, "subscriptionId": 1, "date": "2024-05-14T08:00:00.000", "response": "valid", "notEntryReasons": []},
        {"id": 2, "userId": 1, "subscriptionId": 1, "date": "2024-05-02T18:30:00.000", "response": "valid", "notEntryReasons": []},
        {"id": 3, "userId": 2, "subscriptionId": 2, "date": "2024-04-01T19:00:00.000", "response": "notValid",
         "notEntryReasons": ["certificatoMedicoScaduto"]}
      ],
      "courses": [
        {"id": 1, "name": "Pilates", "shifts": [
          {"id": 1, "courseId": 1, "dayOfWeek": 1, "start": "18:00", "end": "19:00", "bookable": 1}]},
        {"id": 2, "name": "Yoga"}
      ],
      "plans": [
        {"id": 1, "courseId": 1, "name": "Mensile", "description": "Un mese", "price": 50, "validityDays": 30},
        {"id": 2, "courseId": 2, "name": "Trimestrale", "description": "Tre mesi", "price": 135.5, "validityDays": 90}
      ],
      "products": [{"id": 1, "name": "Acqua", "description": null, "price": 1.0}],
      "sales": [
        {"id": 1, "date": "2024-05-14T10:00:00.000", "userId": 1, "completed": 1, "total": 51.0,
         "paymentMethod": "card", "planId": 1,
         "products": [{"name": "Mensile", "description": "Un mese", "price": 50}, {"id": 1, "name": "Acqua", "price": 1.0}]},
        {"id": 2, "date": "2024-05-01T10:00:00.000", "userId": 2, "completed": 0, "total": 135.5,
         "paymentMethod": "cash", "planId": 2, "note": "Paga a rate", "installmentsEnabled": 1,
         "installments": [{"id": 1, "total": 67.75, "expiration": "2024-06-01", "completed": 0},
                          {"id": 2, "total": 67.75, "expiration": "2024-07-01", "completed": 0}]}
      ]
    })");
}

velmaro::Json demoSeed(velmaro::DateTime today) {
    standin::DemoDataOptions options;
    options.today = today;
    return standin::makeDemoData(options);
}

QStringList LocalBackendStandIn::takeRequests() {
    QStringList out;
    for (const auto &r : backend.requests())
        out << QString::fromUtf8(r.method + ' ' + r.target);
    backend.clearRequests();
    return out;
}

LocalBackendStandIn::LocalBackendStandIn(const velmaro::Json &seed, velmaro::DateTime now)
    : clock(now) {
    if (!files.isValid()) throw std::runtime_error("no folder for the stand-in's member files");
    backend.setClock(&clock);
    backend.setFilesFolder(files.path());
    backend.seed(seed);
    if (backend.start(trustedCertificate().certificate, trustedCertificate().key) == 0)
        throw std::runtime_error("the local backend stand-in did not start");
    useLocalServices(backend.port());
}

} // namespace testsupport
