#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// How the shop's mobile-money records read single values, from the back end's reply or from
// a ledger entry: malformed values never raise, they fall back.
namespace BoutiqueDjomyValues {

// A count: a number truncated, anything else read from its text as a whole number, else 0.
qint64 count(const docdb::Value& v);
// An amount: a number kept, anything else read from its text as a number, else 0.
double amount(const docdb::Value& v);
// An amount that may be absent: a number, or the number of its text; none when that fails.
std::optional<double> optionalAmount(const docdb::Value& v);
// An amount as the back end writes it: whole amounts as whole numbers.
docdb::Value amountValue(double amount);
// The value's text form; fallback when absent or null.
QString text(const docdb::Map& m, const QString& key, const QString& fallback = {});
std::optional<QString> optionalText(const docdb::Map& m, const QString& key);
// The first key present and not null, of those given.
docdb::Value firstOf(const docdb::Map& m, std::initializer_list<QString> keys);
// A ledger time as ISO 8601 text in local time without a zone (it sorts as it reads): a
// timestamp or a date-time written so, a non-empty text kept as it is, else none.
std::optional<QString> ledgerTimestamp(const docdb::Value& v);

}  // namespace BoutiqueDjomyValues
