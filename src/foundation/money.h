#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// Amounts are whole numbers in a currency's stored unit: cents for the currencies with
// decimals, whole units for the others (GNF first among them). This module is the only place
// that converts between stored and major units, rounds, and writes amounts as text.
namespace Money {

inline const QString defaultCurrency = QStringLiteral("GNF");
// Number and date formatting is French whatever the screen language.
inline const QString defaultNumberLocale = QStringLiteral("fr_FR");

// The three roundings used with money, each named so that callers say which one they mean.
// They throw std::domain_error for a value that is not finite or does not fit 64 bits.
enum class Rounding { Up, HalfAwayFromZero, Truncate };
qint64 round(double value, Rounding rounding);
inline qint64 roundUp(double v) { return round(v, Rounding::Up); }
inline qint64 roundHalfAwayFromZero(double v) { return round(v, Rounding::HalfAwayFromZero); }
inline qint64 truncate(double v) { return round(v, Rounding::Truncate); }

// Exact, case-sensitive match: "usd" is a currency without decimals.
bool currencyHasDecimals(const QString& code);
int getCurrencyDecimals(const QString& code);
// The symbol shown after an amount; the code itself for a code outside the table.
QString currencySymbol(const QString& code);

qint64 montantMajeurToStored(double amount, const QString& code,
                             Rounding rounding = Rounding::HalfAwayFromZero);
double montantStoredToMajeur(double stored, const QString& code);

// "1 500 000 FG", "1 234,56 $"; a text amount is parsed first. Never throws: what cannot be
// read gives "0 " and the code (not the symbol), or "0" without the symbol.
QString moneyFormat(const docdb::Value& amount, const QString& code, bool showSymbol = true);
// moneyFormat of an integer amount with its currency's answers already known (cents or not,
// and what follows the number: " " and the symbol, or nothing), appended to out in one
// growth: for a document that writes many amounts of one currency.
void appendStoredAmount(QString& out, qint64 amount, bool cents, QStringView after = {});

// Digits grouped by three with plain spaces, decimal comma: the French number text used by
// the money texts ("1 234,56"). decimals is 0 or more.
QString formatFrenchNumber(double value, int decimals);
QString formatFrenchNumber(qint64 value);

// Exchange rates: a number kept as it is; a text read leniently ("8 600,5" → 8600.5, an
// integer text stays an integer); absent for anything unreadable.
std::optional<docdb::Value> parseTaux(const docdb::Value& value);
QString formatTaux(double rate);

// A rate gives how many target units one major source unit is worth.
qint64 convertMontantEntreDevises(const QString& from, qint64 amount, const QString& to, double rate);
double convertGnfToCurrency(qint64 amount, double rate);

// The currency form of the default number locale with two decimals and the given sign:
// "1 234,56 €" with the locale's own separators (narrow no-break space between groups,
// no-break space before the sign), as the formatter prints it.
QString formatCurrency(const QString& sign, double amount);

// Shortest decimal text of a double, as the rates are written ("0.5", "1e-7").
QString shortestDoubleText(double value);

}  // namespace Money
