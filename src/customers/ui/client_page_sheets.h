#pragma once

class BottomSheet;
class ClientPageState;
class QWidget;

// The customer list's own sheets: the filter choice and the user guide.
namespace ClientPageSheets {

// "filters": the four choices, the current one tinted green with a check mark; a tap sets the
// filter and closes the sheet.
BottomSheet* showFilter(ClientPageState& state, QWidget* host);
// "user_guide", 80 % of the window high: the SMS, import and (not on a phone) view sections.
BottomSheet* showGuide(QWidget* host, bool mobile);

}  // namespace ClientPageSheets
