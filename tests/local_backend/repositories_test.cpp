#include "tests/support/standins/local_backend_standin.h"

#include "tests/support/async.h"
#include "velmaro_core/local/api_service.h"
#include "velmaro_core/platform/installation_settings.h"
#include "velmaro_core/repositories/course_repository.h"
#include "velmaro_core/repositories/entry_repository.h"
#include "velmaro_core/repositories/file_repository.h"
#include "velmaro_core/repositories/plan_repository.h"
#include "velmaro_core/repositories/product_repository.h"
#include "velmaro_core/repositories/sale_repository.h"
#include "velmaro_core/repositories/shift_repository.h"
#include "velmaro_core/repositories/subscription_repository.h"
#include "velmaro_core/repositories/sync_repository.h"
#include "velmaro_core/repositories/user_repository.h"

#include <QDir>
#include <QFile>

using namespace velmaro;
using testsupport::runTask;

namespace {

template <typename T> QString ids(const QList<T> &list) {
    QStringList out;
    for (const T &item : list)
        out << (item.id ? QString::number(*item.id) : QStringLiteral("-"));
    return out.join(u',');
}

template <typename T> QString orNone(const std::optional<T> &record, QString (*show)(const T &)) {
    return record ? show(*record) : QStringLiteral("none");
}

// One repository operation: what it must send and what it must give back.
struct Operation {
    const char *name;
    std::function<QString(testsupport::BackendTest &)> run; // the result, summarised
    const char *method;
    const char *target; // "FILES" stands for the encoded files folder
    // The body sent, as compact JSON; empty for none. Built from the fixture
    // when it holds a whole record.
    std::function<std::string()> body;
    const char *result;
};

void PrintTo(const Operation &op, std::ostream *os) { *os << op.name; }

std::function<std::string()> none() {
    return [] { return std::string(); };
}
std::function<std::string()> text(const char *json) {
    return [json] { return testsupport::parse(json).dump(); };
}

User newMember() {
    User u;
    u.name = QStringLiteral("Nuovo");
    u.surname = QStringLiteral("Socio");
    u.creation = DateTime::fromLocal(2024, 5, 15, 9, 0);
    return u;
}

User changedMario() {
    User u = User::fromJson(testsupport::smallSeed()["users"][0]);
    u.phone = QStringLiteral("340 0000000");
    return u;
}

Subscription newSubscription() {
    return Subscription{.userId = 3,
                        .courseId = 2,
                        .planId = 2,
                        .creation = DateTime::fromLocal(2024, 5, 15, 10, 0),
                        .expiration = DateTime::fromLocal(2024, 8, 13),
                        .badgeCode = QStringLiteral("0003")};
}

Sale newSale() {
    Sale s;
    s.date = DateTime::fromLocal(2024, 5, 15, 11, 0);
    s.userId = 3;
    s.products = {Product{.id = 1, .name = QStringLiteral("Acqua"), .price = 1.0}};
    s.total = 1.0;
    s.paymentMethod = PaymentMethod::cash;
    s.completed = 0;
    s.installmentsEnabled = 1;
    s.installments = SaleInstallment::generateSplit(2, s.date, 1.0);
    return s;
}

Sale notedSale() {
    Sale s = Sale::fromJson(testsupport::smallSeed()["sales"][0]);
    s.note = QStringLiteral("Ricevuta consegnata");
    return s;
}

Course newCourse() {
    Course c;
    c.name = QStringLiteral("Spinning");
    c.meanDuration = 45;
    return c;
}

Course trainedYoga() {
    Course c = Course::fromJson(testsupport::smallSeed()["courses"][1]);
    c.trainer = QStringLiteral("Sara Conti");
    return c;
}

Shift newShift() {
    Shift s;
    s.courseId = 2;
    s.dayOfWeek = 2;
    s.start = TimeOfDay(19, 0);
    s.end = TimeOfDay(20, 0);
    return s;
}

Shift movedShift() {
    Shift s = Shift::fromJson(testsupport::smallSeed()["courses"][0]["shifts"][0]);
    s.dayOfWeek = 3;
    return s;
}

const Operation operations[] = {
    // Members
    {"UsersListAll", [](auto &) { return ids(runTask(UserRepository::list())); }, "GET",
     "/users?q=null", none(), "3,2,1"},
    {"UsersListSearchAndFilter",
     [](auto &) {
         return ids(runTask(UserRepository::list(
             {.q = QStringLiteral("Rossi"), .filter = UsersFilter{.hasEmail = true}})));
     },
     "GET",
     "/users?q=Rossi&courseId=null&hasEmail=true&hasFendra=false&hasPhone=false&"
     "hasPublicNote=false&hasPrivateNote=false&isArchived=false&isFlagged=false&"
     "isForceBlocked=false&idleDays=null&yearsRange=null-null&gender=null&creation=null&"
     "validationResponseWarnings=null",
     none(), "1"},
    {"UsersListSearchWithAmpersand",
     [](auto &) { return ids(runTask(UserRepository::list({.q = QStringLiteral("luca&co")}))); },
     "GET", "/users?q=luca%26co", none(), "3"},
    {"UsersListSearchWithBlank",
     [](auto &) { return ids(runTask(UserRepository::list({.q = QStringLiteral("De Luca")}))); },
     "GET", "/users?q=De%20Luca", none(), "2"},
    {"UserGet", [](auto &) { return *runTask(UserRepository::get(2))->surname; }, "GET", "/users/2",
     none(), "De Luca"},
    {"UserGetMissing",
     [](auto &) {
         return runTask(UserRepository::get(99)) ? QStringLiteral("found") : QStringLiteral("none");
     },
     "GET", "/users/99", none(), "none"},
    {"UserGetByEmail",
     [](auto &) {
         return *runTask(UserRepository::getUserByEmail(QStringLiteral("mario.rossi@example.it")))
                     ->name;
     },
     "GET", "/users/emails/mario.rossi@example.it", none(), "Mario"},
    {"UserGetByEmailWithSlash",
     [](auto &) {
         return runTask(UserRepository::getUserByEmail(QStringLiteral("a/b?c@example.it")))
                    ? QStringLiteral("found")
                    : QStringLiteral("none");
     },
     "GET", "/users/emails/a%2Fb%3Fc@example.it", none(), "none"},
    {"UsersInsert",
     [](auto &t) {
         const auto stored = runTask(UserRepository::insert({newMember()}));
         return ids(stored) + u' ' + *t.backend.users.find(4)->name;
     },
     "POST", "/users", [] { return Json::array({newMember().toJson()}).dump(); }, "4 Nuovo"},
    {"UserUpdate",
     [](auto &t) {
         const User stored = runTask(UserRepository::update(changedMario()));
         return *stored.phone + u' ' + *t.backend.users.find(1)->phone;
     },
     "PUT", "/users", [] { return changedMario().toJson().dump(); }, "340 0000000 340 0000000"},
    {"UserDelete",
     [](auto &t) {
         runTask(UserRepository::remove(3));
         return QString::number(t.backend.users.rows.size());
     },
     "DELETE", "/users/3", none(), "2"},
    // Subscriptions
    {"SubscriptionGet", [](auto &) { return *runTask(SubscriptionRepository::get(1))->badgeCode; },
     "GET", "/subscriptions?badgeCode=null&id=null&userId=1", none(), "0001"},
    {"SubscriptionGetNone404",
     [](auto &) {
         return runTask(SubscriptionRepository::get(3)) ? QStringLiteral("found")
                                                        : QStringLiteral("none");
     },
     "GET", "/subscriptions?badgeCode=null&id=null&userId=3", none(), "none"},
    {"SubscriptionsAll", [](auto &) { return ids(runTask(SubscriptionRepository::list())); }, "GET",
     "/subscriptions/all", none(), "1,2"},
    {"SubscriptionsInsert",
     [](auto &) { return ids(runTask(SubscriptionRepository::insert({newSubscription()}))); },
     "POST", "/subscriptions", [] { return Json::array({newSubscription().toJson()}).dump(); },
     "3"},
    {"SubscriptionUpdateGivesBackItsArgument",
     [](auto &t) {
         Subscription s = Subscription::fromJson(testsupport::smallSeed()["subscriptions"][0]);
         s.accessesAvaiable = 5;
         const Subscription back = runTask(SubscriptionRepository::update(s));
         return QStringLiteral("%1 %2")
             .arg(*back.accessesAvaiable)
             .arg(*t.backend.subscriptions.find(1)->accessesAvaiable);
     },
     "PUT", "/subscriptions", text(R"({"id":1,"userId":1,"courseId":1,"planId":1,"creation":null,
             "expiration":"2024-06-30T00:00:00.000","badgeCode":"0001","accessesAvaiable":5})"),
     "5 5"},
    // Entries
    {"EntriesOfMember", [](auto &) { return ids(runTask(EntryRepository::list({.userId = 1}))); },
     "GET", "/entries?startDate=null&endDate=null&userId=1&limit=null", none(), "1,2"},
    {"EntriesOfOneDay",
     [](auto &) {
         return ids(
             runTask(EntryRepository::list({.startDate = DateTime::fromLocal(2024, 5, 14)})));
     },
     "GET", "/entries?startDate=2024-05-14T00%3A00%3A00.000&endDate=null&userId=null&limit=null",
     none(), "1"},
    {"EntriesOfARange",
     [](auto &) {
         return ids(runTask(EntryRepository::list({.startDate = DateTime::fromLocal(2024, 4, 1),
                                                   .endDate = DateTime::fromLocal(2024, 5, 2)})));
     },
     "GET",
     "/entries?startDate=2024-04-01T00%3A00%3A00.000&endDate=2024-05-02T00%3A00%3A00.000&userId="
     "null&limit=null",
     none(), "2,3"},
    // Sales
    {"SalesPartlyPaid", [](auto &) { return ids(runTask(SaleRepository::list({.completed = 2}))); },
     "GET", "/sales?q=null&completed=2&startDate=null&endDate=null&userId=null", none(), ""},
    {"SalesSearch",
     [](auto &) { return ids(runTask(SaleRepository::list({.q = QStringLiteral("rossi")}))); },
     "GET", "/sales?q=rossi&completed=null&startDate=null&endDate=null&userId=null", none(), "1"},
    {"SaleInsert",
     [](auto &) {
         const Sale s = runTask(SaleRepository::insert(newSale()));
         return ids(QList<Sale>{s}) + u' ' + ids(s.installments);
     },
     "POST", "/sales", [] { return newSale().toJson().dump(); }, "3 3,4"},
    {"SaleUpdateOnItsOwnPath",
     [](auto &) { return *runTask(SaleRepository::update(notedSale())).note; }, "PUT", "/sales/1",
     [] { return notedSale().toJson().dump(); }, "Ricevuta consegnata"},
    {"SaleDelete",
     [](auto &t) {
         runTask(SaleRepository::remove(2));
         return QString::number(t.backend.sales.rows.size());
     },
     "DELETE", "/sales/2", none(), "1"},
    // Courses
    {"CoursesList",
     [](auto &) {
         const auto list = runTask(CourseRepository::list());
         return ids(list) + u' ' + ids(QList<Shift>(list[0].shifts.begin(), list[0].shifts.end()));
     },
     "GET", "/courses", none(), "1,2 1"},
    {"CoursesInsert", [](auto &) { return ids(runTask(CourseRepository::insert({newCourse()}))); },
     "POST", "/courses", [] { return Json::array({newCourse().toJson()}).dump(); }, "3"},
    {"CourseUpdateWithTrailingSlash",
     [](auto &t) {
         return *runTask(CourseRepository::update(trainedYoga())).trainer + u' ' +
                *t.backend.courses.find(2)->trainer;
     },
     "PUT", "/courses/", [] { return trainedYoga().toJson().dump(); }, "Sara Conti Sara Conti"},
    {"CourseDelete",
     [](auto &t) {
         runTask(CourseRepository::remove(1));
         return QStringLiteral("%1 %2 %3")
             .arg(t.backend.courses.rows.size())
             .arg(t.backend.shifts.rows.size())
             .arg(t.backend.plans.rows.size());
     },
     "DELETE", "/courses/1", none(), "1 0 1"},
    // Shifts
    {"ShiftsOfCourse", [](auto &) { return ids(runTask(ShiftRepository::list(1))); }, "GET",
     "/shifts?courseId=1&publishable=null", none(), "1"},
    {"ShiftsInsert", [](auto &) { return ids(runTask(ShiftRepository::insert({newShift()}))); },
     "POST", "/shifts",
     text(R"([{"id":null,"courseId":2,"dayOfWeek":2,"start":"19:00","end":"20:00","maxSeats":null,
              "trainer":null,"name":null,"bookable":0,"gymId":null,"bookableOffsetMinutes":null}])"),
     "2"},
    {"ShiftUpdate",
     [](auto &t) {
         runTask(ShiftRepository::update(movedShift()));
         return QString::number(t.backend.shifts.find(1)->dayOfWeek);
     },
     "PUT", "/shifts", [] { return movedShift().toJson().dump(); }, "3"},
    {"ShiftDelete",
     [](auto &t) {
         runTask(ShiftRepository::remove(1));
         return QString::number(t.backend.shifts.rows.size());
     },
     "DELETE", "/shifts/1", none(), "0"},
    // Plans: capital P
    {"PlanGet", [](auto &) { return runTask(PlanRepository::get(1))->name; }, "GET", "/Plans/1",
     none(), "Mensile"},
    {"PlanGetMissing",
     [](auto &) {
         return runTask(PlanRepository::get(9)) ? QStringLiteral("found") : QStringLiteral("none");
     },
     "GET", "/Plans/9", none(), "none"},
    {"PlansOfCourse", [](auto &) { return ids(runTask(PlanRepository::list(2))); }, "GET",
     "/Plans?courseId=2", none(), "2"},
    {"PlanInsertOneObject",
     [](auto &) {
         const Plan p =
             runTask(PlanRepository::insert(Plan{.name = QStringLiteral("Annuale"),
                                                 .description = QStringLiteral("Un anno"),
                                                 .price = 450,
                                                 .validityDays = 365,
                                                 .courseId = 1}));
         return QStringLiteral("%1 %2").arg(*p.id).arg(p.name);
     },
     "POST", "/Plans",
     text(
         R"({"courseId":1,"name":"Annuale","description":"Un anno","price":450.0,"validityDays":365})"),
     "3 Annuale"},
    {"PlanUpdateWithTrailingSlash",
     [](auto &t) {
         runTask(PlanRepository::update(Plan{.id = 1,
                                             .name = QStringLiteral("Mensile"),
                                             .description = QStringLiteral("Trenta giorni"),
                                             .price = 55,
                                             .validityDays = 30,
                                             .courseId = 1}));
         return t.backend.plans.find(1)->description;
     },
     "PUT", "/Plans/",
     text(
         R"({"id":1,"courseId":1,"name":"Mensile","description":"Trenta giorni","price":55.0,"validityDays":30})"),
     "Trenta giorni"},
    {"PlanDelete",
     [](auto &t) {
         runTask(PlanRepository::remove(2));
         return QString::number(t.backend.plans.rows.size());
     },
     "DELETE", "/Plans/2", none(), "1"},
    // Products
    {"ProductsList", [](auto &) { return ids(runTask(ProductRepository::list())); }, "GET",
     "/products", none(), "1"},
    {"ProductsInsertArrayOfOne",
     [](auto &) {
         return ids(runTask(
             ProductRepository::insert({Product{.name = QStringLiteral("Shaker"), .price = 8}})));
     },
     "POST", "/products", text(R"([{"name":"Shaker","description":null,"price":8.0}])"), "2"},
    {"ProductUpdateWithTrailingSlash",
     [](auto &t) {
         runTask(ProductRepository::update(
             Product{.id = 1, .name = QStringLiteral("Acqua frizzante"), .price = 1.2}));
         return t.backend.products.find(1)->name;
     },
     "PUT", "/products/",
     text(R"({"id":1,"name":"Acqua frizzante","description":null,"price":1.2})"),
     "Acqua frizzante"},
    {"ProductDelete",
     [](auto &t) {
         runTask(ProductRepository::remove(1));
         return QString::number(t.backend.products.rows.size());
     },
     "DELETE", "/products/1", none(), "0"},
    // Member files
    {"FileUploadPhoto",
     [](auto &t) {
         const QString path = runTask(FileRepository::upload(
             QByteArray("\x89PNG", 4), DocumentType::image, QStringLiteral(".png"), 1));
         QFile f(path);
         f.open(QIODevice::ReadOnly);
         return QString(path).remove(t.filesFolder()) + u' ' +
                QString::fromLatin1(f.readAll().toHex());
     },
     "POST", "/files",
     text(R"({"bytes":[137,80,78,71],"extension":".png","fileName":"image","userId":1})"),
     "/1/image.png 89504e47"},
    {"FileUploadWritesEveryByteAndTheExtensionAsTheWriterDoes",
     [](auto &t) {
         const QString path =
             runTask(FileRepository::upload(QByteArray("\x00\x09\x0a\x22\x5c\xc8\xff", 7),
                                            DocumentType::image, QStringLiteral(".jpeg"), 1));
         QFile f(path);
         f.open(QIODevice::ReadOnly);
         return QString(path).remove(t.filesFolder()) + u' ' +
                QString::fromLatin1(f.readAll().toHex());
     },
     "POST", "/files",
     text(R"({"bytes":[0,9,10,34,92,200,255],"extension":".jpeg","fileName":"image","userId":1})"),
     "/1/image.jpeg 00090a225cc8ff"},
    {"FileGet",
     [](auto &t) {
         QDir(t.filesFolder()).mkpath(QStringLiteral("2"));
         QFile f(t.filesFolder() + QStringLiteral("/2/medicalDocument.pdf"));
         f.open(QIODevice::WriteOnly);
         f.write(QByteArray("\x00\xff%", 3));
         f.close();
         return QString::fromLatin1(
             runTask(
                 FileRepository::get(t.filesFolder() + QStringLiteral("/2/medicalDocument.pdf")))
                 .toHex());
     },
     "GET", "/files?path=FILES%2F2%2FmedicalDocument.pdf", none(), "00ff25"},
    {"FileDelete",
     [](auto &t) {
         QDir(t.filesFolder()).mkpath(QStringLiteral("2"));
         const QString path = t.filesFolder() + QStringLiteral("/2/image.jpg");
         QFile f(path);
         f.open(QIODevice::WriteOnly);
         f.close();
         runTask(FileRepository::remove(path));
         return QFile::exists(path) ? QStringLiteral("kept") : QStringLiteral("gone");
     },
     "DELETE", "/files?path=FILES%2F2%2Fimage.jpg", none(), "gone"},
    // Sync triggers
    {"SyncInit",
     [](auto &t) {
         InstallationSettings s = InstallationSettings::current();
         s.hostedUrl = QStringLiteral("https://progetto.example.co");
         s.hostedAnonKey = QStringLiteral("chiave-pubblica");
         InstallationSettings::setCurrent(s);
         runTask(SyncRepository::init());
         return t.backend.syncState().supabaseUrl;
     },
     "POST", "/sync/init",
     text(R"({"supabaseUrl":"https://progetto.example.co","supabaseAnonKey":"chiave-pubblica"})"),
     "https://progetto.example.co"},
    {"Sync",
     [](auto &t) {
         runTask(SyncRepository::sync(QStringLiteral("staff@palestra.it"), QStringLiteral("gym-7"),
                                      QStringLiteral("segreta")));
         return t.backend.syncState().gymId;
     },
     "POST", "/sync", text(R"({"gymId":"gym-7","email":"staff@palestra.it","password":"segreta"})"),
     "gym-7"},
};

class Repositories : public testsupport::BackendTest,
                     public ::testing::WithParamInterface<Operation> {};

TEST_P(Repositories, SendsItsRequestAndReadsTheResult) {
    const Operation &op = GetParam();
    EXPECT_EQ(op.run(*this).toStdString(), op.result);
    ASSERT_EQ(backend.requests().size(), 1);
    const standin::SeenRequest &seen = backend.requests().first();
    EXPECT_EQ(seen.method.toStdString(), op.method);
    const QString folder = QString::fromLatin1(QUrl::toPercentEncoding(filesFolder()));
    EXPECT_EQ(
        QString::fromLatin1(seen.target).toStdString(),
        QString::fromLatin1(op.target).replace(QStringLiteral("FILES"), folder).toStdString());
    EXPECT_EQ(seen.body.toStdString(), op.body());
}

INSTANTIATE_TEST_SUITE_P(LocalBackend, Repositories, ::testing::ValuesIn(operations),
                         [](const auto &row) { return std::string(row.param.name); });

// Answers the stand-in never gives: fed by a canned server.
struct OddAnswer {
    const char *name;
    int status;
    const char *answer;
    std::function<QString()> run;
    const char *outcome;
};

void PrintTo(const OddAnswer &c, std::ostream *os) { *os << c.name; }

class OddAnswers : public ::testing::TestWithParam<OddAnswer> {};

QString outcomeOf(const std::function<QString()> &run) {
    try {
        return run();
    } catch (const std::exception &e) {
        return errorText(e);
    }
}

TEST_P(OddAnswers, AreReadOrPassedOn) {
    const OddAnswer &c = GetParam();
    testsupport::CannedServer canned;
    canned.answer = [&](const standin::HttpRequest &) {
        return standin::HttpResponse{c.status, c.answer, "application/json"};
    };
    testsupport::useLocalServices(canned.port());
    EXPECT_EQ(outcomeOf(c.run).toStdString(), c.outcome);
}

QString subscriptionOfSeven() {
    return runTask(SubscriptionRepository::get(7)) ? QStringLiteral("found")
                                                   : QStringLiteral("none");
}

INSTANTIATE_TEST_SUITE_P(
    LocalBackend, OddAnswers,
    ::testing::Values(
        OddAnswer{"SubscriptionNullBody", 200, R"({"responseType":"ok","body":null})",
                  subscriptionOfSeven, "none"},
        OddAnswer{"SubscriptionServerErrorPassedOn", 500,
                  R"({"responseType":"error","body":"Database non raggiungibile"})",
                  subscriptionOfSeven, "HttpException [unknown]: Database non raggiungibile"},
        OddAnswer{"ListNullFails", 200, R"({"responseType":"ok","body":null})",
                  [] { return ids(runTask(ProductRepository::list())); },
                  "FormatException: Expected a list, found Null"},
        OddAnswer{"ListObjectFails", 200, R"({"responseType":"ok","body":{"id":1}})",
                  [] { return ids(runTask(CourseRepository::list())); },
                  "FormatException: Expected a list, found Map"},
        OddAnswer{"BadItemFailsTheList", 200,
                  R"({"responseType":"ok","body":[{"id":1,"userId":1,"subscriptionId":1,
                      "date":"2024-05-01","response":"forse"}]})",
                  [] { return ids(runTask(EntryRepository::list())); },
                  "FormatException: `forse` is not one of the supported values: valid, notValid"},
        OddAnswer{"FileBytesMustBeBytes", 200, R"({"responseType":"ok","body":[1,256]})",
                  [] { return QString::fromLatin1(runTask(FileRepository::get("x")).toHex()); },
                  "FormatException: Not a byte: 256"},
        OddAnswer{"UploadWithoutPath", 200, R"({"responseType":"ok","body":{}})",
                  [] {
                      return runTask(FileRepository::upload("x", DocumentType::medicalDocument,
                                                            QStringLiteral(".pdf"), 1));
                  },
                  "FormatException: Missing required key \"filePath\""}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
