#pragma once

#include "customer_display/customer_display_target.h"

#include <optional>

// What the screen picker shows and returns, apart from its drawing.
namespace CustomerDisplayPickerModel {

// The first screen that is not the primary one, else the first; empty for no screen.
QString preselectedId(const CustomerDisplayTargets& targets);
// The screen's name, else "customer_display_screen_n" with its index.
QString title(const CustomerDisplayTarget& target);
// "customer_display_screen_primary" and the size (both above 0), joined by " · "; may be empty.
QString subtitle(const CustomerDisplayTarget& target);
// The screen of the selected id, else the first; none for no screen.
std::optional<CustomerDisplayTarget> chosen(const CustomerDisplayTargets& targets, const QString& selectedId);

}  // namespace CustomerDisplayPickerModel
