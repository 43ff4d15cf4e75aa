#pragma once

#include "ui/date_fields.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

// A span of whole days, both ends included.
struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange&) const = default;
};

// The view kit's date-range picker: the calendar dialog in range mode (two taps), opening on the
// current range, within given bounds. The form kit's field (MakeForm::datePicker) keeps its range
// in a form; this one answers the caller, for filters that hold their range themselves.
namespace DateRangePicker {

// The range a calendar answered: its two dates ordered and held within the bounds; none for a
// cancel or anything that is not two valid dates.
std::optional<DateRange> fromPicked(const QVariant& picked, const QDate& first, const QDate& last);

// Opens the calendar over host's window on current (held within the bounds); completes with the
// chosen range, none when cancelled. helpText: a line above the calendar, none when empty.
QCoro::Task<std::optional<DateRange>> pick(QWidget* host, DateRange current, QDate first = DateBounds::first,
                                           QDate last = DateBounds::last, QString helpText = {});

}  // namespace DateRangePicker
