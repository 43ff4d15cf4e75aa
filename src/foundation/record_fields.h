#pragma once

#include "docdb/value.h"
#include "errors/error.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The readings of stored maps every area's records go through. A strict reading throws
// RecordError when a present, non-null value has the wrong kind; a null reads like absent.
namespace records {

// A record could not be built from its map (code "invalid-argument"). messageKey() is the
// translation key; field() names the offending key for logs and tests.
class RecordError : public dorvik::Error {
public:
    RecordError(QString key, QString field);
    const QString& messageKey() const { return translationKey(); }
    const QString& field() const { return field_; }

private:
    QString field_;
};

// The path of the enterprise a record belongs to, the field every per-enterprise query filters on.
inline const QString entrepriseIdPath = QStringLiteral("entreprise.id");
// The path of the shop a record belongs to, the field every per-shop query filters on.
inline const QString boutiqueIdPath = QStringLiteral("boutique.id");

namespace ErrorKeys {
inline const QString missingField = QStringLiteral("record_missing_field");
inline const QString invalidField = QStringLiteral("record_invalid_field");
}  // namespace ErrorKeys

// Required text: absent, null or another kind fails.
QString requiredText(const docdb::Map& map, const QString& key);
// Text or null; another kind fails.
std::optional<QString> optionalText(const docdb::Map& map, const QString& key);
// Text with a default for absent or null; another kind fails.
QString textOr(const docdb::Map& map, const QString& key, const QString& fallback);
// Boolean with a default for absent or null; another kind fails.
bool boolOr(const docdb::Map& map, const QString& key, bool fallback);
// Whole number with a default for absent or null; another kind (a real included) fails.
qint64 intOr(const docdb::Map& map, const QString& key, qint64 fallback);
// Map with a default for absent or null; another kind fails.
std::optional<docdb::Map> optionalMap(const docdb::Map& map, const QString& key);
// A timestamp: absent, null or another kind fails.
QDateTime requiredTimestamp(const docdb::Map& map, const QString& key);
// A timestamp or null; another kind fails.
std::optional<QDateTime> optionalTimestamp(const docdb::Map& map, const QString& key);
// True only for the boolean true.
bool isExactlyTrue(const docdb::Map& map, const QString& key);

// The text form of any value, as a stored value prints: texts unchanged, numbers in their
// shortest form (reals keep a decimal point), booleans as "true"/"false". Null gives none.
std::optional<QString> textForm(const docdb::Value& v);

// A whole amount read leniently: a number truncated toward zero, anything else by its text
// (null as "0") as a signed decimal whole number, 0 when that fails.
qint64 wholeNumber(const docdb::Value& v);

// The enterprise and navigation-shell switch: true for true, 1, or a text that trimmed and
// lower-cased is "true", "1", "oui" or "yes"; false otherwise, absent included.
bool parseSwitch(const docdb::Value& v);

// The value for a nullable field in a written map.
docdb::Value nullable(const std::optional<QString>& text);

}  // namespace records
