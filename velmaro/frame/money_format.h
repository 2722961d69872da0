#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace velmaro {

// Money travels as a double and is computed in integer cents; every text
// uses "." as the decimal separator, whatever the locale.
qint64 toCents(double amount);
double fromCents(qint64 cents);

// "12.50" ("-12.50" below zero).
QString formatAmount(qint64 cents);
// "€12.50", the usual form.
QString euroPrefix(double amount);
// "12.50€", in the sales figure cards and the cart's plan rows.
QString euroSuffix(double amount);
// "50.0€" / "12.5€": the number's shortest text, as in the member's plan select.
QString shortestEuro(double amount);
// The number's shortest text, with ".0" when it is whole.
QString shortestNumber(double value);

// Money input fields: "1,234.50".
QString formatMoneyInput(qint64 cents);
// The amount a money field shows, in cents (none for an empty field).
std::optional<qint64> parseMoneyInput(const QString &text);

// Most digits a money field takes (999,999,999.99).
constexpr int maxMoneyDigits = 11;

} // namespace velmaro
