#include "standin/lib/demo_data.h"

#include "velmaro_core/models/course.h"
#include "velmaro_core/models/entry.h"
#include "velmaro_core/models/plan.h"
#include "velmaro_core/models/product.h"
#include "velmaro_core/models/sale.h"
#include "velmaro_core/models/sale_installment.h"
#include "velmaro_core/models/shift.h"
#include "velmaro_core/models/subscription.h"
#include "velmaro_core/models/user.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <random>

namespace standin {

using namespace velmaro;

namespace {

const char *const femaleNames[] = {
    "Giulia",   "Francesca", "Chiara",   "Sara",   "Martina", "Elena",  "Alessia", "Valentina",
    "Federica", "Silvia",    "Laura",    "Anna",   "Giorgia", "Ilaria", "Roberta", "Paola",
    "Beatrice", "Marta",     "Alice",    "Aurora", "Sofia",   "Greta",  "Noemi",   "Camilla",
    "Eleonora", "Serena",    "Cristina", "Monica", "Simona",  "Daniela"};
const char *const maleNames[] = {
    "Marco",     "Luca",     "Andrea",   "Matteo",   "Davide",   "Simone",  "Alessandro", "Lorenzo",
    "Francesco", "Federico", "Riccardo", "Stefano",  "Giuseppe", "Antonio", "Giovanni",   "Paolo",
    "Roberto",   "Nicola",   "Tommaso",  "Gabriele", "Emanuele", "Daniele", "Michele",    "Fabio",
    "Claudio",   "Massimo",  "Pietro",   "Filippo",  "Edoardo",  "Leonardo"};
const char *const surnames[] = {
    "Rossi",     "Russo",   "Ferrari",   "Esposito",   "Bianchi",    "Romano",     "Colombo",
    "Ricci",     "Marino",  "Greco",     "Bruno",      "Gallo",      "Conti",      "De Luca",
    "Mancini",   "Costa",   "Giordano",  "Rizzo",      "Lombardi",   "Moretti",    "Barbieri",
    "Fontana",   "Santoro", "Mariani",   "Rinaldi",    "Caruso",     "Ferrara",    "Galli",
    "Martini",   "Leone",   "Longo",     "Gentile",    "Martinelli", "Vitale",     "Lombardo",
    "Serra",     "Coppola", "De Santis", "D'Angelo",   "Marchetti",  "Parisi",     "Villa",
    "Conte",     "Ferraro", "Ferri",     "Fabbri",     "Bianco",     "Marini",     "Grasso",
    "Valentini", "Messina", "Sala",      "De Angelis", "Gatti",      "Pellegrini", "Palumbo",
    "Sanna",     "Farina",  "Rizzi",     "Monti"};
const char *const jobs[] = {"Impiegato", "Insegnante",   "Studente",   "Infermiera",
                            "Ingegnere", "Commerciante", "Medico",     "Avvocato",
                            "Operaio",   "Architetto",   "Pensionato", "Libero professionista",
                            "Cuoco",     "Commessa"};
const char *const streets[] = {"Via Roma",    "Via Garibaldi",       "Corso Vittorio Emanuele",
                               "Via Mazzini", "Via Dante Alighieri", "Piazza della Repubblica",
                               "Via Cavour",  "Viale Europa",        "Via Marconi",
                               "Via Verdi",   "Via Leopardi",        "Via San Francesco"};

struct Town {
    const char *name, *province, *code;
    int zip;
};
// Real municipalities with their cadastral codes and first postal code.
const Town towns[] = {{"Bologna", "BO", "A944", 40121},
                      {"Casalecchio di Reno", "BO", "B880", 40033},
                      {"San Lazzaro di Savena", "BO", "H945", 40068},
                      {"Imola", "BO", "E289", 40026},
                      {"Modena", "MO", "F257", 41121},
                      {"Ferrara", "FE", "D548", 44121},
                      {"Roma", "RM", "H501", 118},
                      {"Milano", "MI", "F205", 20121},
                      {"Napoli", "NA", "F839", 80121},
                      {"Firenze", "FI", "D612", 50121},
                      {"Torino", "TO", "L219", 10121},
                      {"Palermo", "PA", "G273", 90121},
                      {"Bari", "BA", "A662", 70121},
                      {"Verona", "VR", "L781", 37121}};

const char monthLetters[] = "ABCDEHLMPRST";

QString lettersOf(const QString &text, bool consonants) {
    QString out;
    for (QChar c : text.toUpper()) {
        if (c < u'A' || c > u'Z') continue;
        const bool vowel = QStringLiteral("AEIOU").contains(c);
        if (vowel != consonants) out += c;
    }
    return out;
}

QString nameWithAccentsFolded(const QString &s) {
    QString folded = s.normalized(QString::NormalizationForm_D);
    folded.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    return folded;
}

} // namespace

QString demoTaxCode(const QString &name, const QString &surname, QDate birthday, bool female,
                    const QString &placeCode) {
    const QString s = nameWithAccentsFolded(surname), n = nameWithAccentsFolded(name);
    QString code = (lettersOf(s, true) + lettersOf(s, false) + QStringLiteral("XXX")).left(3);
    const QString nc = lettersOf(n, true);
    code += nc.size() >= 4 ? QString(nc[0]) + nc[2] + nc[3]
                           : (nc + lettersOf(n, false) + QStringLiteral("XXX")).left(3);
    code += QString::number(birthday.year()).mid(2, 2);
    code += QChar::fromLatin1(monthLetters[birthday.month() - 1]);
    code += QStringLiteral("%1").arg(birthday.day() + (female ? 40 : 0), 2, 10, QChar(u'0'));
    code += placeCode;
    static const int odd[] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                              20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - u'A';
        sum += (i % 2 == 0) ? odd[v] : v;
    }
    return code + QChar(u'A' + sum % 26);
}

Json makeDemoData(const DemoDataOptions &options) {
    std::mt19937 rng(options.seed);
    auto below = [&](int n) { return int(rng() % quint32(n)); };
    auto chance = [&](int percent) { return below(100) < percent; };
    auto pick = [&](const auto &list) { return list[below(int(std::size(list)))]; };
    const DateTime today = DateTime::fromDate(options.today.toLocal().date());
    auto at = [&](int daysFromToday, int hour = 0, int minute = 0) {
        return today.addDays(daysFromToday).addSecs(hour * 3600 + minute * 60);
    };
    // Mostly in order, some expiring within ten days, some expired.
    auto expiry = [&] {
        const int roll = below(100);
        if (roll < 12) return at(-1 - below(120));
        if (roll < 22) return at(below(10));
        return at(10 + below(340));
    };

    Json out = Json::object();

    Json users = Json::array();
    for (int i = 1; i <= options.members; ++i) {
        const bool female = chance(52);
        User u;
        u.id = i;
        u.name = QString::fromUtf8(female ? pick(femaleNames) : pick(maleNames));
        u.surname = QString::fromUtf8(pick(surnames));
        const QDate birthday = QDate(1950 + below(58), 1 + below(12), 1 + below(28));
        u.birthday = DateTime::fromDate(birthday);
        const Town &born = pick(towns);
        const Town &lives = chance(70) ? towns[below(6)] : pick(towns);
        u.birthdayCity = QString::fromUtf8(born.name);
        u.gender = female ? QStringLiteral("Femmina") : QStringLiteral("Maschio");
        u.job = QString::fromUtf8(pick(jobs));
        u.fiscalCode =
            demoTaxCode(*u.name, *u.surname, birthday, female, QString::fromLatin1(born.code));
        u.address =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(pick(streets))).arg(1 + below(120));
        u.city = QString::fromUtf8(lives.name);
        u.zipCode = lives.zip;
        u.province = QString::fromLatin1(lives.province);
        u.phone = QStringLiteral("3%1%2 %3")
                      .arg(2 + below(8))
                      .arg(below(10))
                      .arg(1000000 + below(9000000));
        if (chance(20)) {
            u.phone2 = QStringLiteral("051 %1").arg(200000 + below(700000));
            u.phone2Type = QStringLiteral("Casa");
        }
        if (chance(70)) {
            QString local = (*u.name + u'.' + *u.surname).toLower();
            local.remove(u' ').remove(u'\'');
            u.email = QStringLiteral("%1%2@%3").arg(local).arg(
                chance(40) ? QString::number(below(99)) : QString(),
                QString::fromLatin1(
                    pick(std::array{"gmail.com", "libero.it", "outlook.it", "yahoo.it"})));
        }
        if (chance(15)) u.publicNote = QStringLiteral("Portare il certificato medico aggiornato");
        if (chance(10)) u.privateNote = QStringLiteral("Preferisce essere contattato la sera");
        if (chance(92)) u.subscriptionExpiration = expiry();
        if (chance(85)) u.affiliationExpiration = expiry();
        if (chance(88)) u.medicalCertificateExpiration = expiry();
        u.flagged = int(chance(5));
        u.archived = int(chance(4));
        u.fendra = int(chance(20));
        u.forceBlock = int(chance(2));
        u.creation = chance(8) ? at(-below(30), 9 + below(10), below(60))
                               : at(-30 - below(1100), 9 + below(10), below(60));
        users.push_back(u.toJson());
    }
    out["users"] = std::move(users);
    if (!options.activity) return out;

    struct DemoCourse {
        const char *name, *description, *difficulty, *trainer;
        int kcal, minutes, daily;
        std::vector<std::tuple<int, int, int>> shifts; // weekday, hour, minute
        int seats, bookable;
    };
    const std::vector<DemoCourse> demoCourses = {
        {"Sala pesi",
         "Accesso libero alla sala attrezzi",
         "Tutti i livelli",
         "Marco Bellini",
         400,
         90,
         1,
         {{1, 7, 0}, {2, 7, 0}, {3, 7, 0}, {4, 7, 0}, {5, 7, 0}, {6, 9, 0}},
         40,
         0},
        {"Pilates",
         "Tonificazione e postura sul tappetino",
         "Principiante",
         "Giulia Ferri",
         250,
         55,
         1,
         {{1, 18, 0}, {3, 18, 0}, {5, 12, 30}},
         14,
         1},
        {"Yoga",
         "Hatha yoga, respirazione e allungamento",
         "Tutti i livelli",
         "Sara Conti",
         200,
         60,
         1,
         {{2, 19, 0}, {4, 19, 0}, {6, 10, 0}},
         16,
         1},
        {"Spinning",
         "Allenamento cardio su bike a ritmo di musica",
         "Intermedio",
         "Luca Moretti",
         600,
         45,
         1,
         {{1, 19, 30}, {3, 19, 30}, {5, 18, 30}},
         20,
         1},
        {"Functional training",
         "Circuiti a corpo libero e piccoli attrezzi",
         "Avanzato",
         "Davide Serra",
         550,
         50,
         1,
         {{2, 18, 0}, {4, 18, 0}, {6, 11, 0}},
         12,
         1},
        {"Zumba",
         "Fitness a ritmo di musica latina",
         "Principiante",
         "Valentina Rizzo",
         450,
         60,
         1,
         {{2, 20, 0}, {5, 20, 0}},
         25,
         1},
    };
    struct PlanSeed {
        const char *name, *description;
        int cents, days;
    };
    const std::vector<PlanSeed> planSeeds = {
        {"Mensile", "Un mese di accessi", 5000, 30},
        {"Trimestrale", "Tre mesi di accessi", 13500, 90},
        {"Semestrale", "Sei mesi di accessi", 25000, 180},
        {"Annuale", "Dodici mesi di accessi", 45000, 365},
    };
    Json courses = Json::array(), plans = Json::array();
    std::vector<Plan> allPlans;
    int shiftId = 1, planId = 1;
    for (size_t c = 0; c < demoCourses.size(); ++c) {
        const DemoCourse &demo = demoCourses[c];
        Course course;
        course.id = int(c) + 1;
        course.name = QString::fromUtf8(demo.name);
        course.description = QString::fromUtf8(demo.description);
        course.difficulty = QString::fromUtf8(demo.difficulty);
        course.trainer = QString::fromUtf8(demo.trainer);
        course.kcal = demo.kcal;
        course.meanDuration = demo.minutes;
        course.dailyAccesses = demo.daily;
        for (const auto &[day, hour, minute] : demo.shifts) {
            Shift s;
            s.id = shiftId++;
            s.courseId = *course.id;
            s.dayOfWeek = day;
            s.start = TimeOfDay(hour, minute);
            s.end = s.start.addMinutes(demo.minutes);
            s.maxSeats = demo.seats;
            s.name = course.name;
            s.trainer = course.trainer;
            s.bookable = demo.bookable;
            if (demo.bookable) s.bookableOffsetMinutes = 2880;
            course.shifts.push_back(s);
        }
        courses.push_back(course.toJson());
        // Dearer plans for the classes than for the weights room.
        for (const PlanSeed &p : planSeeds) {
            const int cents = p.cents + (c == 0 ? 0 : 1000 * int(c % 3));
            Plan plan{.id = planId++,
                      .name = QString::fromUtf8(p.name),
                      .description = QString::fromUtf8(p.description),
                      .price = cents / 100.0,
                      .validityDays = p.days,
                      .courseId = *course.id};
            allPlans.push_back(plan);
            plans.push_back(plan.toJson());
        }
    }
    out["courses"] = std::move(courses);
    out["plans"] = std::move(plans);

    struct ProductSeed {
        const char *name, *description;
        int cents;
    };
    const std::vector<ProductSeed> productSeeds = {
        {"Quota di iscrizione", "Iscrizione annuale alla palestra", 3000},
        {"Tesseramento sportivo", "Affiliazione all'ente sportivo", 1500},
        {"Acqua naturale 0,5 l", nullptr, 100},
        {"Barretta proteica", "Gusto cioccolato", 250},
        {"Shaker", "Shaker da 600 ml con logo", 800},
        {"Asciugamano", "Asciugamano in microfibra", 1200},
        {"Lucchetto armadietto", nullptr, 600},
        {"Integratore di sali minerali", "Confezione da 20 bustine", 1850},
    };
    Json products = Json::array();
    std::vector<Product> allProducts;
    for (size_t i = 0; i < productSeeds.size(); ++i) {
        Product p{.id = int(i) + 1,
                  .name = QString::fromUtf8(productSeeds[i].name),
                  .description = productSeeds[i].description
                                     ? std::optional(QString::fromUtf8(productSeeds[i].description))
                                     : std::nullopt,
                  .price = productSeeds[i].cents / 100.0};
        allProducts.push_back(p);
        products.push_back(p.toJson());
    }
    out["products"] = std::move(products);

    Json subscriptions = Json::array(), sales = Json::array(), entries = Json::array();
    int subscriptionId = 1, saleId = 1, installmentId = 1, entryId = 1;
    for (int userId = 1; userId <= options.members; ++userId) {
        if (!chance(85)) continue;
        const Plan &plan = allPlans[size_t(below(int(allPlans.size())))];
        const DateTime expiration = expiry();
        const DateTime bought = expiration.addDays(-plan.validityDays);
        Subscription sub{.id = subscriptionId++,
                         .userId = userId,
                         .courseId = plan.courseId,
                         .planId = plan.id,
                         .creation = bought.addSecs(3600 * (9 + below(10))),
                         .expiration = expiration,
                         .badgeCode = QStringLiteral("%1").arg(100000 + userId * 37 % 900000, 8, 10,
                                                               QChar(u'0')),
                         .accessesAvaiable = std::nullopt};
        if (plan.courseId == 1 && chance(20)) sub.accessesAvaiable = below(12);
        subscriptions.push_back(sub.toJson());

        Sale sale;
        sale.id = saleId++;
        sale.date = *sub.creation;
        sale.userId = userId;
        sale.planId = plan.id;
        Product planLine{.id = std::nullopt,
                         .name = plan.name,
                         .description = plan.description,
                         .price = plan.price};
        sale.products.push_back(planLine);
        int cents = int(std::lround(plan.price * 100));
        if (chance(35)) {
            const Product &extra = allProducts[size_t(below(int(allProducts.size())))];
            sale.products.push_back(extra);
            cents += int(std::lround(extra.price * 100));
        }
        sale.total = cents / 100.0;
        sale.paymentMethod = static_cast<PaymentMethod>(below(3));
        if (plan.validityDays >= 180 && chance(50)) {
            sale.installmentsEnabled = 1;
            sale.installments = SaleInstallment::generateSplit(2 + below(2), sale.date, sale.total);
            for (SaleInstallment &inst : sale.installments) {
                inst.id = installmentId++;
                inst.completed = inst.expiration.isBefore(today) && chance(85) ? 1 : 0;
            }
            sale.completed = SaleInstallment::computeStatus(sale.installments);
        } else {
            sale.completed = chance(93) ? 1 : 0;
        }
        if (chance(10)) sale.note = QStringLiteral("Pagamento concordato con la segreteria");
        sales.push_back(sale.toJson());

        // Entries of the last three weeks for members who still train.
        if (expiration.isBefore(at(-21))) continue;
        const int perWeek = 1 + below(4);
        for (int day = -21; day <= 0; ++day) {
            if (below(7) >= perWeek) continue;
            const DateTime when = at(day, 7 + below(14), below(60));
            if (!when.isBefore(options.today)) continue;
            Entry e;
            e.id = entryId++;
            e.userId = userId;
            e.subscriptionId = *sub.id;
            e.date = when;
            if (expiration.isBefore(when)) {
                e.response = EntryResponse::notValid;
                e.notEntryReasons = std::vector{EntryRejectionReason::abbonamentoScaduto};
            } else if (chance(3)) {
                e.response = EntryResponse::notValid;
                e.notEntryReasons = std::vector{EntryRejectionReason::fuoriFasciaOraria};
            } else {
                e.response = EntryResponse::valid;
                e.notEntryReasons = std::vector<EntryRejectionReason>{};
            }
            entries.push_back(e.toJson());
        }
    }
    out["subscriptions"] = std::move(subscriptions);
    out["sales"] = std::move(sales);
    out["entries"] = std::move(entries);

    Json schedule = Json::array();
    schedule.push_back(
        {{"id", "3f2b8c1e-6d4a-4f7e-9b5a-1c2d3e4f5a6b"}, {"dayOfWeek", 1}, {"start", "23:00"}});
    schedule.push_back(
        {{"id", "8a7b6c5d-4e3f-4a1b-8c9d-0e1f2a3b4c5d"}, {"dayOfWeek", 4}, {"start", "23:00"}});
    out["backupSchedule"] = std::move(schedule);
    return out;
}

} // namespace standin
