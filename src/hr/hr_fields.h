#pragma once

#include "docdb/value.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The one date check and the day count the HR records share; their timestamps read as records:: reads them.
namespace HrFields {

inline const QString endBeforeStartKey = trKey("end_before_start");
// The title the forms show above it.
inline const QString invalidDatesKey = trKey("invalid_dates");

using records::optionalTimestamp;
using records::requiredTimestamp;
// Throws dorvik::Error invalid-argument "end_before_start" when the end's day lies before the start's.
void requireEndNotBeforeStart(const QDateTime& debut, const QDateTime& fin);
// Days from start to end, both included, in whole days of 24 hours cut toward zero.
qint64 daysIncluded(const QDateTime& debut, const QDateTime& fin);

}  // namespace HrFields
