/*
 * Runs the calendar dialog in range mode as a coroutine: pick opens it on a usable range, suspends
 * until it closes, and passes the answer through fromPicked.
 */
#include "ui/date_range_picker.h"

#include <QPointer>

#include <algorithm>

namespace DateRangePicker {

std::optional<DateRange> fromPicked(const QVariant& picked, const QDate& first, const QDate& last) {
    const QVariantList pair = picked.toList();
    // A cancel carries no value, so its list is empty and ends here.
    if (pair.size() != 2) return std::nullopt;
    QDate a = pair[0].toDate();
    QDate b = pair[1].toDate();
    if (!a.isValid() || !b.isValid()) return std::nullopt;
    if (b < a) std::swap(a, b);
    // An invalid bound leaves its side open by using the picked date itself.
    const QDate low = first.isValid() ? first : a;
    const QDate high = last.isValid() ? last : b;
    // std::clamp needs low <= high; the max keeps that true even for crossed bounds.
    return DateRange{std::clamp(a, low, std::max(low, high)), std::clamp(b, low, std::max(low, high))};
}

QCoro::Task<std::optional<DateRange>> pick(QWidget* host, DateRange current, QDate first, QDate last, QString helpText) {
    const QDate start = current.start.isValid() ? std::clamp(current.start, first, std::max(first, last)) : QDate::currentDate();
    // Clamping from start keeps the end from falling before it.
    const QDate end = current.end.isValid() ? std::clamp(current.end, start, std::max(start, last)) : start;
    auto* dialog = new CalendarDialog(start, true, first, last, host);
    dialog->setRange(start, end);
    if (!helpText.isEmpty()) dialog->setHelpText(helpText);
    dialog->open();
    auto answering = dialog->result();
    const QVariant picked = co_await answering;
    co_return fromPicked(picked, first, last);
}

}  // namespace DateRangePicker
