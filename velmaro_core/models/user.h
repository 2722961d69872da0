#pragma once

#include "velmaro_core/util/date_time.h"
#include "velmaro_core/util/json.h"

#include <QString>

#include <optional>

namespace velmaro {

// A member. Every field is optional; a member not yet stored has no id.
// Records are edited in place by the screens and have no value equality.
struct User {
    std::optional<int> id;
    std::optional<QString> name;
    std::optional<QString> surname;
    std::optional<QString> birthdayCity;
    std::optional<DateTime> birthday;
    std::optional<QString> gender; // "Maschio" or "Femmina"
    std::optional<QString> job;
    std::optional<QString> fiscalCode;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<int> zipCode; // held as a number: leading zeros are lost
    std::optional<QString> province;
    std::optional<QString> phone;
    std::optional<QString> phone2;
    std::optional<QString> phone2Type;
    std::optional<QString> phone3;
    std::optional<QString> phone3Type;
    std::optional<QString> email;
    std::optional<QString> privateNote;
    std::optional<QString> publicNote;
    std::optional<DateTime> subscriptionExpiration; // enrolment ("iscrizione")
    std::optional<DateTime> affiliationExpiration;
    std::optional<DateTime> medicalCertificateExpiration;
    std::optional<QString> imagePath;
    std::optional<QString> medicalDocumentPath;
    std::optional<QString> affiliationDocumentPath;
    std::optional<QString> subscriptionDocumentPath;
    std::optional<int> flagged; // integer flags: 1 set, 0 or absent not set
    std::optional<int> archived;
    std::optional<int> fendra;     // copied to the training-program service
    std::optional<int> forceBlock; // blocked by the staff
    std::optional<DateTime> creation;

    static User fromJson(const Json &json);
    static User fromJson(const json::View &json);
    Json toJson() const;
    // Its fields in the order toJson writes them, each to w.put(key, value):
    // toJson's object, or a CSV line (csv::fromRecords).
    template <typename Writer> void putFields(Writer &w) const {
        w.put("id", id)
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
            .put("creation", creation);
    }
    QString toString() const { return json::textForm(toJson()); }
};

} // namespace velmaro
