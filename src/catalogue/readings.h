#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// The lenient readings the catalogue's records share.
namespace readings {

// Whole number by text: an integer as it is, a real only when it holds a whole value (2500.0
// is 2500: a price stored as a real must not sell for nothing), a text with an optional sign
// and surrounding spaces; anything else none.
std::optional<qint64> wholeByText(const docdb::Value& v);
qint64 wholeByTextOr(const docdb::Value& v, qint64 fallback);
// None when unreadable, zero or negative.
std::optional<qint64> positiveWhole(const docdb::Value& v);
// Text form trimmed; none when absent, null or empty.
std::optional<QString> trimmedOrNone(const docdb::Value& v);
// Text form trimmed; the empty text for absent or null.
QString trimmedText(const docdb::Value& v);

}  // namespace readings
