/*
 * Reads typed values out of stored maps, and turns loose values into text, whole numbers or
 * switches. The strict readers look a key up, treat a missing entry and a null one alike, then
 * check the kind before converting, so a wrong kind throws RecordError and is not coerced. The
 * readers that take a value directly are lenient and give a fallback result instead; wholeNumber
 * leans on textForm for whatever is not a number.
 */
#include "foundation/record_fields.h"

#include <QLocale>

#include <cmath>

namespace records {

// The base is built before field_, so field is still intact when it is joined into the message and
// is moved only afterwards. A missing "total" gives "record_missing_field: total".
RecordError::RecordError(QString key, QString field)
    : dorvik::Error(dorvik::Code::InvalidArgument, key, key + QStringLiteral(": ") + field), field_(std::move(field)) {}

namespace {
// The stored value, or nullptr when absent or null (both read as absent).
const docdb::Value* present(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = map.find(key);
    return (v && !v->isNull()) ? v : nullptr;
}

[[noreturn]] void invalid(const QString& key) { throw RecordError(ErrorKeys::invalidField, key); }
}  // namespace

QString requiredText(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = present(map, key);
    if (!v) throw RecordError(ErrorKeys::missingField, key);
    if (!v->isString()) invalid(key);
    return v->toString();
}

std::optional<QString> optionalText(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = present(map, key);
    if (!v) return std::nullopt;
    if (!v->isString()) invalid(key);
    return v->toString();
}

// An empty stored text counts as present and is returned as it is; a wrong kind throws from
// optionalText.
QString textOr(const docdb::Map& map, const QString& key, const QString& fallback) {
    return optionalText(map, key).value_or(fallback);
}

bool boolOr(const docdb::Map& map, const QString& key, bool fallback) {
    const docdb::Value* v = present(map, key);
    if (!v) return fallback;
    if (!v->isBool()) invalid(key);
    return v->toBool();
}

qint64 intOr(const docdb::Map& map, const QString& key, qint64 fallback) {
    const docdb::Value* v = present(map, key);
    if (!v) return fallback;
    if (!v->isInt()) invalid(key);
    return v->toInt();
}

std::optional<docdb::Map> optionalMap(const docdb::Map& map, const QString& key) {
    const docdb::Value* v = present(map, key);
    if (!v) return std::nullopt;
    if (!v->isMap()) invalid(key);
    return v->toMap();
}

QDateTime requiredTimestamp(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) throw RecordError(ErrorKeys::missingField, key);
    if (!v.isTimestamp()) throw RecordError(ErrorKeys::invalidField, key);
    return v.toDateTime();
}

std::optional<QDateTime> optionalTimestamp(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return std::nullopt;
    if (!v.isTimestamp()) throw RecordError(ErrorKeys::invalidField, key);
    return v.toDateTime();
}

bool isExactlyTrue(const docdb::Map& map, const QString& key) {
    // Skips present and invalid on purpose of its result: the text "true" or the number 1 gives
    // false here, where boolOr would throw.
    const docdb::Value* v = map.find(key);
    return v && v->isBool() && v->toBool();
}

qint64 wholeNumber(const docdb::Value& v) {
    if (v.isInt()) return v.toInt();
    if (v.isDouble()) {
        // Casting a real outside the range of qint64 is undefined, so the bound stays just under
        // 2^63 (about 9.22e18). Inside it 12.9 gives 12 and -12.9 gives -12.
        const double d = v.toDouble();
        // Beyond 2^63 there is no amount to give: read it as malformed.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
        return qint64(std::trunc(d));
    }
    // The text must be a whole number in full: "42" gives 42, but "12.5" fails and gives 0, unlike
    // the real 12.5.
    bool ok = false;
    const qint64 whole = textForm(v).value_or(QStringLiteral("0")).toLongLong(&ok, 10);
    return ok ? whole : 0;
}

std::optional<QString> textForm(const docdb::Value& v) {
    switch (v.type()) {
    case docdb::Value::Type::Null: return std::nullopt;
    case docdb::Value::Type::String:
    case docdb::Value::Type::Reference: return v.toString();
    case docdb::Value::Type::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case docdb::Value::Type::Int: return QString::number(v.toInt());
    case docdb::Value::Type::Double: {
        const double d = v.toDouble();
        // Keeps a whole real distinct from an integer: 1500.0 prints "1500.0", the integer 1500
        // prints "1500".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(d, 'f', 1);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default: return v.debugString();
    }
}

bool parseSwitch(const docdb::Value& v) {
    if (v.isBool()) return v.toBool();
    // Only 1 switches on; 2 or -1 reads as false.
    if (v.isNumber()) return v.toDouble() == 1.0;
    if (v.isString()) {
        const QString t = v.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("oui") ||
               t == QLatin1String("yes");
    }
    return false;
}

// An empty text stays a text; only nullopt becomes the null value, which optionalText reads back
// as nullopt.
docdb::Value nullable(const std::optional<QString>& text) {
    return text ? docdb::Value(*text) : docdb::Value();
}

}  // namespace records
