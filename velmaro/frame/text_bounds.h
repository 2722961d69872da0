#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace uikit {
class TextField;
} // namespace uikit

namespace velmaro {

// Bounds on the texts of a record: each field takes at most what its column
// holds, and an edit that reaches the bound (a paste cut to fit included)
// says so instead of saving a shortened text in silence.
namespace text_bounds {

constexpr int name = 100;
constexpr int place = 100;
// Five digits, with room to see a mistyped one rather than lose it.
constexpr int zipCode = 10;
constexpr int province = 40;
constexpr int fiscalCode = 16;
constexpr int address = 200;
constexpr int phone = 30;
constexpr int phoneType = 50;
constexpr int email = 254;
constexpr int job = 100;
constexpr int note = 5000;
constexpr int badgeCode = 64;
// Whole numbers typed as text: nine digits always fit an int.
constexpr int number = 9;
// The name of a product, plan, course or shift, and its description.
constexpr int title = 100;
constexpr int description = 5000;

// "Massimo 100 caratteri: il testo in più è stato tagliato".
QString noticeText(int max);

} // namespace text_bounds

// The field's own error line says so.
void boundText(uikit::TextField *field, int max);
// The error toast says so.
void boundText(QLineEdit *edit, int max);
void boundText(QPlainTextEdit *edit, int max);

} // namespace velmaro
