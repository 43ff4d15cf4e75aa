#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class FormState;
class QBoxLayout;

// The order lists' search by number and day range, side by side: the typed text and the chosen
// days (none once cleared) go to the callbacks as they change.
namespace OrderSearchFields {
using DayRange = std::pair<QDate, QDate>;
void add(QBoxLayout* into, FormState& form, std::function<void(const QString&)> onSearch,
         std::function<void(std::optional<DayRange>)> onRange);
}  // namespace OrderSearchFields
