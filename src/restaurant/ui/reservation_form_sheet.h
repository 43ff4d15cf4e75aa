#pragma once

#include "restaurant/floor_screen_sources.h"
#include "restaurant/reservation.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class BottomSheet;
class FormState;
class QPushButton;
class QVBoxLayout;
class ReservationFormState;
class TapField;
class ToastCenter;

// The booking form in a bottom sheet: name, phone, guests, date and time, area and table,
// notes, and the save for a user who may change bookings.
class ReservationFormSheet : public QWidget {
    Q_OBJECT
public:
    // Opens it over host; onSaved runs once the booking was written and the sheet closed.
    static BottomSheet* open(QWidget* host, const FloorScreenSources& sources, ToastCenter& toasts, const Boutique& shop,
                             const std::optional<Reservation>& existing, std::function<void()> onSaved);

    ReservationFormSheet(ReservationFormState* state, ToastCenter& toasts, QWidget* parent = nullptr);
    ReservationFormState& state() const { return *state_; }
    QPushButton* saveButton() const { return save_; }
    // The date and time pickers one after the other; cancelling either changes nothing.
    QCoro::Task<void> pickDateTime();

signals:
    void saved();

private:
    void rebuildChoices();
    void submit();

    ReservationFormState* state_;
    ToastCenter& toasts_;
    FormState* form_;
    TapField* when_;
    QWidget* choices_;
    QVBoxLayout* choicesLayout_;
    QPushButton* save_ = nullptr;
};
