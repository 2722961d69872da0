#include "tests/support/widgets/widget_test.h"
#include "ui_kit/fields/input_formatter.h"
#include "velmaro/frame/date_mask.h"
#include "velmaro/frame/money_format.h"
#include "velmaro/frame/money_input_formatter.h"
#include "velmaro/frame/time_formatter.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

using namespace velmaro;
using uikit::EditValue;

namespace {

// One keystroke as a line edit makes it: the character goes in at the caret
// (a backspace takes the character before it), then the formatter runs.
using Formatter = EditValue (*)(const EditValue &, const EditValue &);

EditValue type(Formatter f, const EditValue &v, QChar c) {
    QString t = v.text;
    t.insert(v.selectionEnd, c);
    return f(v, EditValue::caretAt(t, v.selectionEnd + 1));
}

EditValue backspace(Formatter f, const EditValue &v) {
    if (v.selectionEnd <= 0) return v;
    QString t = v.text;
    t.remove(v.selectionEnd - 1, 1);
    return f(v, EditValue::caretAt(t, v.selectionEnd - 1));
}

EditValue typeAll(Formatter f, const QString &keys, EditValue v = {QString(), 0, 0}) {
    for (QChar c : keys)
        v = type(f, v, c);
    return v;
}

struct MaskCase {
    const char *name;
    const char *start; // text before
    int caret;
    const char *keys; // typed; '<' is a backspace
    const char *text; // after
    int caretAfter;
};
void PrintTo(const MaskCase &c, std::ostream *os) { *os << c.name; }

class DateMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(DateMaskTest, Edits) {
    const MaskCase &c = GetParam();
    EditValue v = EditValue::caretAt(QString::fromLatin1(c.start), c.caret);
    for (const char *k = c.keys; *k; ++k)
        v = *k == '<' ? backspace(dateMask, v) : type(dateMask, v, QLatin1Char(*k));
    EXPECT_EQ(v.text, QString::fromLatin1(c.text));
    EXPECT_EQ(v.selectionEnd, c.caretAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateMaskTest,
    ::testing::Values(MaskCase{"two_digits_get_a_slash", "", 0, "12", "12/", 2},
                      MaskCase{"four_digits", "", 0, "1203", "12/03/", 5},
                      MaskCase{"eight_digits", "", 0, "12032024", "12/03/2024", 10},
                      MaskCase{"ninth_digit_ignored", "", 0, "120320245", "12/03/2024", 10},
                      MaskCase{"backspace_over_slash_takes_digit", "12/", 3, "<", "1", 1},
                      MaskCase{"backspace_over_second_slash", "12/03/", 6, "<", "12/0", 4},
                      MaskCase{"backspace_a_digit", "12/03/2024", 10, "<", "12/03/202", 9},
                      MaskCase{"letters_dropped", "", 0, "1a2b", "12/", 2},
                      MaskCase{"digit_typed_in_the_middle", "12/03/2024", 1, "9", "19/20/3202", 2},
                      MaskCase{"backspace_everything", "12/", 3, "<<", "", 0}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(DateMask, PasteIsMaskedWithCaretAtTheEnd) {
    const EditValue out =
        dateMask(EditValue::caretAt({}, 0), EditValue::caretAt(QStringLiteral("15102024"), 8));
    EXPECT_EQ(out.text, QStringLiteral("15/10/2024"));
    EXPECT_EQ(out.selectionEnd, 10);
}

// The formatter hooked to a real line edit sees the edit as the user makes it.
TEST(DateMask, TypingIntoALineEdit) {
    testsupport::useKit();
    QLineEdit edit;
    uikit::installFormatter(&edit, dateMask);
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("120"));
    EXPECT_EQ(edit.text(), QStringLiteral("12/0"));
    QTest::keyClicks(&edit, QStringLiteral("3202499"));
    EXPECT_EQ(edit.text(), QStringLiteral("12/03/2024"));
    edit.setText(QStringLiteral("12/"));
    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    EXPECT_EQ(edit.cursorPosition(), 1);
}

struct TextCase {
    const char *input;
    const char *expected;
};
void PrintTo(const TextCase &c, std::ostream *os) { *os << '"' << c.input << '"'; }

class TimeFormatterTyping : public ::testing::TestWithParam<TextCase> {};

TEST_P(TimeFormatterTyping, KeyByKey) {
    const EditValue v = typeAll(&TimeFormatter::format, QString::fromLatin1(GetParam().input));
    EXPECT_EQ(v.text, QString::fromLatin1(GetParam().expected));
    EXPECT_EQ(v.selectionEnd, v.text.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeFormatterTyping,
                         ::testing::Values(TextCase{"0930", "09:30"}, TextCase{"09", "09"},
                                           TextCase{"0", "0"}, TextCase{"093", "09:3"},
                                           TextCase{"09:30", "09:30"},
                                           // Neither filters nor limits.
                                           TextCase{"ab12", "ab:12"},
                                           TextCase{"093015", "09:3015"}));

TEST(TimeFormatter, PastedTextGetsItsColon) {
    const auto out = TimeFormatter::format({}, EditValue::caretAt(QStringLiteral("0930"), 4));
    EXPECT_EQ(out.text, QStringLiteral("09:30"));
    EXPECT_EQ(out.selectionEnd, 5);
}

class MoneyInputTyping : public ::testing::TestWithParam<TextCase> {};

TEST_P(MoneyInputTyping, DigitsFromTheRight) {
    EXPECT_EQ(typeAll(moneyInputFormatter, QString::fromLatin1(GetParam().input)).text,
              QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, MoneyInputTyping,
                         ::testing::Values(TextCase{"1250", "12.50"},
                                           TextCase{"123450", "1,234.50"}, TextCase{"5", "0.05"},
                                           TextCase{"007", "0.07"},
                                           TextCase{"100000000", "1,000,000.00"},
                                           TextCase{"12a5", "1.25"}, TextCase{"0", ""},
                                           TextCase{"-1250", "-12.50"}, TextCase{"-", "-"},
                                           TextCase{"-00", "-"},
                                           // A "-" after the first digit is no sign.
                                           TextCase{"1-250", "12.50"},
                                           // The twelfth digit is refused.
                                           TextCase{"999999999999", "999,999,999.99"}));

TEST(MoneyInput, BackspaceShiftsRightAndEmptiesAtZero) {
    EditValue v = typeAll(moneyInputFormatter, QStringLiteral("1250"));
    v = backspace(moneyInputFormatter, v);
    EXPECT_EQ(v.text, QStringLiteral("1.25"));
    for (int i = 0; i < 3; ++i)
        v = backspace(moneyInputFormatter, v);
    EXPECT_EQ(v.text, QString());
}

TEST(MoneyInput, MinusSignAtTheStartTurnsTheSign) {
    // "-" typed before an amount makes it negative; deleting it makes it positive.
    EditValue v = type(moneyInputFormatter, EditValue::caretAt(QStringLiteral("1,234.50"), 0),
                       QLatin1Char('-'));
    EXPECT_EQ(v.text, QStringLiteral("-1,234.50"));
    EXPECT_EQ(v.selectionEnd, 9);
    EXPECT_EQ(parseMoneyInput(v.text), -123450);
    v = moneyInputFormatter(v, EditValue::caretAt(QStringLiteral("1,234.50"), 0));
    EXPECT_EQ(v.text, QStringLiteral("1,234.50"));
    // Backspacing a negative amount away leaves the sign, then nothing.
    v = typeAll(moneyInputFormatter, QStringLiteral("-5"));
    EXPECT_EQ(v.text, QStringLiteral("-0.05"));
    v = backspace(moneyInputFormatter, v);
    EXPECT_EQ(v.text, QStringLiteral("-"));
    EXPECT_EQ(parseMoneyInput(v.text), std::nullopt);
    v = backspace(moneyInputFormatter, v);
    EXPECT_EQ(v.text, QString());
}

TEST(MoneyInput, ValueIsTheAmountShown) {
    const struct {
        const char *text;
        std::optional<qint64> cents;
    } cases[] = {{"1,234.50", 123450}, {"12.50", 1250}, {"0.05", 5},    {"", std::nullopt},
                 {"12", 1200},         {"12.5", 1250},  {"-3.10", -310}};
    for (const auto &c : cases)
        EXPECT_EQ(parseMoneyInput(QString::fromLatin1(c.text)), c.cents) << c.text;
    EXPECT_EQ(formatMoneyInput(123450), QStringLiteral("1,234.50"));
    EXPECT_EQ(formatMoneyInput(0), QStringLiteral("0.00"));
}

TEST(MoneyText, TheThreeWrittenForms) {
    const struct {
        double amount;
        const char *prefix, *suffix, *shortest;
    } cases[] = {
        {12.5, "€12.50", "12.50€", "12.5€"},
        {50, "€50.00", "50.00€", "50.0€"},
        {0.1 + 0.2, "€0.30", "0.30€", "0.30000000000000004€"},
        {1234.567, "€1234.57", "1234.57€", "1234.567€"},
        {-7.05, "€-7.05", "-7.05€", "-7.05€"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(euroPrefix(c.amount), QString::fromUtf8(c.prefix));
        EXPECT_EQ(euroSuffix(c.amount), QString::fromUtf8(c.suffix));
        EXPECT_EQ(shortestEuro(c.amount), QString::fromUtf8(c.shortest));
    }
}

} // namespace
