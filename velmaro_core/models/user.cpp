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
    return json::ObjectWriter(32)
        .put("id", id)
        .put("name", name)
        .put("surname", surname)
        .put("birthday", birthday)
        .put("birthdayCity", birthdayCity)
        .put("gender", gender)
        .put("address", address)
        .put("fiscalCode", fiscalCode)
        .put("city", city)
        .put("job", job)
        .put("zipCode", zipCode)
        .put("province", province)
        .put("phone", phone)
        .put("phone2", phone2)
        .put("phone2Type", phone2Type)
        .put("phone3", phone3)
        .put("phone3Type", phone3Type)
        .put("email", email)
        .put("privateNote", privateNote)
        .put("publicNote", publicNote)
        .put("subscriptionExpiration", subscriptionExpiration)
        .put("affiliationExpiration", affiliationExpiration)
        .put("medicalCertificateExpiration", medicalCertificateExpiration)
        .put("imagePath", imagePath)
        .put("medicalDocumentPath", medicalDocumentPath)
        .put("affiliationDocumentPath", affiliationDocumentPath)
        .put("subscriptionDocumentPath", subscriptionDocumentPath)
        .put("flagged", flagged)
        .put("archived", archived)
        .put("fendra", fendra)
        .put("forceBlock", forceBlock)
        .put("creation", creation)
        .take();
}

} // namespace velmaro
