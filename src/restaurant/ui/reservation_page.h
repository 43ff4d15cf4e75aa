#pragma once

#include "restaurant/floor_screen_sources.h"
#include "restaurant/reservation.h"
#include "session/boutique.h"

#include <QWidget>

#include <optional>

class ModelStatusView;
class ModulePageFrame;
class Navigator;
class QListView;
class QPushButton;
class ReservationCardDelegate;
class ReservationPageState;
class ToastCenter;

// A shop's table bookings from today on, with the booking form; the add button, the chips and
// the form's save are for users who may change bookings.
class ReservationPage : public QWidget {
    Q_OBJECT
public:
    ReservationPage(Navigator& nav, FloorScreenSources sources, ToastCenter& toasts, Boutique shop, QWidget* parent = nullptr);

    ReservationPageState& state() const { return *state_; }
    QListView* list() const { return list_; }
    ModelStatusView* status() const { return status_; }
    QPushButton* fab() const { return fab_; }
    const ReservationCardDelegate& delegate() const { return *delegate_; }

    // The form on a booking, or on a new one; public so that a test opens it as a tap would.
    void openForm(const std::optional<Reservation>& existing);
    // A tap on a row's point: a chip's action, else the form of a "prevue" booking.
    void tapped(int row, const QPoint& at);
    void confirmDelete(const Reservation& r);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    FloorScreenSources sources_;
    ReservationPageState* state_;
    ToastCenter& toasts_;
    ModulePageFrame* frame_;
    QWidget* content_;
    QListView* list_;
    ReservationCardDelegate* delegate_;
    ModelStatusView* status_;
    QPushButton* fab_;
};
