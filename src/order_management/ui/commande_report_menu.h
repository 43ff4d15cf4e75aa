#pragma once

class CommandePageState;
class QWidget;

// The order screen's "print_report" entry: the report actions sheet, each action's wait
// overlay, sheets and toasts, the figures and documents coming from the screen's report state.
namespace CommandeReportMenu {

void open(CommandePageState& state, QWidget* context);
// The staff's delivery plan, once the user confirmed the period; nothing without one.
void sendDeliveryPlan(CommandePageState& state, QWidget* context);

}  // namespace CommandeReportMenu
