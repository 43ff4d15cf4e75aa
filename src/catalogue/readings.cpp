/*
 * Turns loosely typed stored values into whole numbers or trimmed texts, with none for what cannot
 * be read. The other number readings build on wholeByText.
 */
#include "catalogue/readings.h"

#include "foundation/record_fields.h"

#include <cmath>

namespace readings {

std::optional<qint64> wholeByText(const docdb::Value& v) {
    if (v.isInt()) return v.toInt();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Below 9.0e15 every whole double is exact and fits a qint64, so the cast loses nothing.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) return qint64(d);
        return std::nullopt;
    }
    if (!v.isString()) return std::nullopt;
    const QString t = v.toString().trimmed();
    bool ok = false;
    // Stricter than for reals: the text "2500.0" gives none, as does a number too large for
    // qint64.
    const qint64 n = t.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return n;
}

qint64 wholeByTextOr(const docdb::Value& v, qint64 fallback) { return wholeByText(v).value_or(fallback); }

std::optional<qint64> positiveWhole(const docdb::Value& v) {
    const auto n = wholeByText(v);
    if (!n || *n <= 0) return std::nullopt;
    return n;
}

std::optional<QString> trimmedOrNone(const docdb::Value& v) {
    const auto t = records::textForm(v);
    if (!t) return std::nullopt;
    QString s = t->trimmed();
    if (s.isEmpty()) return std::nullopt;
    return s;
}

QString trimmedText(const docdb::Value& v) { return records::textForm(v).value_or(QString()).trimmed(); }

}  // namespace readings
