#include "velmaro_core/services/validator.h"

#include <gtest/gtest.h>

using namespace velmaro;
using W = ValidationResponseWarnings;

namespace velmaro {
// A failing case reads as warning names, not as bytes.
void PrintTo(ValidationResponseWarnings w, std::ostream *os) { *os << enumName(w).toStdString(); }
void PrintTo(ValidationResponse r, std::ostream *os) { *os << enumName(r).toStdString(); }
} // namespace velmaro

namespace {

// A fixed "now" in Rome, a few days before the autumn clock change. Built at
// first use, not at static initialisation, which runs before the test main
// pins the time zone.
const DateTime &now() {
    static const DateTime at = DateTime::fromLocal(2024, 10, 20, 12, 0, 0, 0, 0);
    return at;
}

constexpr qint64 day = 24 * 3600;
DateTime in(qint64 secs) { return now().addSecs(secs); }

struct Case {
    const char *name;
    std::optional<DateTime> subscriptionExpiry; // nullopt: no subscription
    std::optional<int> accesses;
    std::optional<DateTime> medical, affiliation, enrolment;
    std::vector<W> warnings;
    ValidationResponse response;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class ValidatorCases : public ::testing::TestWithParam<Case> {};

TEST_P(ValidatorCases, Validate) {
    const Case &c = GetParam();
    User user;
    user.subscriptionExpiration = c.enrolment;
    user.affiliationExpiration = c.affiliation;
    user.medicalCertificateExpiration = c.medical;
    std::optional<Subscription> sub;
    if (c.subscriptionExpiry)
        sub = Subscription{
            .userId = 1, .expiration = *c.subscriptionExpiry, .accessesAvaiable = c.accesses};
    const auto r = Validator::validate(sub, user, FixedClock(now()));
    EXPECT_EQ(r.warnings, c.warnings);
    EXPECT_EQ(r.response, c.response);
}

DateTime farAhead() { return in(30 * day); }

INSTANTIATE_TEST_SUITE_P(
    Members, ValidatorCases,
    ::testing::Values(
        Case{"nothing at all",
             std::nullopt,
             std::nullopt,
             std::nullopt,
             std::nullopt,
             std::nullopt,
             {W::abbonamentoAssente, W::certificatoMedicoAssente, W::affiliazioneAssente,
              W::iscrizioneAssente},
             ValidationResponse::notValid},
        Case{"subscription only",
             farAhead(),
             std::nullopt,
             std::nullopt,
             std::nullopt,
             std::nullopt,
             {W::certificatoMedicoAssente, W::affiliazioneAssente, W::iscrizioneAssente},
             ValidationResponse::warnings},
        Case{"all in order",
             farAhead(),
             5,
             farAhead(),
             farAhead(),
             farAhead(),
             {},
             ValidationResponse::valid},
        Case{"expires in 9 days 23 hours",
             in(10 * day - 3600),
             std::nullopt,
             farAhead(),
             farAhead(),
             farAhead(),
             {W::abbonamentoInScadenza},
             ValidationResponse::warnings},
        Case{"expires in 10 days 1 minute",
             in(10 * day + 60),
             std::nullopt,
             farAhead(),
             farAhead(),
             farAhead(),
             {},
             ValidationResponse::valid},
        // 240 hours, not ten calendar days: the clock change on 27 October adds an hour.
        Case{"ten calendar days across the clock change",
             now().addDays(10),
             std::nullopt,
             farAhead(),
             farAhead(),
             farAhead(),
             {},
             ValidationResponse::valid},
        Case{"expiry equal to now is expiring",
             now(),
             std::nullopt,
             farAhead(),
             farAhead(),
             farAhead(),
             {W::abbonamentoInScadenza},
             ValidationResponse::warnings},
        Case{"expired a microsecond ago",
             now().addUsecs(-1),
             std::nullopt,
             farAhead(),
             farAhead(),
             farAhead(),
             {W::abbonamentoScaduto},
             ValidationResponse::notValid},
        Case{"accesses exhausted",
             farAhead(),
             0,
             farAhead(),
             farAhead(),
             farAhead(),
             {W::accessiDisponibiliEsauriti},
             ValidationResponse::notValid},
        Case{"negative accesses add nothing",
             farAhead(),
             -1,
             farAhead(),
             farAhead(),
             farAhead(),
             {},
             ValidationResponse::valid},
        Case{"expired subscription and no accesses",
             in(-day),
             0,
             farAhead(),
             farAhead(),
             farAhead(),
             {W::abbonamentoScaduto, W::accessiDisponibiliEsauriti},
             ValidationResponse::notValid},
        Case{"papers expired",
             farAhead(),
             std::nullopt,
             in(-1),
             in(-day),
             in(-60),
             {W::certificatoMedicoScaduto, W::affiliazioneScaduta, W::iscrizioneScaduta},
             ValidationResponse::notValid},
        Case{"papers expiring",
             farAhead(),
             std::nullopt,
             in(day),
             in(2 * day),
             in(9 * day),
             {W::certificatoMedicoInScadenza, W::affiliazioneInScadenza, W::iscrizioneInScadenza},
             ValidationResponse::warnings},
        Case{"five at most",
             in(day),
             0,
             in(-1),
             in(day),
             std::nullopt,
             {W::abbonamentoInScadenza, W::accessiDisponibiliEsauriti, W::certificatoMedicoScaduto,
              W::affiliazioneInScadenza, W::iscrizioneAssente},
             ValidationResponse::notValid},
        Case{"UTC expiry compares as an instant",
             DateTime::parse(u"2024-10-20T10:00:00.000001Z"),
             std::nullopt,
             farAhead(),
             farAhead(),
             farAhead(),
             {W::abbonamentoInScadenza},
             ValidationResponse::warnings}));

// The end of the expiring window, for each expiry date that has one: at
// exactly now + 240 hours nothing is said; a second before, it is expiring.
enum class Expiry { subscription, medical, affiliation, enrolment };

struct WindowEnd {
    const char *name;
    Expiry expiry;
    qint64 offset; // seconds from now
    std::vector<W> warnings;
    ValidationResponse response;
};

void PrintTo(const WindowEnd &c, std::ostream *os) { *os << c.name; }

class ExpiringWindowEnd : public ::testing::TestWithParam<WindowEnd> {};

TEST_P(ExpiringWindowEnd, Validate) {
    const WindowEnd &c = GetParam();
    const DateTime at = in(c.offset);
    User user;
    user.subscriptionExpiration = c.expiry == Expiry::enrolment ? at : farAhead();
    user.affiliationExpiration = c.expiry == Expiry::affiliation ? at : farAhead();
    user.medicalCertificateExpiration = c.expiry == Expiry::medical ? at : farAhead();
    const Subscription sub{.userId = 1,
                           .expiration = c.expiry == Expiry::subscription ? at : farAhead()};
    const auto r = Validator::validate(sub, user, FixedClock(now()));
    EXPECT_EQ(r.warnings, c.warnings);
    EXPECT_EQ(r.response, c.response);
}

constexpr qint64 window = 240 * 3600;

INSTANTIATE_TEST_SUITE_P(
    Boundary, ExpiringWindowEnd,
    ::testing::Values(
        WindowEnd{"subscription_at_240_hours",
                  Expiry::subscription,
                  window,
                  {},
                  ValidationResponse::valid},
        WindowEnd{"subscription_a_second_before",
                  Expiry::subscription,
                  window - 1,
                  {W::abbonamentoInScadenza},
                  ValidationResponse::warnings},
        WindowEnd{"medical_at_240_hours", Expiry::medical, window, {}, ValidationResponse::valid},
        WindowEnd{"medical_a_second_before",
                  Expiry::medical,
                  window - 1,
                  {W::certificatoMedicoInScadenza},
                  ValidationResponse::warnings},
        WindowEnd{
            "affiliation_at_240_hours", Expiry::affiliation, window, {}, ValidationResponse::valid},
        WindowEnd{"affiliation_a_second_before",
                  Expiry::affiliation,
                  window - 1,
                  {W::affiliazioneInScadenza},
                  ValidationResponse::warnings},
        WindowEnd{
            "enrolment_at_240_hours", Expiry::enrolment, window, {}, ValidationResponse::valid},
        WindowEnd{"enrolment_a_second_before",
                  Expiry::enrolment,
                  window - 1,
                  {W::iscrizioneInScadenza},
                  ValidationResponse::warnings}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ValidationResult, ResponseOfWarningLists) {
    struct Row {
        std::vector<W> list;
        ValidationResponse response;
    } rows[] = {
        {{}, ValidationResponse::valid},
        {{W::bloccato}, ValidationResponse::warnings},
        {{W::sconosciuto}, ValidationResponse::warnings},
        {{W::iscrizioneAssente, W::abbonamentoInScadenza}, ValidationResponse::warnings},
        {{W::iscrizioneInScadenza, W::iscrizioneScaduta}, ValidationResponse::notValid},
        {{W::abbonamentoAssente}, ValidationResponse::notValid},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ValidationResult::fromAssociatedWarnings(r.list), r.response);

    // Every warning of a response maps back to that response.
    for (auto response : {ValidationResponse::notValid, ValidationResponse::warnings})
        for (W w : ValidationResult::associatedWarningsOf(response))
            EXPECT_EQ(ValidationResult::fromAssociatedWarnings({w}), response)
                << enumName(w).toStdString();
    EXPECT_TRUE(ValidationResult::associatedWarningsOf(ValidationResponse::valid).empty());
}

TEST(ValidationResult, LabelsTextAndNames) {
    ValidationResult r{ValidationResponse::warnings,
                       {W::certificatoMedicoInScadenza, W::iscrizioneAssente}};
    EXPECT_EQ(r.warningsPrettyString(),
              QStringLiteral("Certificato medico in scadenza, Iscrizione assente"));
    EXPECT_EQ(ValidationResult{}.warningsPrettyString(), QString());
    EXPECT_EQ(
        r.toJson().dump(),
        R"({"response":"warnings","warnings":["certificatoMedicoInScadenza","iscrizioneAssente"]})");

    EXPECT_EQ(validationResponseWarningsFromString("bloccato"), W::bloccato);
    EXPECT_EQ(validationResponseWarningsFromString("Bloccato"), W::sconosciuto);
    EXPECT_EQ(validationResponseWarningsFromString(""), W::sconosciuto);
    EXPECT_EQ(label(W::accessiDisponibiliEsauriti), QStringLiteral("Accessi disponibili esauriti"));
}

} // namespace
