/*
 * Reads single values leniently: a number may come as text, and what does not read becomes none, 0
 * or the caller's fallback. amount rests on optionalAmount, so the two accept the same input.
 */
#include "mobile_money/boutique_djomy_values.h"

#include "foundation/record_fields.h"

#include <QDateTime>

#include <cmath>

namespace BoutiqueDjomyValues {

qint64 count(const docdb::Value& v) { return records::wholeNumber(v); }

std::optional<double> optionalAmount(const docdb::Value& v) {
    if (v.isNumber()) return v.toDouble();
    if (!v.isString()) return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

double amount(const docdb::Value& v) { return optionalAmount(v).value_or(0.0); }

docdb::Value amountValue(double amount) {
    // Under 9e15 a double holds whole numbers exactly and the cast can't overflow: 1500.0 becomes
    // 1500, 1500.5 stays a double.
    if (std::isfinite(amount) && amount == std::trunc(amount) && std::fabs(amount) < 9e15) return docdb::Value(qint64(amount));
    return docdb::Value(amount);
}

QString text(const docdb::Map& m, const QString& key, const QString& fallback) {
    return records::textForm(m.value(key)).value_or(fallback);
}

std::optional<QString> optionalText(const docdb::Map& m, const QString& key) { return records::textForm(m.value(key)); }

docdb::Value firstOf(const docdb::Map& m, std::initializer_list<QString> keys) {
    for (const QString& k : keys)
        if (const docdb::Value* v = m.find(k); v && !v->isNull()) return *v;
    return {};
}

std::optional<QString> ledgerTimestamp(const docdb::Value& v) {
    if (v.isTimestamp()) return v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (v.isString() && !v.toString().isEmpty()) return v.toString();
    return std::nullopt;
}

}  // namespace BoutiqueDjomyValues
