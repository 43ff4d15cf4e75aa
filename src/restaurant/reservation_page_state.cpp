/*
 * Turns booking documents into card values on demand and passes a user's changes on to the booking
 * service. The constructor builds one list model over the service's from-today query and gives it
 * two callbacks, one for the values and one for the row filter; both parse the document again and
 * read the clock at each call. reservationAt() parses a row the same way, which gives its caller
 * the Reservation that setStatus() and remove() need. Labels, colours and date rules are static
 * and hold no state.
 */
#include "restaurant/reservation_page_state.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "restaurant/reservation_keys.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcReservationPage, "dorvik.restaurant.reservation_page")

std::optional<Reservation> readable(const docdb::DocumentSnapshot& doc, const QDateTime& now) {
    // Only a RecordError counts as an unreadable booking; another exception goes on to the caller.
    try {
        return Reservation::fromJson(doc.id(), doc.data(), now);
    } catch (const records::RecordError&) {
        return std::nullopt;
    }
}
}  // namespace

const QList<ReservationPageState::Action>& ReservationPageState::actions() {
    static const QList<Action> a{Action::arrived, Action::noShow, Action::cancel, Action::edit, Action::remove};
    return a;
}

QString ReservationPageState::actionLabel(Action action) {
    switch (action) {
    case Action::arrived: return T(QStringLiteral("mark_arrived"));
    case Action::noShow: return T(QStringLiteral("mark_no_show"));
    case Action::cancel: return T(QStringLiteral("cancel_reservation"));
    case Action::edit: return T(QStringLiteral("edit"));
    case Action::remove: return T(QStringLiteral("delete"));
    }
    // Reached only by a value that none of the cases names. A new Action needs a case here and in
    // actionColor(), else its chip gets an empty label and an invalid colour.
    return {};
}

QColor ReservationPageState::actionColor(Action action) {
    switch (action) {
    case Action::arrived: return QColor(0x0B8E36);
    case Action::noShow: return QColor(0xEF6C00);
    case Action::cancel:
    case Action::remove: return QColor(0xE53935);
    case Action::edit: return QColor(0x546E7A);
    }
    return {};
}

ReservationPageState::ReservationPageState(ReservationService bookings, platform::Clock& clock, Boutique shop, QObject* parent)
    : QObject(parent), bookings_(std::move(bookings)), clock_(clock), shop_(std::move(shop)) {
    // The callbacks capture the clock's address and not this, so the clock must outlive the model.
    platform::Clock* c = &clock_;
    auto format = [c](const docdb::DocumentSnapshot& doc, int role) -> QVariant {
        const std::optional<Reservation> r = readable(doc, c->now());
        // An unreadable booking has its document id as title and no other value; the row filter
        // below rejects it.
        if (!r) return role == Qt::DisplayRole ? QVariant(doc.id()) : QVariant();
        switch (role) {
        case Qt::DisplayRole: return r->nom;
        case QueryListModel::BadgeRole: return statusLabel(r->status);
        case QueryListModel::BadgeColorRole: return statusColor(r->status);
        case WhenRole: return formatWhen(r->dateHeure);
        case GuestsRole: return QString::number(r->couverts);
        case PhoneRole: return r->telephone.value_or(QString()).trimmed();
        case TableRole: {
            const QString nom = r->tableNom().value_or(QString());
            return nom.isEmpty() ? QString() : T(QStringLiteral("reservation_table")) + QStringLiteral(": ") + nom;
        }
        case NotesRole: return r->notes.value_or(QString()).trimmed();
        case ActionsRole: return r->isPrevue();
        default: return {};
        }
    };
    model_ = std::make_unique<QueryListModel>(bookings_.fromToday(shop_), format);
    // Cancelled and no-show bookings of later days are left out; the query cannot say so.
    model_->setLocalTest([c](const docdb::DocumentSnapshot& doc) {
        const std::optional<Reservation> r = readable(doc, c->now());
        return r && shown(r->status, r->dateHeure, c->now());
    });
}

ReservationPageState::~ReservationPageState() = default;

std::optional<Reservation> ReservationPageState::reservationAt(int row) const {
    // The list is live, so a row number taken earlier may be past the end by now; it is checked
    // before the document is fetched, and -1 gives none as well.
    if (row < 0 || row >= model_->rowCount()) return std::nullopt;
    return readable(model_->document(row), clock_.now());
}

QString ReservationPageState::setStatus(const Reservation& r, const QString& status) {
    // The service returns nothing, so a refusal can reach this method only as an exception. Every
    // std::exception gives the user the same text, and its own detail goes to the log.
    try {
        bookings_.setStatus(r, status);
    } catch (const std::exception& e) {
        qCInfo(lcReservationPage) << "status not changed:" << e.what();
        return T(QStringLiteral("action_not_permitted"));
    }
    return {};
}

QString ReservationPageState::remove(const Reservation& r) {
    try {
        bookings_.remove(r);
    } catch (const std::exception& e) {
        qCInfo(lcReservationPage) << "booking not deleted:" << e.what();
        return T(QStringLiteral("action_not_permitted"));
    }
    return {};
}

QString ReservationPageState::statusLabel(const QString& status) {
    if (status == ReservationStatus::arrivee) return T(QStringLiteral("reservation_status_arrivee"));
    if (status == ReservationStatus::annulee) return T(QStringLiteral("reservation_status_annulee"));
    if (status == ReservationStatus::noShow) return T(QStringLiteral("reservation_status_no_show"));
    // A status outside the three above takes the "prevue" label, and statusColor() falls back the
    // same way. shown() compares exactly, so there such a status passes only on its own day.
    return T(QStringLiteral("reservation_status_prevue"));
}

QColor ReservationPageState::statusColor(const QString& status) {
    if (status == ReservationStatus::arrivee) return QColor(0x0B8E36);
    if (status == ReservationStatus::annulee) return QColor(0x9E9E9E);
    if (status == ReservationStatus::noShow) return QColor(0xEF6C00);
    return QColor(0x1976D2);
}

bool ReservationPageState::isToday(const QDateTime& date, const QDateTime& now) {
    // Both times are converted before their days are compared: at UTC+2, 22:30 UTC on 9 May is
    // 00:30 on 10 May and counts as the 10th.
    return date.toLocalTime().date() == now.toLocalTime().date();
}

QString ReservationPageState::formatWhen(const QDateTime& date) {
    return date.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

bool ReservationPageState::shown(const QString& status, const QDateTime& date, const QDateTime& now) {
    // On 10 May an "annulee" booking of that day passes and one of 11 May does not, while a
    // "prevue" one passes on either day.
    return status == ReservationStatus::prevue || status == ReservationStatus::arrivee || isToday(date, now);
}
