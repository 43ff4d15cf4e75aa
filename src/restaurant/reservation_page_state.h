#pragma once

#include "foundation/query_list_model.h"
#include "restaurant/reservation.h"
#include "restaurant/reservation_service.h"
#include "session/boutique.h"

#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace platform {
class Clock;
}

// The reservations screen without widgets: the shop's bookings from today on as a live list
// (those still expected or seated, and the others of today only), what each card shows, and
// the status changes and deletions of a user with the floor's right.
class ReservationPageState : public QObject {
    Q_OBJECT
public:
    // What a card draws beside QueryListModel's title (the name), badge and badge colour.
    enum Role {
        WhenRole = QueryListModel::FirstAreaRole,  // "dd/MM/yyyy HH:mm"
        GuestsRole,                                 // the number of guests, as text
        PhoneRole,                                  // empty without one
        TableRole,                                  // "Table : T1", empty without a table name
        NotesRole,                                  // empty when blank
        ActionsRole,                                // bool: a "prevue" booking's chips
    };
    // The chips of a "prevue" card, in their order.
    enum class Action { arrived, noShow, cancel, edit, remove };
    static const QList<Action>& actions();
    static QString actionLabel(Action action);
    static QColor actionColor(Action action);

    ReservationPageState(ReservationService bookings, platform::Clock& clock, Boutique shop, QObject* parent = nullptr);
    ~ReservationPageState() override;

    const Boutique& shop() const { return shop_; }
    const ReservationService& bookings() const { return bookings_; }
    // The add button, the chips and the form's save are for users who may change bookings.
    bool canChange() const { return bookings_.canChange(); }
    QueryListModel* model() const { return model_.get(); }
    // The booking of a shown row; none when it does not read.
    std::optional<Reservation> reservationAt(int row) const;

    // A chip's status change or the confirmed deletion; an error text when refused, else empty.
    // Marking arrived gives its hint through arrivedHint().
    QString setStatus(const Reservation& r, const QString& status);
    QString remove(const Reservation& r);

    static QString statusLabel(const QString& status);
    static QColor statusColor(const QString& status);
    // The date's day is the clock's today (local time).
    static bool isToday(const QDateTime& date, const QDateTime& now);
    static QString formatWhen(const QDateTime& date);
    // Whether the list shows a booking of this status and time.
    static bool shown(const QString& status, const QDateTime& date, const QDateTime& now);

private:
    ReservationService bookings_;
    platform::Clock& clock_;
    Boutique shop_;
    std::unique_ptr<QueryListModel> model_;
};
