#include "velmaro_core/models/user.h"

namespace velmaro {

User User::fromJson(const Json &j) {
    using json::optional;
    return User{
        .id = optional<int>(j, "id"),
        .name = optional<QString>(j, "name"),
        .surname = optional<QString>(j, "surname"),
        .birthdayCity = optional<QString>(j, "birthdayCity"),
        .birthday = optional<DateTime>(j, "birthday"),
        .gender = optional<QString>(j, "gender"),
        .job = optional<QString>(j, "job"),
        .fiscalCode = optional<QString>(j, "fiscalCode"),
        .address = optional<QString>(j, "address"),
        .city = optional<QString>(j, "city"),
        .zipCode = optional<int>(j, "zipCode"),
        .province = optional<QString>(j, "province"),
        .phone = optional<QString>(j, "phone"),
        .phone2 = optional<QString>(j, "phone2"),
        .phone2Type = optional<QString>(j, "phone2Type"),
        .phone3 = optional<QString>(j, "phone3"),
        .phone3Type = optional<QString>(j, "phone3Type"),
        .email = optional<QString>(j, "email"),
        .privateNote = optional<QString>(j, "privateNote"),
        .publicNote = optional<QString>(j, "publicNote"),
        .subscriptionExpiration = optional<DateTime>(j, "subscriptionExpiration"),
        .affiliationExpiration = optional<DateTime>(j, "affiliationExpiration"),
        .medicalCertificateExpiration = optional<DateTime>(j, "medicalCertificateExpiration"),
        .imagePath = optional<QString>(j, "imagePath"),
        .medicalDocumentPath = optional<QString>(j, "medicalDocumentPath"),
        .affiliationDocumentPath = optional<QString>(j, "affiliationDocumentPath"),
        .subscriptionDocumentPath = optional<QString>(j, "subscriptionDocumentPath"),
        .flagged = optional<int>(j, "flagged"),
        .archived = optional<int>(j, "archived"),
        .fendra = optional<int>(j, "fendra"),
        .forceBlock = optional<int>(j, "forceBlock"),
        .creation = optional<DateTime>(j, "creation"),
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
