#include "velmaro_core/services/city_utils.h"

#include "velmaro_core/util/errors.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QThreadPool>

#include <algorithm>

// Resources of a static library must be registered by name before first use,
// and only outside any namespace.
static void registerMunicipalitiesResource() { Q_INIT_RESOURCE(municipalities); }

namespace velmaro {

namespace {

QByteArray readDocument() {
    static const bool registered = (registerMunicipalitiesResource(), true);
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/municipalities/comuni.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Elenco dei comuni non disponibile"));
    return file.readAll();
}

QString searchForm(const QString &text) { return text.toLower().trimmed(); }

// Names are searched in one buffer, each name followed by a NUL, so that one
// scan finds every match; a search text holds no NUL, so a match never spans
// two names.
constexpr QChar separator = QChar(0);

struct Index {
    std::vector<City> cities;
    QHash<QString, std::vector<int>> byCode;
    QString names;
    std::vector<qsizetype> starts; // where each name begins in `names`, then the end

    Index() {
        cities = CityUtils::decodeDocument();
        byCode.reserve(qsizetype(cities.size()));
        starts.reserve(cities.size() + 1);
        for (int i = 0; i < int(cities.size()); ++i) {
            byCode[cities[i].code].push_back(i);
            const QString name = searchForm(cities[i].name);
            if (name.contains(separator))
                throw Exception(QStringLiteral("Nome di comune non valido: %1").arg(name));
            starts.push_back(names.size());
            names += name;
            names += separator;
        }
        starts.push_back(names.size());
        names.squeeze();
    }
};

const Index &index() {
    static const Index built;
    return built;
}

} // namespace

void CityUtils::prepare() {
    // A function-local static is built once even when two threads ask at once.
    QThreadPool::globalInstance()->start([] {
        try {
            index();
        } catch (const std::exception &e) {
            // The first lookup on the UI thread builds it again and reports it.
            qWarning().noquote() << "town index not built:" << errorText(e);
        }
    });
}

std::vector<City> CityUtils::decodeDocument() {
    const Json document = json::parse(readDocument());
    if (!document.is_array())
        throw JsonError(QStringLiteral("Elenco dei comuni: atteso un elenco"));
    std::vector<City> out;
    out.reserve(document.size());
    for (const Json &item : document)
        out.push_back(City::fromJson(item));
    return out;
}

const std::vector<City> &CityUtils::cities() { return index().cities; }

std::vector<City> CityUtils::getByCode(const QString &code) {
    const Index &ix = index();
    std::vector<City> out;
    const auto it = ix.byCode.constFind(code);
    if (it == ix.byCode.cend()) return out;
    for (int i : *it)
        out.push_back(ix.cities[size_t(i)]);
    return out;
}

std::vector<City> CityUtils::getByName(const QString &text) {
    const Index &ix = index();
    const QString needle = searchForm(text);
    if (needle.isEmpty()) return ix.cities;
    std::vector<City> out;
    if (needle.contains(separator)) return out;
    const QStringView names(ix.names);
    qsizetype from = 0;
    size_t i = 0; // matches come in order: walk on to the name that holds one
    for (;;) {
        const qsizetype at = names.indexOf(needle, from);
        if (at < 0) break;
        while (ix.starts[i + 1] <= at)
            ++i;
        out.push_back(ix.cities[i]);
        from = ix.starts[i + 1];
    }
    return out;
}

} // namespace velmaro
