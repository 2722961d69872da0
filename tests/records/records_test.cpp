#include "tests/records/record_test_helpers.h"

#include "velmaro_core/models/entry.h"
#include "velmaro_core/models/subscription.h"
#include "velmaro_core/models/user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace velmaro;

namespace {

using testsupport::failureOf;
using testsupport::parseJson;

TEST(UserJson, OnlyIdWritesAllKeysAsNull) {
    const User u = User::fromJson(parseJson(R"({"id": 7})"));
    EXPECT_EQ(u.id, 7);
    EXPECT_FALSE(u.name || u.birthday || u.zipCode || u.flagged || u.creation);
    const Json back = u.toJson();
    const std::vector<std::string> order = {"id",
                                            "name",
                                            "surname",
                                            "birthday",
                                            "birthdayCity",
                                            "gender",
                                            "address",
                                            "fiscalCode",
                                            "city",
                                            "job",
                                            "zipCode",
                                            "province",
                                            "phone",
                                            "phone2",
                                            "phone2Type",
                                            "phone3",
                                            "phone3Type",
                                            "email",
                                            "privateNote",
                                            "publicNote",
                                            "subscriptionExpiration",
                                            "affiliationExpiration",
                                            "medicalCertificateExpiration",
                                            "imagePath",
                                            "medicalDocumentPath",
                                            "affiliationDocumentPath",
                                            "subscriptionDocumentPath",
                                            "flagged",
                                            "archived",
                                            "fendra",
                                            "forceBlock",
                                            "creation"};
    std::vector<std::string> keys;
    for (const auto &[k, v] : back.items()) {
        keys.push_back(k);
        if (k != "id") {
            EXPECT_TRUE(v.is_null()) << k;
        }
    }
    EXPECT_EQ(keys, order);
}

Json fullMember() {
    return parseJson(
        R"({"id":12,"name":"Giulia","surname":"D'Angelo","birthday":"1990-03-04T00:00:00.000",
      "birthdayCity":"Roma","gender":"Femmina","address":"Via Appia 3","fiscalCode":"DNGGLI90C44H501X",
      "city":"Roma","job":"Insegnante","zipCode":100,"province":"RM","phone":"3331234567",
      "phone2":null,"phone2Type":null,"phone3":"06123456","phone3Type":"Casa","email":"giulia@example.it",
      "privateNote":"","publicNote":"Benvenuta","subscriptionExpiration":"2025-01-31T00:00:00.000",
      "affiliationExpiration":"2024-12-31T23:59:59.999","medicalCertificateExpiration":"2024-09-01T10:00:00.000Z",
      "imagePath":"users/12/image.jpg","medicalDocumentPath":null,"affiliationDocumentPath":null,
      "subscriptionDocumentPath":null,"flagged":1,"archived":0,"fendra":0,"forceBlock":0,
      "creation":"2024-01-10T08:15:00.123456"})");
}

TEST(UserJson, FullMemberRoundTrips) {
    const Json in = fullMember();
    EXPECT_EQ(User::fromJson(in).toJson(), in);
}

// The reader looks for each key nearest the last one found: any order of the
// keys, missing and unknown keys read as the written order does.
TEST(UserJson, KeysInAnyOrderReadAlike) {
    const Json in = fullMember();
    std::vector<std::pair<std::string, Json>> items;
    for (const auto &[key, value] : in.items())
        items.emplace_back(key, value);
    const auto objectOf = [](auto first, auto last) {
        Json out = Json::object();
        for (auto it = first; it != last; ++it)
            out[it->first] = it->second;
        return out;
    };
    std::vector<std::pair<std::string, Json>> rotated = items;
    std::rotate(rotated.begin(), rotated.begin() + 13, rotated.end());
    std::vector<std::pair<std::string, Json>> interleaved;
    for (size_t i = 0; i < items.size(); i += 2)
        interleaved.push_back(items[i]);
    for (size_t i = 1; i < items.size(); i += 2)
        interleaved.push_back(items[i]);
    const Json orders[] = {objectOf(items.rbegin(), items.rend()),
                           objectOf(rotated.begin(), rotated.end()),
                           objectOf(interleaved.begin(), interleaved.end())};
    for (const Json &shuffled : orders)
        EXPECT_EQ(User::fromJson(shuffled).toJson(), in) << shuffled.dump();

    Json sparse = objectOf(items.rbegin(), items.rend());
    for (const char *key : {"name", "birthday", "zipCode", "creation"})
        sparse.erase(key);
    sparse["nickname"] = "Giuly";
    Json expected = in;
    for (const char *key : {"name", "birthday", "zipCode", "creation"})
        expected[key] = nullptr;
    EXPECT_EQ(User::fromJson(sparse).toJson(), expected);
}

TEST(UserJson, ZipCodeIsANumber) {
    EXPECT_EQ(failureOf([] { User::fromJson(parseJson(R"({"zipCode": "00100"})")); }),
              "Key \"zipCode\": expected int, found String");
    EXPECT_EQ(User::fromJson(parseJson(R"({"zipCode": 100})")).zipCode, 100);
}

TEST(RecordJson, MissingAndMistypedKeys) {
    const std::string reasons =
        "accessiGiornalieriEsauriti, accessiDisponibiliEsauriti, fuoriFasciaOraria, bloccato, "
        "rateNonSaldate, iscrizioneScaduta, affiliazioneScaduta, certificatoMedicoScaduto, "
        "iscrizioneAssente, affiliazioneAssente, certificatoMedicoAssente, abbonamentoAssente, "
        "abbonamentoScaduto, accessiTerminati, iscrizioneInScadenza, abbonamentoInScadenza, "
        "affiliazioneInScadenza, certificatoMedicoInScadenza, sconosciuto";
    struct Case {
        const char *name;
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {"subscription without expiration",
         [] { Subscription::fromJson(parseJson(R"({"userId": 1})")); },
         "Missing required key \"expiration\""},
        {"subscription with null userId",
         [] {
             Subscription::fromJson(parseJson(R"({"userId": null, "expiration": "2024-01-01"})"));
         },
         "Missing required key \"userId\""},
        {"subscription with text accesses",
         [] {
             Subscription::fromJson(parseJson(
                 R"({"userId": 1, "expiration": "2024-01-01", "accessesAvaiable": "3"})"));
         },
         "Key \"accessesAvaiable\": expected int, found String"},
        {"subscription with a bad date",
         [] { Subscription::fromJson(parseJson(R"({"userId": 1, "expiration": "31/12/2024"})")); },
         "Invalid date format 31/12/2024"},
        {"user name as number", [] { User::fromJson(parseJson(R"({"name": 5})")); },
         "Key \"name\": expected String, found int"},
        {"user flag as boolean", [] { User::fromJson(parseJson(R"({"flagged": true})")); },
         "Key \"flagged\": expected int, found bool"},
        {"entry without response",
         [] {
             Entry::fromJson(parseJson(R"({"userId":1,"subscriptionId":2,"date":"2024-05-01"})"));
         },
         "A value must be provided. Supported values: valid, notValid"},
        {"entry with unknown response",
         [] {
             Entry::fromJson(parseJson(
                 R"({"userId":1,"subscriptionId":2,"date":"2024-05-01","response":"ok"})"));
         },
         "`ok` is not one of the supported values: valid, notValid"},
        {"entry with unknown reason",
         [] {
             Entry::fromJson(parseJson(R"({"userId":1,"subscriptionId":2,"date":"2024-05-01",
                                      "response":"notValid","notEntryReasons":["pioggia"]})"));
         },
         "`pioggia` is not one of the supported values: " + reasons},
        {"entry without subscription",
         [] {
             Entry::fromJson(parseJson(R"({"userId":1,"date":"2024-05-01","response":"valid"})"));
         },
         "Missing required key \"subscriptionId\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.read), c.message) << c.name;
}

TEST(SubscriptionJson, AccessesAndTextForm) {
    const auto limited = Subscription::fromJson(parseJson(
        R"({"id": 3, "userId": 1, "expiration": "2024-06-30", "accessesAvaiable": 0, "x": 1})"));
    EXPECT_EQ(limited.accessesAvaiable, 0);
    EXPECT_EQ(limited.toString(),
              QStringLiteral("{id: 3, userId: 1, courseId: null, planId: null, creation: null, "
                             "expiration: 2024-06-30T00:00:00.000, badgeCode: null, "
                             "accessesAvaiable: 0}"));
    const auto unlimited =
        Subscription::fromJson(parseJson(R"({"userId": 1, "expiration": "2024-06-30"})"));
    EXPECT_FALSE(unlimited.accessesAvaiable.has_value());
}

TEST(EntryJson, ReasonsNullEmptyAndListed) {
    struct Case {
        const char *reasons;
        const char *written;
    } cases[] = {
        {"null", "null"},
        {"[]", "[]"},
        {R"(["bloccato","sconosciuto"])", R"(["bloccato","sconosciuto"])"},
    };
    for (const auto &c : cases) {
        const std::string text =
            std::string(R"({"id":9,"userId":1,"subscriptionId":2,"date":"2024-05-01T09:30:00Z",)") +
            R"("response":"notValid","notEntryReasons":)" + c.reasons + "}";
        const Json out = Entry::fromJson(json::parse(std::string_view(text))).toJson();
        EXPECT_EQ(out["notEntryReasons"].dump(), c.written);
        EXPECT_EQ(out["date"], "2024-05-01T09:30:00.000Z");
    }
}

} // namespace
