#pragma once

class BottomSheet;
class CountryDetector;
class QWidget;
class UserSearchFieldState;
class ToastCenter;

// The short sheet that registers a customer on the spot from the customer picker: name,
// phone, the recipient when the picker asks for it, the address.
namespace ClientRegistrationSheet {

// Opens the sheet over host's window. A save that the picker accepts chooses the new customer
// and closes the sheet; a refused one shows the fields' errors and keeps everything typed.
BottomSheet* open(QWidget* host, UserSearchFieldState& state, ToastCenter& toasts, CountryDetector& country);

}  // namespace ClientRegistrationSheet
