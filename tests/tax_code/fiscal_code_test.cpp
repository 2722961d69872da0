#include "velmaro_core/services/city_utils.h"
#include "velmaro_core/services/country_utils.h"
#include "velmaro_core/services/fiscal_code.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace velmaro;

namespace {

City cityOf(const char *code) { return CityUtils::getByCode(QString::fromLatin1(code)).at(0); }
Country countryOf(const char *code) {
    return CountryUtils::getByCode(QString::fromLatin1(code)).at(0);
}

struct GenerateCase {
    const char *label;
    const char16_t *name;
    const char16_t *surname;
    int year, month, day;
    Gender gender;
    const char *city;    // cadastral code, or nullptr
    const char *country; // foreign state code, or nullptr
    const char *expected;
};

void PrintTo(const GenerateCase &c, std::ostream *os) { *os << c.label; }

Person personOf(const GenerateCase &c) {
    Person p;
    p.name = QString::fromUtf16(c.name);
    p.surname = QString::fromUtf16(c.surname);
    if (c.city) p.city = cityOf(c.city);
    if (c.country) p.country = countryOf(c.country);
    p.birthday = DateTime::fromLocal(c.year, c.month, c.day);
    p.gender = c.gender;
    return p;
}

class Generate : public ::testing::TestWithParam<GenerateCase> {};

TEST_P(Generate, GivesTheCodeAndDecodesBack) {
    const GenerateCase &c = GetParam();
    const Person person = personOf(c);
    const QString code = FiscalCode::generateFiscalCode(person);
    EXPECT_EQ(code.toStdString(), c.expected);

    // What the code carries comes back out of it.
    const Person back = FiscalCode::decodeFromFiscalCode(code);
    EXPECT_EQ(back.birthday, person.birthday);
    EXPECT_EQ(back.gender, person.gender);
    if (c.country) {
        EXPECT_EQ(back.country, person.country);
        EXPECT_FALSE(back.city);
    } else {
        EXPECT_EQ(back.city, person.city);
        EXPECT_FALSE(back.country);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FiscalCode, Generate,
    ::testing::Values(GenerateCase{"RossiRome", u"Mario", u"Rossi", 1980, 1, 1, Gender::m, "H501",
                                   nullptr, "RSSMRA80A01H501U"},
                      GenerateCase{"RossiAssisiDecember", u"Mario", u"Rossi", 1985, 12, 10,
                                   Gender::m, "A562", nullptr, "RSSMRA85T10A562S"},
                      GenerateCase{"WomanDay55MonthC", u"Giulia", u"Bianchi", 1990, 3, 15,
                                   Gender::f, "F205", nullptr, "BNCGLI90C55F205Z"},
                      GenerateCase{"TwoLetterSurnameFox", u"Dario", u"Fo", 1956, 3, 24, Gender::m,
                                   "H872", nullptr, "FOXDRA56C24H872G"},
                      GenerateCase{"FourConsonantNameGfr", u"Gianfranco", u"Bianchi", 1975, 7, 4,
                                   Gender::m, "H501", nullptr, "BNCGFR75L04H501F"},
                      GenerateCase{"AccentedVowelsCount", u"Noè", u"Cù", 1961, 11, 30, Gender::m,
                                   "F205", nullptr, "CUXNOE61S30F205D"},
                      GenerateCase{"CapitalAccents", u"NOÈ", u"CÙ", 1961, 11, 30, Gender::m, "F205",
                                   nullptr, "CUXNOE61S30F205D"},
                      GenerateCase{"ApostropheBlankYear2005", u"Anna Maria", u"Dell'Oro", 2005, 2,
                                   28, Gender::f, "L219", nullptr, "DLLNMR05B68L219J"},
                      GenerateCase{"EmptyName", u"", u"Rossi", 1980, 1, 1, Gender::m, "H501",
                                   nullptr, "RSSXXX80A01H501T"},
                      GenerateCase{"BornAbroad", u"Nicolò", u"De Luca", 1999, 5, 9, Gender::m,
                                   nullptr, "Z133", "DLCNCL99E09Z133R"},
                      GenerateCase{"CountryBeforeCity", u"Mario", u"Rossi", 1980, 1, 1, Gender::m,
                                   "H501", "Z133", "RSSMRA80A01Z133J"}),
    [](const auto &row) { return std::string(row.param.label); });

TEST(FiscalCode, PersonWithoutBirthPlaceFails) {
    Person p;
    p.name = QStringLiteral("Mario");
    p.surname = QStringLiteral("Rossi");
    p.birthday = DateTime::fromLocal(1980, 1, 1);
    EXPECT_THROW(FiscalCode::generateFiscalCode(p), MissingBirthPlaceError);
}

struct DecodeCase {
    const char *code;
    int year, month, day;
    Gender gender;
    const char *place;
};

void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.code; }

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ReadsDatePlaceAndSex) {
    const DecodeCase &c = GetParam();
    const Person p = FiscalCode::decodeFromFiscalCode(QString::fromLatin1(c.code));
    EXPECT_EQ(p.surname, QString::fromLatin1(c.code, 3));
    EXPECT_EQ(p.name, QString::fromLatin1(c.code + 3, 3));
    EXPECT_EQ(p.birthday, DateTime::fromLocal(c.year, c.month, c.day));
    EXPECT_EQ(p.gender, c.gender);
    const QString place = QString::fromLatin1(c.place);
    if (place.startsWith(u'Z')) {
        ASSERT_TRUE(p.country);
        EXPECT_EQ(p.country->code, place);
        EXPECT_FALSE(p.city);
    } else {
        ASSERT_TRUE(p.city);
        EXPECT_EQ(p.city->code, place);
        EXPECT_FALSE(p.country);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FiscalCode, Decode,
    ::testing::Values(DecodeCase{"RSSMRA80A01H501U", 1980, 1, 1, Gender::m, "H501"},
                      DecodeCase{"BNCGLI90C55F205Z", 1990, 3, 15, Gender::f, "F205"},
                      DecodeCase{"BNCGLI90C41F205", 1990, 3, 1, Gender::f, "F205"},
                      DecodeCase{"RSSMRA30A01H501", 1930, 1, 1, Gender::m, "H501"},
                      DecodeCase{"RSSMRA29A01H501", 2029, 1, 1, Gender::m, "H501"},
                      DecodeCase{"RSSMRA05A01H501", 2005, 1, 1, Gender::m, "H501"},
                      DecodeCase{"RSSMRA80T31Z133X", 1980, 12, 31, Gender::m, "Z133"}));

TEST(FiscalCode, DecodedMunicipalityAndStateAreWhole) {
    const Person rome = FiscalCode::decodeFromFiscalCode(QStringLiteral("RSSMRA80A01H501U"));
    ASSERT_TRUE(rome.city);
    EXPECT_EQ(rome.city->name, QStringLiteral("Roma"));
    EXPECT_EQ(rome.city->province, QStringLiteral("Roma"));
    EXPECT_EQ(rome.city->region, QStringLiteral("Lazio"));
    EXPECT_EQ(rome.city->zipCode, 118);

    const Person swiss = FiscalCode::decodeFromFiscalCode(QStringLiteral("RSSMRA80A01Z133J"));
    ASSERT_TRUE(swiss.country);
    EXPECT_EQ(swiss.country->name, QStringLiteral("Svizzera"));
}

struct FailureCase {
    const char *label;
    std::function<void()> run;
    std::function<bool(const FiscalCodeError &)> isExpected;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.label; }

template <typename E> bool is(const FiscalCodeError &e) { return dynamic_cast<const E *>(&e); }

auto decoding(const char *code) {
    return [code] { FiscalCode::decodeFromFiscalCode(QString::fromUtf8(code)); };
}
auto card(const char *text) {
    return [text] { FiscalCode::decodeFromCard(QString::fromUtf8(text)); };
}

class Failure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failure, IsAClearError) {
    try {
        GetParam().run();
        FAIL() << "no error";
    } catch (const FiscalCodeError &e) {
        EXPECT_TRUE(GetParam().isExpected(e)) << e.message().toStdString();
        EXPECT_FALSE(e.message().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    FiscalCode, Failure,
    ::testing::Values(
        FailureCase{"YearNotDigits", decoding("RSSMRA8AA01H501U"), is<FiscalCodeFormatError>},
        FailureCase{"DayWithHomonymLetter", decoding("RSSMRA80A0MH501U"),
                    is<FiscalCodeFormatError>},
        FailureCase{"DayWithSign", decoding("RSSMRA80A+1H501U"), is<FiscalCodeFormatError>},
        FailureCase{"UnknownMonthLetter", decoding("RSSMRA80F01H501U"), is<FiscalCodeFormatError>},
        FailureCase{"DateThatDoesNotExist", decoding("RSSMRA80B30H501U"),
                    is<FiscalCodeFormatError>},
        FailureCase{"DayZero", decoding("RSSMRA80A00H501U"), is<FiscalCodeFormatError>},
        FailureCase{"TooShort", decoding("RSSMRA80A01"), is<FiscalCodeFormatError>},
        FailureCase{"UnknownForeignState", decoding("RSSMRA80A01Z999U"), is<PlaceNotFoundError>},
        FailureCase{"UnknownMunicipality", decoding("RSSMRA80A01A000U"), is<PlaceNotFoundError>},
        FailureCase{"PlaceWithHomonymLetter", decoding("RSSMRA80A01H50MU"), is<PlaceNotFoundError>},
        FailureCase{"CardTooShort", card("%RSSMRA80A01H50"), is<CardTextError>},
        FailureCase{"CardOnlyTheCode", card("%RSSMRA80A01H501U"), is<CardTextError>},
        FailureCase{"CardWithoutDoubleBlank", card("%RSSMRA80A01H501UROSSI MARIO____?"),
                    is<CardTextError>},
        FailureCase{"CardWithBadCode", card("%RSSMRA80A01Z999UROSSI  MARIO____?"),
                    is<PlaceNotFoundError>}),
    [](const auto &row) { return std::string(row.param.label); });

TEST(FiscalCode, DecodesACardReaderLine) {
    const Person p = FiscalCode::decodeFromCard(
        QStringLiteral("%DLLNMR05B68L219JDELL'ORO  ANNA MARIA_______________________?"));
    EXPECT_EQ(p.surname, QStringLiteral("DELL'ORO"));
    EXPECT_EQ(p.name, QStringLiteral("ANNA MARIA"));
    EXPECT_EQ(p.birthday, DateTime::fromLocal(2005, 2, 28));
    EXPECT_EQ(p.gender, Gender::f);
    ASSERT_TRUE(p.city);
    EXPECT_EQ(p.city->name, QStringLiteral("Torino"));
    EXPECT_FALSE(p.country);
    // The member sheet computes the code again from what the card gave.
    EXPECT_EQ(FiscalCode::generateFiscalCode(p), QStringLiteral("DLLNMR05B68L219J"));
}

TEST(FiscalCode, CardOfSomeoneBornAbroad) {
    const Person p =
        FiscalCode::decodeFromCard(QStringLiteral("%DLCNCL99E09Z133RDE LUCA  NICOLO' ______?"));
    EXPECT_EQ(p.surname, QStringLiteral("DE LUCA"));
    EXPECT_EQ(p.name, QStringLiteral("NICOLO'"));
    ASSERT_TRUE(p.country);
    EXPECT_EQ(p.country->name, QStringLiteral("Svizzera"));
    EXPECT_FALSE(p.city);
    EXPECT_EQ(FiscalCode::generateFiscalCode(p), QStringLiteral("DLCNCL99E09Z133R"));
}

// Codes that members carry on their health card: states that no longer
// exist, territories, states of today whose old code is still in use.
class ForeignStateOfTheTable : public ::testing::TestWithParam<const char *> {};

TEST_P(ForeignStateOfTheTable, Decodes) {
    const QString place = QString::fromLatin1(GetParam());
    const Person p = FiscalCode::decodeFromFiscalCode(QStringLiteral("RSSMRA80A01") + place);
    ASSERT_TRUE(p.country);
    EXPECT_EQ(p.country->code, place);
    EXPECT_FALSE(p.country->name.isEmpty());
    EXPECT_FALSE(p.city);
}

INSTANTIATE_TEST_SUITE_P(Codes, ForeignStateOfTheTable,
                         ::testing::Values("Z142", "Z147", "Z364", "Z400", "Z710", "Z712", "Z118"),
                         [](const auto &row) { return std::string(row.param); });

TEST(CountryUtils, EveryCodeOfTheAgencysTableDecodesAndTodaysStatesArePicked) {
    QFile file(QStringLiteral(VELMARO_SOURCE_DIR "/data/foreign_states/foreign_states.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json rows = Json::parse(file.readAll().toStdString());
    ASSERT_GT(rows.size(), 300u);
    for (const Json &row : rows) {
        const QString code = QString::fromStdString(row["code"].get<std::string>());
        const auto found = CountryUtils::getByCode(code);
        ASSERT_EQ(found.size(), 1u) << code.toStdString();
        EXPECT_EQ(found.front().code, code);
    }
    EXPECT_EQ(CountryUtils::countries().size(), 193u);
    EXPECT_EQ(CountryUtils::getByCode(QStringLiteral("Z133")).front().name,
              QStringLiteral("Svizzera"))
        << "a state of today keeps its own name";
}

// Mario, born on 1 January 1980 in Rome, with surnames that put each of the
// letters G H I J K N P Q U V W Y Z in an odd position (1st or 3rd); codes
// worked out by hand from the published table of odd-position values.
struct OddLetterCase {
    const char *surname;
    const char *code;
};

void PrintTo(const OddLetterCase &c, std::ostream *os) { *os << c.surname; }

class CheckLetter : public ::testing::TestWithParam<OddLetterCase> {};

TEST_P(CheckLetter, OfLettersInOddPositions) {
    Person p;
    p.name = QStringLiteral("Mario");
    p.surname = QString::fromLatin1(GetParam().surname);
    p.city = cityOf("H501");
    p.birthday = DateTime::fromLocal(1980, 1, 1);
    p.gender = Gender::m;
    EXPECT_EQ(FiscalCode::generateFiscalCode(p).toStdString(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    OddPositions, CheckLetter,
    ::testing::Values(
        OddLetterCase{"Gatti", "GTTMRA80A01H501E"}, OddLetterCase{"Hoxha", "HXHMRA80A01H501N"},
        OddLetterCase{"Ioe", "IOEMRA80A01H501Y"}, OddLetterCase{"Lai", "LAIMRA80A01H501F"},
        OddLetterCase{"Jona", "JNOMRA80A01H501B"}, OddLetterCase{"Kant", "KNTMRA80A01H501L"},
        OddLetterCase{"Neri", "NREMRA80A01H501C"}, OddLetterCase{"Pace", "PCAMRA80A01H501O"},
        OddLetterCase{"Quaglia", "QGLMRA80A01H501Y"}, OddLetterCase{"Lupo", "LPUMRA80A01H501R"},
        OddLetterCase{"Ua", "UAXMRA80A01H501X"}, OddLetterCase{"Vanni", "VNNMRA80A01H501Z"},
        OddLetterCase{"Wolf", "WLFMRA80A01H501C"}, OddLetterCase{"Young", "YNGMRA80A01H501I"},
        OddLetterCase{"Zeni", "ZNEMRA80A01H501B"}),
    [](const auto &row) { return std::string(row.param.surname); });

} // namespace
