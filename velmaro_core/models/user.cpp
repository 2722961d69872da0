#include "velmaro_core/models/user.h"

#include "velmaro_core/util/json_records.h"

namespace velmaro {

namespace {
// One reader for both forms: a Json value, or a View of the fast reader.
template <typename J> User read(const J &j) {
    // Members lists are long: one pass over each member's keys.
    json::ObjectReader r(j);
    return User{
        .id = json::optional<int>(r, "id"),
        .name = json::optional<QString>(r, "name"),
        .surname = json::optional<QString>(r, "surname"),
        .birthdayCity = json::optional<QString>(r, "birthdayCity"),
        .birthday = json::optional<DateTime>(r, "birthday"),
        .gender = json::optional<QString>(r, "gender"),
        .job = json::optional<QString>(r, "job"),
        .fiscalCode = json::optional<QString>(r, "fiscalCode"),
        .address = json::optional<QString>(r, "address"),
        .city = json::optional<QString>(r, "city"),
        .zipCode = json::optional<int>(r, "zipCode"),
        .province = json::optional<QString>(r, "province"),
        .phone = json::optional<QString>(r, "phone"),
        .phone2 = json::optional<QString>(r, "phone2"),
        .phone2Type = json::optional<QString>(r, "phone2Type"),
        .phone3 = json::optional<QString>(r, "phone3"),
        .phone3Type = json::optional<QString>(r, "phone3Type"),
        .email = json::optional<QString>(r, "email"),
        .privateNote = json::optional<QString>(r, "privateNote"),
        .publicNote = json::optional<QString>(r, "publicNote"),
        .subscriptionExpiration = json::optional<DateTime>(r, "subscriptionExpiration"),
        .affiliationExpiration = json::optional<DateTime>(r, "affiliationExpiration"),
        .medicalCertificateExpiration = json::optional<DateTime>(r, "medicalCertificateExpiration"),
        .imagePath = json::optional<QString>(r, "imagePath"),
        .medicalDocumentPath = json::optional<QString>(r, "medicalDocumentPath"),
        .affiliationDocumentPath = json::optional<QString>(r, "affiliationDocumentPath"),
        .subscriptionDocumentPath = json::optional<QString>(r, "subscriptionDocumentPath"),
        .flagged = json::optional<int>(r, "flagged"),
        .archived = json::optional<int>(r, "archived"),
        .fendra = json::optional<int>(r, "fendra"),
        .forceBlock = json::optional<int>(r, "forceBlock"),
        .creation = json::optional<DateTime>(r, "creation"),
    };
}
} // namespace

User User::fromJson(const Json &j) { return read(j); }
User User::fromJson(const json::View &j) { return read(j); }

Json User::toJson() const {
    json::ObjectWriter w(32);
    putFields(w);
    return w.take();
}

} // namespace velmaro
