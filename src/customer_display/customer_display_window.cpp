/*
 * Reads the arguments of a process or a secondary window to tell whether it runs the customer
 * display and for which screen. The two functions are independent: "--display=" alone yields an id
 * but does not make the process a display.
 */
#include "customer_display/customer_display_window.h"

namespace customer_display_window {

namespace {
const QString kFlag = QStringLiteral("--customer-display");
const QString kDisplayPrefix = QStringLiteral("--display=");
const QString kMultiWindow = QStringLiteral("multi_window");
const QString kEngineArg = QStringLiteral("customer-display");
const QString kEnginePrefix = QStringLiteral("customer-display|");
}  // namespace

bool isCustomerDisplayEngine(const QStringList& arguments) {
    if (arguments.contains(kFlag)) return true;
    return arguments.size() > 2 && arguments.first() == kMultiWindow &&
           (arguments.at(2) == kEngineArg || arguments.at(2).startsWith(kEnginePrefix));
}

std::optional<QString> customerDisplayIdFromEngineArgs(const QStringList& arguments) {
    // The first "--display=" with something after it wins over the engine argument. An empty id
    // counts as none, so "customer-display|" marks a display without naming a screen.
    for (const QString& a : arguments)
        if (a.startsWith(kDisplayPrefix) && a.size() > kDisplayPrefix.size()) return a.mid(kDisplayPrefix.size());
    if (arguments.size() > 2 && arguments.first() == kMultiWindow && arguments.at(2).startsWith(kEnginePrefix) &&
        arguments.at(2).size() > kEnginePrefix.size())
        return arguments.at(2).mid(kEnginePrefix.size());
    return std::nullopt;
}

}  // namespace customer_display_window
