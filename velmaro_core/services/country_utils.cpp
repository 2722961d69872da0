#include "velmaro_core/services/country_utils.h"

#include "velmaro_core/util/json.h"

#include <QFile>
#include <QHash>

// Resources of a static library must be registered by name before first use,
// and only outside any namespace.
static void registerForeignStatesResource() { Q_INIT_RESOURCE(foreign_states); }

namespace velmaro {

namespace {

struct State {
    const char *code;
    const char16_t *name;
};

// The sovereign states of the cadastral codes for foreign states (see
// data/foreign_states/SOURCE.md), in code order.
constexpr State states[] = {
    {"Z100", u"Albania"},
    {"Z101", u"Andorra"},
    {"Z102", u"Austria"},
    {"Z103", u"Belgio"},
    {"Z104", u"Bulgaria"},
    {"Z106", u"Città del Vaticano"},
    {"Z107", u"Danimarca"},
    {"Z109", u"Finlandia"},
    {"Z110", u"Francia"},
    {"Z112", u"Germania"},
    {"Z114", u"Regno Unito"},
    {"Z115", u"Grecia"},
    {"Z116", u"Irlanda"},
    {"Z117", u"Islanda"},
    {"Z119", u"Liechtenstein"},
    {"Z120", u"Lussemburgo"},
    {"Z121", u"Malta"},
    {"Z123", u"Monaco"},
    {"Z125", u"Norvegia"},
    {"Z126", u"Paesi Bassi"},
    {"Z127", u"Polonia"},
    {"Z128", u"Portogallo"},
    {"Z129", u"Romania"},
    {"Z130", u"San Marino"},
    {"Z131", u"Spagna"},
    {"Z132", u"Svezia"},
    {"Z133", u"Svizzera"},
    {"Z134", u"Ungheria"},
    {"Z138", u"Ucraina"},
    {"Z139", u"Bielorussia"},
    {"Z140", u"Moldova"},
    {"Z144", u"Estonia"},
    {"Z145", u"Lettonia"},
    {"Z146", u"Lituania"},
    {"Z148", u"Macedonia del Nord"},
    {"Z149", u"Croazia"},
    {"Z150", u"Slovenia"},
    {"Z153", u"Bosnia-Erzegovina"},
    {"Z154", u"Federazione russa"},
    {"Z155", u"Slovacchia"},
    {"Z156", u"Repubblica Ceca"},
    {"Z158", u"Serbia"},
    {"Z159", u"Montenegro"},
    {"Z200", u"Afghanistan"},
    {"Z203", u"Arabia Saudita"},
    {"Z204", u"Bahrein"},
    {"Z205", u"Bhutan"},
    {"Z206", u"Myanmar"},
    {"Z207", u"Brunei"},
    {"Z208", u"Cambogia"},
    {"Z209", u"Sri Lanka"},
    {"Z210", u"Cina"},
    {"Z211", u"Cipro"},
    {"Z213", u"Corea del Sud"},
    {"Z214", u"Corea del Nord"},
    {"Z215", u"Emirati Arabi Uniti"},
    {"Z216", u"Filippine"},
    {"Z219", u"Giappone"},
    {"Z220", u"Giordania"},
    {"Z222", u"India"},
    {"Z223", u"Indonesia"},
    {"Z224", u"Iran"},
    {"Z225", u"Iraq"},
    {"Z226", u"Israele"},
    {"Z227", u"Kuwait"},
    {"Z228", u"Laos"},
    {"Z229", u"Libano"},
    {"Z232", u"Maldive"},
    {"Z233", u"Mongolia"},
    {"Z234", u"Nepal"},
    {"Z235", u"Oman"},
    {"Z236", u"Pakistan"},
    {"Z237", u"Qatar"},
    {"Z240", u"Siria"},
    {"Z241", u"Thailandia"},
    {"Z242", u"Timor Leste"},
    {"Z243", u"Turchia"},
    {"Z246", u"Yemen"},
    {"Z247", u"Malaysia"},
    {"Z248", u"Singapore"},
    {"Z249", u"Bangladesh"},
    {"Z251", u"Vietnam"},
    {"Z252", u"Armenia"},
    {"Z253", u"Azerbaigian"},
    {"Z254", u"Georgia"},
    {"Z255", u"Kazakhstan"},
    {"Z256", u"Kirghizistan"},
    {"Z257", u"Tagikistan"},
    {"Z258", u"Turkmenistan"},
    {"Z259", u"Uzbekistan"},
    {"Z300", u"Namibia"},
    {"Z301", u"Algeria"},
    {"Z302", u"Angola"},
    {"Z305", u"Burundi"},
    {"Z306", u"Camerun"},
    {"Z307", u"Capo Verde"},
    {"Z308", u"Repubblica Centrafricana"},
    {"Z309", u"Ciad"},
    {"Z310", u"Comore"},
    {"Z311", u"Congo"},
    {"Z312", u"Repubblica Democratica del Congo"},
    {"Z313", u"Costa d'Avorio"},
    {"Z314", u"Benin"},
    {"Z315", u"Etiopia"},
    {"Z316", u"Gabon"},
    {"Z317", u"Gambia"},
    {"Z318", u"Ghana"},
    {"Z319", u"Guinea"},
    {"Z320", u"Guinea-Bissau"},
    {"Z321", u"Guinea Equatoriale"},
    {"Z322", u"Kenya"},
    {"Z325", u"Liberia"},
    {"Z326", u"Libia"},
    {"Z327", u"Madagascar"},
    {"Z328", u"Malawi"},
    {"Z329", u"Mali"},
    {"Z330", u"Marocco"},
    {"Z331", u"Mauritania"},
    {"Z332", u"Maurizio"},
    {"Z333", u"Mozambico"},
    {"Z334", u"Niger"},
    {"Z335", u"Nigeria"},
    {"Z336", u"Egitto"},
    {"Z337", u"Zimbabwe"},
    {"Z338", u"Ruanda"},
    {"Z341", u"Sao Tomé e Principe"},
    {"Z342", u"Seychelles"},
    {"Z343", u"Senegal"},
    {"Z344", u"Sierra Leone"},
    {"Z345", u"Somalia"},
    {"Z347", u"Sudafrica"},
    {"Z348", u"Sudan"},
    {"Z349", u"Eswatini"},
    {"Z351", u"Togo"},
    {"Z352", u"Tunisia"},
    {"Z353", u"Uganda"},
    {"Z354", u"Burkina Faso"},
    {"Z355", u"Zambia"},
    {"Z357", u"Tanzania"},
    {"Z358", u"Botswana"},
    {"Z359", u"Lesotho"},
    {"Z361", u"Gibuti"},
    {"Z368", u"Eritrea"},
    {"Z401", u"Canada"},
    {"Z404", u"Stati Uniti d'America"},
    {"Z502", u"Bahamas"},
    {"Z503", u"Costa Rica"},
    {"Z504", u"Cuba"},
    {"Z505", u"Repubblica Dominicana"},
    {"Z506", u"El Salvador"},
    {"Z507", u"Giamaica"},
    {"Z509", u"Guatemala"},
    {"Z510", u"Haiti"},
    {"Z511", u"Honduras"},
    {"Z512", u"Belize"},
    {"Z514", u"Messico"},
    {"Z515", u"Nicaragua"},
    {"Z516", u"Panama"},
    {"Z522", u"Barbados"},
    {"Z524", u"Grenada"},
    {"Z526", u"Dominica"},
    {"Z527", u"Santa Lucia"},
    {"Z528", u"Saint Vincent e Grenadine"},
    {"Z532", u"Antigua e Barbuda"},
    {"Z533", u"Saint Kitts e Nevis"},
    {"Z600", u"Argentina"},
    {"Z601", u"Bolivia"},
    {"Z602", u"Brasile"},
    {"Z603", u"Cile"},
    {"Z604", u"Colombia"},
    {"Z605", u"Ecuador"},
    {"Z606", u"Guyana"},
    {"Z608", u"Suriname"},
    {"Z610", u"Paraguay"},
    {"Z611", u"Perù"},
    {"Z612", u"Trinidad e Tobago"},
    {"Z613", u"Uruguay"},
    {"Z614", u"Venezuela"},
    {"Z700", u"Australia"},
    {"Z704", u"Figi"},
    {"Z711", u"Isole Marshall"},
    {"Z713", u"Nauru"},
    {"Z719", u"Nuova Zelanda"},
    {"Z724", u"Isole Salomone"},
    {"Z726", u"Samoa"},
    {"Z728", u"Tonga"},
    {"Z730", u"Papua Nuova Guinea"},
    {"Z731", u"Kiribati"},
    {"Z732", u"Tuvalu"},
    {"Z733", u"Vanuatu"},
    {"Z734", u"Palau"},
    {"Z735", u"Stati Federati di Micronesia"},
    {"Z907", u"Sud Sudan"},
};

} // namespace

const std::vector<Country> &CountryUtils::countries() {
    static const std::vector<Country> list = [] {
        std::vector<Country> out;
        out.reserve(std::size(states));
        for (const State &s : states)
            out.push_back({QString::fromUtf16(s.name), QString::fromLatin1(s.code)});
        return out;
    }();
    return list;
}

namespace {
// Every code of the agency's table with the first name it gives the code,
// for the codes the built-in list does not hold.
QHash<QString, QString> tableNames() {
    registerForeignStatesResource();
    QFile file(QStringLiteral(":/foreign_states/foreign_states.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Elenco degli stati esteri non disponibile"));
    const Json rows = json::parse(file.readAll());
    QHash<QString, QString> names;
    for (const Json &row : rows) {
        const QString code = json::required<QString>(row, "code");
        if (!names.contains(code)) names.insert(code, json::required<QString>(row, "name"));
    }
    return names;
}
} // namespace

std::vector<Country> CountryUtils::getByCode(const QString &code) {
    std::vector<Country> out;
    for (const Country &c : countries())
        if (c.code == code) out.push_back(c);
    if (!out.empty()) return out;
    static const QHash<QString, QString> others = tableNames();
    if (const auto it = others.constFind(code); it != others.cend()) out.push_back({*it, code});
    return out;
}

} // namespace velmaro
