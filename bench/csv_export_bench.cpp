// Exporting 20,000 members to CSV next to writing the very same bytes with
// one QSaveFile write: the gap is what building the text costs. The export
// builds its lines straight from the records (csv::fromRecords); a second
// pair measures the way through each member's JSON map (toJson, then
// fromRows) beside the same write. Subject and baseline alternate in the
// same loop, round after round; the counters give the median ratio and its
// spread (lowest and highest round), wall time.
#include "bench/side_by_side.h"
#include "bench/support/bench_main.h"
#include "standin/lib/demo_data.h"

#include "velmaro_core/models/user.h"
#include "velmaro_core/util/csv.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace velmaro;

namespace {

constexpr int members = 20000;

// The members as the members list holds them.
const QList<std::shared_ptr<User>> &demoMembers() {
    static const QList<std::shared_ptr<User>> users = [] {
        standin::DemoDataOptions options;
        options.members = members;
        options.activity = false;
        options.today = DateTime::fromLocal(2025, 3, 1, 10, 0);
        const Json seed = standin::makeDemoData(options);
        QList<std::shared_ptr<User>> out;
        for (const auto &j : seed.at("users"))
            out.push_back(std::make_shared<User>(User::fromJson(j)));
        return out;
    }();
    return users;
}

void writeOnce(benchmark::State &state, const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        state.SkipWithError("write failed");
}

void BM_ExportFromRecordsVsOneWrite(benchmark::State &state) {
    QTemporaryDir dir;
    const auto &users = demoMembers();
    const QByteArray bytes = csv::fromRecords(users);
    bench::sideBySide(
        state, "export",
        [&] { csv::writeFile(csv::fromRecords(users), QStringLiteral("Utenti"), dir.path()); },
        "write", [&] { writeOnce(state, dir.filePath(QStringLiteral("Copia.csv")), bytes); });
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_ExportFromRecordsVsOneWrite)
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ExportThroughJsonVsOneWrite(benchmark::State &state) {
    QTemporaryDir dir;
    const auto &users = demoMembers();
    const QByteArray bytes = csv::fromRecords(users);
    bench::sideBySide(
        state, "export_through_json",
        [&] {
            QList<Json> rows;
            rows.reserve(users.size());
            for (const auto &u : users)
                rows.push_back(u->toJson());
            csv::writeFile(rows, QStringLiteral("Utenti"), dir.path());
        },
        "write", [&] { writeOnce(state, dir.filePath(QStringLiteral("Copia.csv")), bytes); });
}
BENCHMARK(BM_ExportThroughJsonVsOneWrite)
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
