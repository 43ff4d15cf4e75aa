#include "hr/hr_fields.h"

#include "errors/error.h"
#include "foundation/record_fields.h"

namespace HrFields {

QDateTime requiredTimestamp(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) throw records::RecordError(records::ErrorKeys::missingField, key);
    if (!v.isTimestamp()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v.toDateTime();
}

std::optional<QDateTime> optionalTimestamp(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (v.isNull()) return std::nullopt;
    if (!v.isTimestamp()) throw records::RecordError(records::ErrorKeys::invalidField, key);
    return v.toDateTime();
}

void requireEndNotBeforeStart(const QDateTime& debut, const QDateTime& fin) {
    if (fin.toLocalTime().date() >= debut.toLocalTime().date()) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), endBeforeStartKey,
                        QStringLiteral("the period ends on %1, before it starts on %2")
                            .arg(fin.toString(Qt::ISODate), debut.toString(Qt::ISODate)));
}

qint64 daysIncluded(const QDateTime& debut, const QDateTime& fin) {
    return debut.toLocalTime().msecsTo(fin.toLocalTime()) / 86400000 + 1;
}

}  // namespace HrFields
