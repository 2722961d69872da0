// Decoding a members list against parsing the same text only (simdjson's
// full parse, the fastest reader in Debian), side by side; the same decode
// against the ordinary reading (nlohmann's document, then the records); and
// the validator's throughput, on 20,000 generated members.
#include "bench/side_by_side.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/repositories/record_io.h"
#include "velmaro_core/services/validator.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <random>

using namespace velmaro;

namespace {

constexpr int memberCount = 20000;

std::string membersText() {
    static const char *names[] = {"Giulia", "Marco",  "Francesca", "Luca",   "Chiara",  "Andrea",
                                  "Sara",   "Matteo", "Elena",     "Davide", "Martina", "Simone"};
    static const char *surnames[] = {"Rossi", "Bianchi", "Romano",  "Colombo",
                                     "Ricci", "Marino",  "Greco",   "Bruno",
                                     "Gallo", "Conti",   "De Luca", "D'Angelo"};
    static const char *cities[] = {"Roma", "Milano", "Torino", "Napoli", "Bologna", "Firenze"};
    std::mt19937 rng(42);
    auto pick = [&](auto &arr) { return arr[rng() % std::size(arr)]; };
    auto date = [&](int fromYear, int spanYears) {
        const auto d = DateTime::fromLocal(fromYear + int(rng() % spanYears), 1 + rng() % 12,
                                           1 + rng() % 28, rng() % 24, rng() % 60);
        return d.toIso8601().toStdString();
    };
    Json list = Json::array();
    for (int i = 1; i <= memberCount; ++i) {
        User u;
        u.id = i;
        u.name = QString::fromUtf8(pick(names));
        u.surname = QString::fromUtf8(pick(surnames));
        u.birthday = DateTime::parse(QString::fromStdString(date(1960, 45)));
        u.birthdayCity = QString::fromUtf8(pick(cities));
        u.gender = (i % 2) ? QStringLiteral("Maschio") : QStringLiteral("Femmina");
        u.address = QStringLiteral("Via Garibaldi %1").arg(i % 200);
        u.fiscalCode = QStringLiteral("RSSMRA80A01H501U");
        u.city = QString::fromUtf8(pick(cities));
        u.zipCode = 100 + int(rng() % 90000);
        u.province = QStringLiteral("RM");
        u.phone = QStringLiteral("33%1").arg(10000000 + rng() % 89999999);
        if (i % 3 == 0) u.email = QStringLiteral("socio%1@example.it").arg(i);
        u.publicNote = (i % 5 == 0) ? QStringLiteral("Portare certificato") : QString();
        u.subscriptionExpiration = DateTime::parse(QString::fromStdString(date(2024, 3)));
        u.affiliationExpiration = DateTime::parse(QString::fromStdString(date(2024, 3)));
        if (i % 4)
            u.medicalCertificateExpiration = DateTime::parse(QString::fromStdString(date(2024, 3)));
        u.imagePath = QStringLiteral("users/%1/image.jpg").arg(i);
        u.flagged = int(i % 17 == 0);
        u.archived = 0;
        u.fendra = int(i % 9 == 0);
        u.forceBlock = 0;
        u.creation = DateTime::parse(QString::fromStdString(date(2019, 6)));
        list.push_back(u.toJson());
    }
    return list.dump();
}

const std::string &text() {
    static const std::string t = membersText();
    return t;
}

// Reading the members (parse and decode) against parsing the same text only:
// what the records add on top of the JSON parser.
void DecodeUsers_OverParseOnly(benchmark::State &state) {
    const QByteArray bytes = QByteArray::fromStdString(text()); // outside the timed loop
    const simdjson::padded_string padded(text());
    simdjson::dom::parser parser;
    // Each side's copy of the text is made outside its time, as a stream's
    // message or an answer comes: a text of its own.
    bench::sideBySideTimed(
        state, "decode",
        [&] {
            QByteArray own(bytes.constData(), bytes.size());
            QElapsedTimer t;
            t.start();
            const QList<User> users = records::listFromText<User>(std::move(own));
            benchmark::DoNotOptimize(users.constData());
            return double(t.nsecsElapsed()) / 1e6;
        },
        "parse",
        [&] {
            QElapsedTimer t;
            t.start();
            simdjson::dom::element doc;
            if (parser.parse(padded).get(doc)) state.SkipWithError("parse failed");
            benchmark::DoNotOptimize(doc);
            return double(t.nsecsElapsed()) / 1e6;
        });
    state.counters["bytes"] = double(text().size());
}
BENCHMARK(DecodeUsers_OverParseOnly)->Iterations(31)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same decode against the ordinary reading of the same text.
void DecodeUsers_OverOrdinaryReading(benchmark::State &state) {
    const QByteArray bytes = QByteArray::fromStdString(text());
    bench::sideBySide(
        state, "decode",
        [&] {
            const QList<User> users =
                records::listFromText<User>(QByteArray(bytes.constData(), bytes.size()));
            benchmark::DoNotOptimize(users.constData());
        },
        "ordinary",
        [&] {
            const QList<User> users =
                records::listFrom<User>(json::parse(std::string_view(text())));
            benchmark::DoNotOptimize(users.constData());
        });
}
BENCHMARK(DecodeUsers_OverOrdinaryReading)
    ->Iterations(11)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Validate(benchmark::State &state) {
    const Json doc = json::parse(std::string_view(text()));
    std::vector<User> users;
    for (const auto &item : doc)
        users.push_back(User::fromJson(item));
    const FixedClock clock(DateTime::fromLocal(2025, 3, 1, 10, 0));
    const Subscription sub{
        .userId = 1, .expiration = DateTime::fromLocal(2025, 3, 5), .accessesAvaiable = 3};
    for (auto _ : state) {
        for (const auto &u : users)
            benchmark::DoNotOptimize(Validator::validate(&sub, u, clock));
    }
    state.SetItemsProcessed(state.iterations() * qint64(users.size()));
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
