#include "velmaro_core/models/user.h"

#include "velmaro_core/util/json_records.h"

namespace velmaro {

User User::fromJson(const Json &j) {
    // Members lists are long: one pass over each member's keys.
    json::ObjectReader r(j);
    return User{
        .id = r.optional<int>("id"),
        .name = r.optional<QString>("name"),
        .surname = r.optional<QString>("surname"),
        .birthdayCity = r.optional<QString>("birthdayCity"),
        .birthday = r.optional<DateTime>("birthday"),
        .gender = r.optional<QString>("gender"),
        .job = r.optional<QString>("job"),
        .fiscalCode = r.optional<QString>("fiscalCode"),
        .address = r.optional<QString>("address"),
        .city = r.optional<QString>("city"),
        .zipCode = r.optional<int>("zipCode"),
        .province = r.optional<QString>("province"),
        .phone = r.optional<QString>("phone"),
        .phone2 = r.optional<QString>("phone2"),
        .phone2Type = r.optional<QString>("phone2Type"),
        .phone3 = r.optional<QString>("phone3"),
        .phone3Type = r.optional<QString>("phone3Type"),
        .email = r.optional<QString>("email"),
        .privateNote = r.optional<QString>("privateNote"),
        .publicNote = r.optional<QString>("publicNote"),
        .subscriptionExpiration = r.optional<DateTime>("subscriptionExpiration"),
        .affiliationExpiration = r.optional<DateTime>("affiliationExpiration"),
        .medicalCertificateExpiration = r.optional<DateTime>("medicalCertificateExpiration"),
        .imagePath = r.optional<QString>("imagePath"),
        .medicalDocumentPath = r.optional<QString>("medicalDocumentPath"),
        .affiliationDocumentPath = r.optional<QString>("affiliationDocumentPath"),
        .subscriptionDocumentPath = r.optional<QString>("subscriptionDocumentPath"),
        .flagged = r.optional<int>("flagged"),
        .archived = r.optional<int>("archived"),
        .fendra = r.optional<int>("fendra"),
        .forceBlock = r.optional<int>("forceBlock"),
        .creation = r.optional<DateTime>("creation"),
    };
}

Json User::toJson() const {
    using json::value;
    Json j = Json::object();
    j["id"] = value(id);
    j["name"] = value(name);
    j["surname"] = value(surname);
    j["birthday"] = value(birthday);
    j["birthdayCity"] = value(birthdayCity);
    j["gender"] = value(gender);
    j["address"] = value(address);
    j["fiscalCode"] = value(fiscalCode);
    j["city"] = value(city);
    j["job"] = value(job);
    j["zipCode"] = value(zipCode);
    j["province"] = value(province);
    j["phone"] = value(phone);
    j["phone2"] = value(phone2);
    j["phone2Type"] = value(phone2Type);
    j["phone3"] = value(phone3);
    j["phone3Type"] = value(phone3Type);
    j["email"] = value(email);
    j["privateNote"] = value(privateNote);
    j["publicNote"] = value(publicNote);
    j["subscriptionExpiration"] = value(subscriptionExpiration);
    j["affiliationExpiration"] = value(affiliationExpiration);
    j["medicalCertificateExpiration"] = value(medicalCertificateExpiration);
    j["imagePath"] = value(imagePath);
    j["medicalDocumentPath"] = value(medicalDocumentPath);
    j["affiliationDocumentPath"] = value(affiliationDocumentPath);
    j["subscriptionDocumentPath"] = value(subscriptionDocumentPath);
    j["flagged"] = value(flagged);
    j["archived"] = value(archived);
    j["fendra"] = value(fendra);
    j["forceBlock"] = value(forceBlock);
    j["creation"] = value(creation);
    return j;
}

} // namespace velmaro
