/*
 * Checks and measures a period given by its two ends.
 */
#include "hr/hr_fields.h"

#include "errors/error.h"
#include "foundation/record_fields.h"

namespace HrFields {

// Compares local days only: an end at 08:00 passes with a start at 14:00 the same day.
void requireEndNotBeforeStart(const QDateTime& debut, const QDateTime& fin) {
    if (fin.toLocalTime().date() >= debut.toLocalTime().date()) return;
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), endBeforeStartKey,
                        QStringLiteral("the period ends on %1, before it starts on %2")
                            .arg(fin.toString(Qt::ISODate), debut.toString(Qt::ISODate)));
}

// Midnight 9 January to midnight 11 January is 2 + 1 = 3.
qint64 daysIncluded(const QDateTime& debut, const QDateTime& fin) {
    return debut.toLocalTime().msecsTo(fin.toLocalTime()) / 86400000 + 1;
}

}  // namespace HrFields
