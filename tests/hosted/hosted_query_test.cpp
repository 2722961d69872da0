#include "velmaro_core/hosted/hosted_backend_client.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <functional>

using namespace velmaro;

namespace {

struct BuiltCase {
    const char *name;
    std::function<HostedRequest(HostedBackendClient &)> build;
    const char *method;
    const char *path;
    const char *query;
    const char *accept;
    const char *prefer; // "" when absent
    const char *body;   // "" when none
};

void PrintTo(const BuiltCase &c, std::ostream *os) { *os << c.name; }

class BuiltRequest : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltRequest, IsTheServiceDialect) {
    QNetworkAccessManager network;
    HostedBackendClient client({"https://abcd.supabase.co", "k", "/nonexistent"}, &network);
    const auto &c = GetParam();
    const HostedRequest r = c.build(client);
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.path.toStdString(), c.path);
    EXPECT_EQ(r.query.toStdString(), c.query);
    EXPECT_EQ(r.header("Accept").toStdString(), c.accept);
    EXPECT_EQ(r.header("Prefer").toStdString(), c.prefer);
    EXPECT_EQ(r.body.toStdString(), c.body);
}

const BuiltCase builtCases[] = {
    {"SelectFilterOrder",
     [](HostedBackendClient &c) {
         return c.from("comunications")
             .select()
             .ilike("name", "%gym 1%")
             .eq("status", "active")
             .order("createdAt", false, false)
             .request();
     },
     "GET", "/rest/v1/comunications",
     "select=*&name=ilike.%25gym%201%25&status=eq.active&order=createdAt.desc.nullslast",
     "application/json", "", ""},
    {"EmbeddedResourcesWithoutBlanks",
     [](HostedBackendClient &c) {
         return c.from("bookings")
             .select("*, shifts(courseId), users(id, name, surname, email)")
             .in("shiftId", std::vector<int>{3, 7})
             .request();
     },
     "GET", "/rest/v1/bookings",
     "select=*,shifts(courseId),users(id,name,surname,email)&shiftId=in.(3,7)", "application/json",
     "", ""},
    {"ListItemsWithReservedCharactersAreQuoted",
     [](HostedBackendClient &c) {
         return c.from("t").select("id").in("name", {"a,b", "c", "d\"e"}).request();
     },
     "GET", "/rest/v1/t", "select=id&name=in.(%22a,b%22,c,%22d%5C%22e%22)", "application/json", "",
     ""},
    {"AmpersandAndPlusInAValueStayInsideIt",
     [](HostedBackendClient &c) {
         return c.from("t").select().eq("email", "a+b&c=d@x.it").request();
     },
     "GET", "/rest/v1/t", "select=*&email=eq.a%2Bb%26c%3Dd%40x.it", "application/json", "", ""},
    {"EmptyValueStaysEmpty",
     [](HostedBackendClient &c) {
         return c.from("t").select("token").eq("gymId", "").limit(1).request();
     },
     "GET", "/rest/v1/t", "select=token&gymId=eq.&limit=1", "application/json", "", ""},
    {"SingleRowAsksForAnObject",
     [](HostedBackendClient &c) { return c.from("t").select().eq("id", 5).request(true); }, "GET",
     "/rest/v1/t", "select=*&id=eq.5", "application/vnd.pgrst.object+json", "", ""},
    {"InsertReturningTheStoredRow",
     [](HostedBackendClient &c) {
         return c.from("t").insert(Json{{"name", "x"}}).select().request(true);
     },
     "POST", "/rest/v1/t", "select=*", "application/vnd.pgrst.object+json", "return=representation",
     R"({"name":"x"})"},
    {"UpdateWithoutRepresentation",
     [](HostedBackendClient &c) {
         return c.from("bookings").update(Json{{"status", "used"}}).eq("id", 9).request();
     },
     "PATCH", "/rest/v1/bookings", "id=eq.9", "application/json", "return=minimal",
     R"({"status":"used"})"},
    {"Delete",
     [](HostedBackendClient &c) { return c.from("t").remove().eq("comunicationId", 4).request(); },
     "DELETE", "/rest/v1/t", "comunicationId=eq.4", "application/json", "return=minimal", ""},
};

INSTANTIATE_TEST_SUITE_P(Hosted, BuiltRequest, ::testing::ValuesIn(builtCases),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(HostedSessionKey, FirstLabelOfTheHost) {
    EXPECT_EQ(HostedSessionStore::keyFor("https://abcd.supabase.co").toStdString(),
              "sb-abcd-auth-token");
    EXPECT_EQ(HostedSessionStore::keyFor("http://127.0.0.1:5000").toStdString(),
              "sb-127-auth-token");
}

} // namespace
