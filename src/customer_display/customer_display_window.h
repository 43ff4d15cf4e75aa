#pragma once

#include <QStringList>

#include <optional>

// Whether a process or window runs the customer display instead of the point of sale, from
// its program arguments ("--customer-display", "--display=<id>") or the engine arguments of a
// secondary window ("multi_window", <window id>, "customer-display|<id>").
namespace customer_display_window {

bool isCustomerDisplayEngine(const QStringList& arguments);
std::optional<QString> customerDisplayIdFromEngineArgs(const QStringList& arguments);

}  // namespace customer_display_window
