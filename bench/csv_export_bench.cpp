// Exporting 20,000 members to CSV next to writing the very same bytes with
// one QSaveFile write: the gap is what building the text costs. The export
// is CsvUtils' over the members' JSON maps ("ratio"); "with_tojson" adds
// turning each member into its map first, as the members screen does. The
// three alternate in the same loop, round after round; the counters give
// the median ratio and its spread (lowest and highest round), wall time.
#include "standin/lib/demo_data.h"

#include "velmaro/frame/csv_utils.h"
#include "velmaro_core/models/user.h"
#include "velmaro_core/util/csv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

using namespace velmaro;

namespace {

constexpr int members = 20000;

QList<User> demoMembers() {
    standin::DemoDataOptions options;
    options.members = members;
    options.activity = false;
    options.today = DateTime::fromLocal(2025, 3, 1, 10, 0);
    const Json seed = standin::makeDemoData(options);
    QList<User> users;
    for (const auto &j : seed.at("users"))
        users.push_back(User::fromJson(j));
    return users;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename F> double millis(F &&f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_ExportMembersVsOneWrite(benchmark::State &state) {
    QTemporaryDir dir;
    const QList<User> users = demoMembers();
    QList<Json> prepared;
    for (const auto &u : users)
        prepared.push_back(u.toJson());
    const QByteArray bytes = csv::fromRows(prepared);

    std::vector<double> exportMs, withToJsonMs, writeMs, ratios, withToJsonRatios;
    for (auto _ : state) {
        const double exported =
            millis([&] { CsvUtils::exportToCsv(prepared, QStringLiteral("Utenti"), dir.path()); });
        const double written = millis([&] {
            QSaveFile file(dir.filePath(QStringLiteral("Copia.csv")));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.commit())
                state.SkipWithError("write failed");
        });
        const double withToJson = millis([&] {
            QList<Json> rows;
            rows.reserve(users.size());
            for (const auto &u : users)
                rows.push_back(u.toJson());
            CsvUtils::exportToCsv(rows, QStringLiteral("Utenti"), dir.path());
        });
        exportMs.push_back(exported);
        writeMs.push_back(written);
        withToJsonMs.push_back(withToJson);
        ratios.push_back(exported / written);
        withToJsonRatios.push_back(withToJson / written);
    }
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    const auto [lo2, hi2] = std::minmax_element(withToJsonRatios.begin(), withToJsonRatios.end());
    state.counters["ratio_median"] = median(ratios);
    state.counters["ratio_min"] = *lo;
    state.counters["ratio_max"] = *hi;
    state.counters["with_tojson_ratio_median"] = median(withToJsonRatios);
    state.counters["with_tojson_ratio_min"] = *lo2;
    state.counters["with_tojson_ratio_max"] = *hi2;
    state.counters["export_ms_median"] = median(exportMs);
    state.counters["with_tojson_ms_median"] = median(withToJsonMs);
    state.counters["write_ms_median"] = median(writeMs);
    state.counters["text_ms"] = millis([&] { benchmark::DoNotOptimize(csv::fromRows(prepared)); });
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_ExportMembersVsOneWrite)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // Without TZ, glibc reads the zone file again at every local-time
    // conversion, which would swamp the figures.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Europe/Rome");
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
