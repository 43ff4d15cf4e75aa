#pragma once

#include "order_management/commande_page_state.h"
#include "order_management/order_filter_pickers.h"
#include "orders/order_filters.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

// The order filters' controls, shared by the desktop toolbar and the filter sheet.
namespace CommandeFilterFields {

// A picker over the shop's customers, cashiers or products: its list read at its first focus,
// the suggestions the loaded items holding the typed text; a choice shows its text and filters
// by its id, the clear icon in front of the text removes the filter. dense: the toolbar's.
QWidget* picker(CommandePageState& state, OrderFilterPickers::Kind kind, const QString& label, bool dense,
                std::function<void(const std::function<void(OrderFilters&)>&)> apply);

using Choices = std::vector<std::pair<QString, QString>>;  // stored value, label
// A drop-down showing current (none: the label), with a clear icon while a value is chosen.
QWidget* choice(const QString& objectName, const QString& label, const Choices& choices, const std::optional<QString>& current,
                std::function<void(std::optional<QString>)> onChoose);

// The payment methods, shown as they are stored.
Choices methodeChoices();
Choices statutExpeditionChoices();
Choices statutPressingChoices();
// yes / no of the wholesale and online filters, with their labels.
Choices yesNoChoices(const QString& yesKey, const QString& noKey);
std::optional<QString> yesNoValue(const std::optional<bool>& value);

}  // namespace CommandeFilterFields
