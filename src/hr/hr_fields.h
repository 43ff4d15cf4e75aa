#pragma once

#include "docdb/value.h"
#include "foundation/app_translations.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The readings and the one date check the HR records share beside records:: (which reads no
// timestamps).
namespace HrFields {

inline const QString endBeforeStartKey = trKey("end_before_start");
// The title the forms show above it.
inline const QString invalidDatesKey = trKey("invalid_dates");

// A timestamp: absent, null or another kind fails with records::RecordError.
QDateTime requiredTimestamp(const docdb::Map& map, const QString& key);
// A timestamp or null; another kind fails.
std::optional<QDateTime> optionalTimestamp(const docdb::Map& map, const QString& key);
// Throws dorvik::Error invalid-argument "end_before_start" when the end's day lies before the start's.
void requireEndNotBeforeStart(const QDateTime& debut, const QDateTime& fin);
// Days from start to end, both included, in whole days of 24 hours cut toward zero.
qint64 daysIncluded(const QDateTime& debut, const QDateTime& fin);

}  // namespace HrFields
