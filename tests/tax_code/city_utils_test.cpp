#include "velmaro_core/services/city_utils.h"
#include "velmaro_core/services/country_utils.h"

#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velmaro;

namespace {

// The lookups against the document decoded afresh and searched naively.
class Municipalities : public ::testing::Test {
protected:
    static void SetUpTestSuite() { reference = new std::vector<City>(CityUtils::decodeDocument()); }
    static void TearDownTestSuite() {
        delete reference;
        reference = nullptr;
    }

    static std::vector<City> naiveByName(const QString &text) {
        const QString needle = text.toLower().trimmed();
        std::vector<City> out;
        for (const City &c : *reference)
            if (c.name.toLower().trimmed().contains(needle)) out.push_back(c);
        return out;
    }

    static inline std::vector<City> *reference = nullptr;
};

TEST_F(Municipalities, WholeListInDocumentOrder) {
    const auto &all = CityUtils::cities();
    ASSERT_EQ(all.size(), 7904u);
    EXPECT_EQ(all, *reference);
    const City first{QStringLiteral("Abano Terme"), QStringLiteral("Padova"), QStringLiteral("PD"),
                     QStringLiteral("Veneto"),      QStringLiteral("A001"),   35031};
    EXPECT_EQ(all.front(), first);
}

TEST_F(Municipalities, ByCodeIsExact) {
    const auto rome = CityUtils::getByCode(QStringLiteral("H501"));
    ASSERT_EQ(rome.size(), 1u);
    EXPECT_EQ(rome[0].name, QStringLiteral("Roma"));
    EXPECT_EQ(rome[0].zipCode, 118); // "00118"
    EXPECT_TRUE(CityUtils::getByCode(QStringLiteral("h501")).empty());
    EXPECT_TRUE(CityUtils::getByCode(QStringLiteral("H501 ")).empty());
    EXPECT_TRUE(CityUtils::getByCode(QString()).empty());

    QHash<QString, int> perCode;
    for (const City &c : *reference)
        ++perCode[c.code];
    for (const City &c : *reference) {
        const auto found = CityUtils::getByCode(c.code);
        ASSERT_EQ(int(found.size()), perCode[c.code]) << c.code.toStdString();
        EXPECT_NE(std::find(found.begin(), found.end(), c), found.end());
    }
}

TEST_F(Municipalities, ByNameMatchesTheDocumentSearch) {
    const char16_t *queries[] = {
        u" roma ",      u"ROMA",         u"Roma",       u"forlì", u"FORLÌ",
        u"sant'",       u"d'",           u"a",          u"",      u"   ",
        u"o s",         u"terme",        u"vallée",     u"zzz",   u"ermeabba", // across two names
        u"abano terme", u"abano terme ", u"\t monte\n",
    };
    for (const char16_t *q : queries) {
        const QString text = QString::fromUtf16(q);
        EXPECT_EQ(CityUtils::getByName(text), naiveByName(text)) << text.toStdString();
    }
    EXPECT_EQ(CityUtils::getByName(QStringLiteral(" roma ")).size(), 42u);
    EXPECT_TRUE(CityUtils::getByName(
                    QStringLiteral("terme").append(QChar(0)).append(QStringLiteral("abbadia")))
                    .empty());
}

TEST(ForeignStates, TableInCodeOrder) {
    const auto &all = CountryUtils::countries();
    ASSERT_EQ(all.size(), 193u);
    EXPECT_EQ(all.front(), (Country{QStringLiteral("Albania"), QStringLiteral("Z100")}));
    static const QRegularExpression stateCode(QStringLiteral("^Z[1-9][0-9][0-9]$"));
    for (size_t i = 0; i < all.size(); ++i) {
        const QString &code = all[i].code;
        EXPECT_TRUE(stateCode.match(code).hasMatch()) << code.toStdString();
        EXPECT_FALSE(all[i].name.isEmpty());
        if (i > 0) {
            EXPECT_LT(all[i - 1].code, code);
        }
    }
}

TEST(ForeignStates, ByCode) {
    const auto swiss = CountryUtils::getByCode(QStringLiteral("Z133"));
    ASSERT_EQ(swiss.size(), 1u);
    EXPECT_EQ(swiss[0].name, QStringLiteral("Svizzera"));
    EXPECT_EQ(CountryUtils::getByCode(QStringLiteral("Z106")).at(0).name,
              QStringLiteral("Città del Vaticano"));
    EXPECT_TRUE(CountryUtils::getByCode(QStringLiteral("z133")).empty());
    EXPECT_TRUE(CountryUtils::getByCode(QStringLiteral("Z999")).empty());
    EXPECT_TRUE(CountryUtils::getByCode(QStringLiteral("H501")).empty());
}

} // namespace
