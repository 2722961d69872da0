#include "velmaro_core/util/email_address.h"

#include <gtest/gtest.h>

using velmaro::isValidEmailAddress;

TEST(EmailAddress, TellsTheAddressesPeopleWriteFromTheRest) {
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"mario.rossi@example.it", true},
        {"luca&co@example.it", true},
        {"anna+palestra@mail.example.com", true},
        {"o'brien@example.ie", true},
        {"a@b.co", true},
        {"", false},
        {"mario.rossi", false},
        {"mario@", false},
        {"@example.it", false},
        {"mario@example", false},
        {"mario@@example.it", false},
        {"mario rossi@example.it", false},
        {"mario@exa mple.it", false},
        {".mario@example.it", false},
        {"mario.@example.it", false},
        {"ma..rio@example.it", false},
        {"mario@-example.it", false},
        {"mario@example-.it", false},
        {"mario@example.i", false},
        {"mario@example.it ", false},
        {"mario@example.123", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidEmailAddress(QString::fromUtf8(c.text)), c.valid) << c.text;
    EXPECT_FALSE(isValidEmailAddress(QString(250, u'a') + QStringLiteral("@example.it")));
}
