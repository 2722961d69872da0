#include "velmaro_core/services/fiscal_code.h"

#include "velmaro_core/services/city_utils.h"
#include "velmaro_core/services/country_utils.h"

#include <QDate>
#include <QStringList>

#include <algorithm>

namespace velmaro {

namespace {

constexpr QStringView monthLetters = u"ABCDEHLMPRST";
constexpr QStringView vowelLetters = u"AEIOU";

// The plain upper-case letter a character counts as, or 0 for none: accented
// letters count as their letter (È as E, ç as C); blanks, apostrophes and
// everything else count as nothing.
char16_t plainLetter(QChar c) {
    while (c.unicode() >= 0x80 && c.decompositionTag() == QChar::Canonical) {
        const QString d = c.decomposition();
        for (qsizetype i = 1; i < d.size(); ++i)
            if (d[i].category() != QChar::Mark_NonSpacing) return 0;
        c = d[0];
    }
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z') return char16_t(u - u'a' + u'A');
    if (u >= u'A' && u <= u'Z') return u;
    return 0;
}

QString lettersPart(const QString &text, bool isName) {
    QString consonants, vowels;
    for (QChar c : text) {
        const char16_t l = plainLetter(c);
        if (!l) continue;
        (vowelLetters.contains(QChar(l)) ? vowels : consonants) += QChar(l);
    }
    if (isName && consonants.size() >= 4)
        return QString(consonants[0]) + consonants[2] + consonants[3];
    return (consonants + vowels + QStringLiteral("XXX")).left(3);
}

// Values of characters in odd positions (1st, 3rd, ...) for the check letter:
// the digits 0 to 9, then the letters A to Z. In even positions a digit is
// worth itself and a letter its index in the alphabet.
// clang-format off
constexpr int oddValues[36] = {
     1,  0,  5,  7,  9, 13, 15, 17, 19, 21,
     1,  0,  5,  7,  9, 13, 15, 17, 19, 21,  2,  4, 18, 20, 11,  3,  6,  8, 12, 14, 16,
    10, 22, 25, 24, 23};
// clang-format on

int tableIndex(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'Z') return 10 + (u - u'A');
    return -1;
}

QChar checkLetter(QStringView first15) {
    int sum = 0;
    for (qsizetype i = 0; i < first15.size(); ++i) {
        const int ix = tableIndex(first15[i]);
        if (i % 2 == 0)
            sum += oddValues[ix];
        else
            sum += ix < 10 ? ix : ix - 10;
    }
    return QChar(u'A' + sum % 26);
}

QString placeCode(const Person &person) {
    QString code;
    if (person.country)
        code = person.country->code;
    else if (person.city)
        code = person.city->code;
    else
        throw MissingBirthPlaceError(
            QStringLiteral("Manca il luogo di nascita (comune o stato estero)"));
    const bool valid = code.size() == 4 && std::all_of(code.begin(), code.end(),
                                                       [](QChar c) { return tableIndex(c) >= 0; });
    if (!valid)
        throw FiscalCodeError(
            QStringLiteral("Codice del luogo di nascita non valido: %1").arg(code));
    return code;
}

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Year and day: two ASCII digits, not the letters that tell apart two people
// with the same code.
int twoDigits(QStringView text, const char *what) {
    if (text.size() != 2 || !isAsciiDigit(text[0]) || !isAsciiDigit(text[1]))
        throw FiscalCodeFormatError(
            QStringLiteral("Codice fiscale non valido: %1 \"%2\" non è un numero")
                .arg(QString::fromUtf8(what), text.toString()));
    return (text[0].unicode() - u'0') * 10 + (text[1].unicode() - u'0');
}

} // namespace

QString FiscalCode::generateFiscalCode(const Person &person) {
    const QDate birth = person.birthday.date();
    // The code holds two digits of the year and one letter per month: a date
    // before year 1 or past 9999 has no code.
    if (!birth.isValid() || birth.year() < 1 || birth.year() > 9999)
        throw FiscalCodeError(QStringLiteral("Data di nascita non valida"));
    const int day = birth.day() + (person.gender == Gender::f ? 40 : 0);
    QString code = lettersPart(person.surname, false) + lettersPart(person.name, true);
    code += QStringLiteral("%1").arg(birth.year() % 100, 2, 10, QChar(u'0'));
    code += monthLetters[birth.month() - 1];
    code += QStringLiteral("%1").arg(day, 2, 10, QChar(u'0'));
    code += placeCode(person);
    code += checkLetter(code);
    return code;
}

Person FiscalCode::decodeFromFiscalCode(const QString &code) {
    if (code.size() < 15)
        throw FiscalCodeFormatError(QStringLiteral("Codice fiscale troppo corto: %1").arg(code));
    const QStringView c(code);
    const int yy = twoDigits(c.mid(6, 2), "l'anno");
    const int dd = twoDigits(c.mid(9, 2), "il giorno");
    const int year = yy > 29 ? 1900 + yy : 2000 + yy;
    const int month = int(monthLetters.indexOf(c[8])) + 1;
    if (month == 0)
        throw FiscalCodeFormatError(
            QStringLiteral("Codice fiscale non valido: il mese \"%1\" non esiste").arg(c[8]));
    const int day = dd > 40 ? dd - 40 : dd;
    if (!QDate::isValid(year, month, day))
        throw FiscalCodeFormatError(
            QStringLiteral("Codice fiscale non valido: la data %1/%2/%3 non esiste")
                .arg(day)
                .arg(month)
                .arg(year));

    Person p;
    p.surname = c.mid(0, 3).toString();
    p.name = c.mid(3, 3).toString();
    p.birthday = DateTime::fromLocal(year, month, day);
    p.gender = dd >= 41 ? Gender::f : Gender::m;
    const QString place = c.mid(11, 4).toString();
    if (place.startsWith(u'Z')) {
        const auto found = CountryUtils::getByCode(place);
        if (found.empty())
            throw PlaceNotFoundError(QStringLiteral("Stato estero sconosciuto: %1").arg(place));
        p.country = found.front();
    } else {
        const auto found = CityUtils::getByCode(place);
        if (found.empty())
            throw PlaceNotFoundError(QStringLiteral("Comune sconosciuto: %1").arg(place));
        p.city = found.front();
    }
    return p;
}

Person FiscalCode::decodeFromCard(const QString &text) {
    if (text.size() < 17)
        throw CardTextError(QStringLiteral("Lettura della tessera non valida: testo troppo corto"));
    const QStringList pieces = text.mid(17).split(QStringLiteral("  "));
    if (pieces.size() < 2)
        throw CardTextError(
            QStringLiteral("Lettura della tessera non valida: cognome e nome non separati"));
    Person p = decodeFromFiscalCode(text.mid(1, 15));
    p.surname = pieces[0].trimmed();
    p.name = pieces[1].section(u'_', 0, 0).trimmed();
    return p;
}

} // namespace velmaro
