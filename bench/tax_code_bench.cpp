// Municipality search on the indexed table against decoding the embedded
// document at every call, and the tax-code operations that use them.
#include "bench/side_by_side.h"
#include "velmaro_core/services/city_utils.h"
#include "velmaro_core/services/fiscal_code.h"

#include <benchmark/benchmark.h>

using namespace velmaro;

namespace {

const char *const queries[] = {"roma", "san", "a", "zzz"};

QString query(const benchmark::State &state) {
    return QString::fromLatin1(queries[state.range(0)]);
}

// A search on the indexed table against what it cost when the document was
// decoded for each search, side by side.
void GetByName_IndexedOverDecodedPerCall(benchmark::State &state) {
    CityUtils::cities(); // the one decoding, outside the measure
    const QString text = query(state);
    const QString needle = text.toLower().trimmed();
    size_t found = 0;
    bench::sideBySide(
        state, "indexed",
        [&] {
            auto result = CityUtils::getByName(text);
            found = result.size();
            benchmark::DoNotOptimize(result);
        },
        "decoded",
        [&] {
            std::vector<City> result;
            for (City &c : CityUtils::decodeDocument())
                if (c.name.toLower().trimmed().contains(needle)) result.push_back(std::move(c));
            benchmark::DoNotOptimize(result);
        });
    state.SetLabel(queries[state.range(0)] + std::string(": ") + std::to_string(found));
}
BENCHMARK(GetByName_IndexedOverDecodedPerCall)
    ->DenseRange(0, 3)
    ->Iterations(31)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void GetByCode_Indexed(benchmark::State &state) {
    CityUtils::cities();
    const QString code = QStringLiteral("H501");
    for (auto _ : state)
        benchmark::DoNotOptimize(CityUtils::getByCode(code));
}
BENCHMARK(GetByCode_Indexed)->Unit(benchmark::kNanosecond)->UseRealTime();

void DecodeFromCard(benchmark::State &state) {
    CityUtils::cities();
    const QString card = QStringLiteral("%RSSMRA80A01H501UROSSI  MARIO_____________________?");
    for (auto _ : state)
        benchmark::DoNotOptimize(FiscalCode::decodeFromCard(card));
}
BENCHMARK(DecodeFromCard)->Unit(benchmark::kMicrosecond)->UseRealTime();

void GenerateFiscalCode(benchmark::State &state) {
    Person p;
    p.name = QStringLiteral("Gianfranco");
    p.surname = QStringLiteral("Dell'Orto");
    p.city = CityUtils::getByCode(QStringLiteral("H501")).at(0);
    p.birthday = DateTime::fromLocal(1980, 1, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(FiscalCode::generateFiscalCode(p));
}
BENCHMARK(GenerateFiscalCode)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
