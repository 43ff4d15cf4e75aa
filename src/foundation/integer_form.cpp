#include "foundation/integer_form.h"

#include <QRegularExpression>

namespace records {

std::optional<qint64> integerForm(const docdb::Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.isInt()) return v.toInt();
    // Only texts can still read as integers: a real's text always carries a point or exponent.
    if (!v.isString()) return std::nullopt;
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = v.toString().trimmed();
    if (!integer.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 i = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(i) : std::nullopt;
}

}  // namespace records
