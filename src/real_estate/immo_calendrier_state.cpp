/*
 * Holds one month of a shop's due dates for a calendar screen. load() reads the stored
 * transactions of month_, adds planned due dates, sorts both together and announces the result
 * through changed(); byDay() and dayTone() then turn the stored list into days and colours.
 * changeMonth() moves month_ first and then calls load(), which works on its own copy of the
 * month. generation_ ties an answer to its request, so overlapping reads cannot overwrite a newer
 * month. Days are counted in local time throughout.
 */
#include "real_estate/immo_calendrier_state.h"

#include "real_estate/immobilier_du_au_jour.h"

#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/firestore_index_debug.h"
#include "real_estate/immo_transactions_state.h"
#include "real_estate/transaction_immobiliere_keys.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcImmoCalendrier, "dorvik.real_estate.calendar")
namespace ImcTK = TransactionImmobiliereKeys;
}  // namespace

ImmoCalendrierState::Tone ImmoCalendrierState::toneOf(StatutTransaction s) {
    switch (s) {
    case StatutTransaction::paye: return Tone::paye;
    case StatutTransaction::enAttente: return Tone::enAttente;
    case StatutTransaction::enRetard: return Tone::enRetard;
    case StatutTransaction::annule: return Tone::annule;
    }
    // Reached only by a value outside the four cases above, which is drawn like a cancelled one.
    return Tone::annule;
}

ImmoCalendrierState::ImmoCalendrierState(ImmoSources sources, Boutique shop, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), shop_(std::move(shop)) {
    // Starting on day 1 matters to changeMonth(): addMonths() shortens a 31st to fit a shorter
    // month, but leaves a 1st alone.
    const QDate today = sources_.clock.now().toLocalTime().date();
    month_ = QDate(today.year(), today.month(), 1);
}

QString ImmoCalendrierState::monthTitle() const {
    const QString text = QLocale(AppTranslations::locale()).toString(month_, QStringLiteral("MMMM yyyy"));
    // Some locales write month names in lower case, so the first letter is raised here: "décembre
    // 2026" becomes "Décembre 2026".
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QMap<int, std::vector<TransactionImmobiliere>> ImmoCalendrierState::byDay() const {
    QMap<int, std::vector<TransactionImmobiliere>> out;
    // The key is the day number alone, which is enough because the stored list covers a single
    // month. Days without due dates get no entry.
    for (const TransactionImmobiliere& t : transactions_) out[t.datePrevue.toLocalTime().date().day()].push_back(t);
    return out;
}

ImmoCalendrierState::DayTone ImmoCalendrierState::dayTone(const std::vector<TransactionImmobiliere>& day) {
    if (day.empty()) return DayTone::none;
    const auto has = [&day](StatutTransaction s) {
        return std::any_of(day.begin(), day.end(), [s](const TransactionImmobiliere& t) { return t.statut == s; });
    };
    // The most urgent status wins: a day with one paid and one late due date is enRetard.
    if (has(StatutTransaction::enRetard)) return DayTone::enRetard;
    if (has(StatutTransaction::enAttente)) return DayTone::enAttente;
    return DayTone::settled;
}

bool ImmoCalendrierState::isToday(int day) const {
    const QDate today = sources_.clock.now().toLocalTime().date();
    return today.year() == month_.year() && today.month() == month_.month() && today.day() == day;
}

QDateTime ImmoCalendrierState::monthStart(const QDate& month) {
    return QDateTime(QDate(month.year(), month.month(), 1), QTime(0, 0));
}

QDateTime ImmoCalendrierState::monthEnd(const QDate& month) {
    // The whole last second: a due date stored with milliseconds at 23:59:59 is still in.
    return QDateTime(QDate(month.year(), month.month(), month.daysInMonth()), QTime(23, 59, 59, 999));
}

QCoro::Task<void> ImmoCalendrierState::load() {
    QPointer<ImmoCalendrierState> self(this);
    // Two quick requests take 1 and 2; when the first answers, 1 no longer equals generation_ and
    // its result is dropped.
    const quint64 asked = ++generation_;
    const QDate month = month_;
    const platform::Clock& clock = sources_.clock;
    const ImmoSources sources = sources_;
    const Boutique shop = shop_;
    loading_ = true;
    error_.clear();
    failure_ = nullptr;
    emit changed();
    std::vector<TransactionImmobiliere> found;
    QString error;
    std::exception_ptr failure;
    try {
        // Newest first as the shop's index serves it; sorted earliest first below.
        auto reading = sources_.db.collection(ImcTK::collection)
                           .whereEqualTo(ImcTK::boutiqueId, shop_.id)
                           .whereGreaterThanOrEqualTo(ImcTK::datePrevue, docdb::Timestamp::fromDateTime(monthStart(month)))
                           .whereLessThanOrEqualTo(ImcTK::datePrevue, docdb::Timestamp::fromDateTime(monthEnd(month)))
                           .orderBy(ImcTK::datePrevue, true)
                           .get();
        const docdb::QuerySnapshot snap = co_await reading;
        const QDateTime now = clock.now();
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            // Caught per document, so one unreadable transaction is logged and left out while the
            // rest of the month still shows.
            try {
                found.push_back(TransactionImmobiliere::fromJson(doc.id(), doc.data(), now));
            } catch (const std::exception& e) {
                qCWarning(lcImmoCalendrier) << "unreadable transaction" << doc.id() << e.what();
            }
        }
        // The schedules' due dates that no transaction was written for fall on their days too.
        auto planning = ImmobilierDuAuJour::echeancesPrevuesBoutique(sources, shop);
        // The planning call is given no month, so its due dates are cut here to the query's
        // inclusive bounds.
        for (TransactionImmobiliere& t : co_await planning)
            if (t.datePrevue >= monthStart(month) && t.datePrevue <= monthEnd(month)) found.push_back(std::move(t));
        // Stable, so at equal instants a stored transaction stays ahead of a planned one.
        std::stable_sort(found.begin(), found.end(),
                         [](const TransactionImmobiliere& a, const TransactionImmobiliere& b) { return a.datePrevue < b.datePrevue; });
    } catch (const std::exception& e) {
        qCWarning(lcImmoCalendrier) << "month not read:" << month << e.what();
        error = ImmoTransactionsState::messageOf(e);
        // Keeps the exception alive beyond this handler.
        failure = std::current_exception();
        if (FirestoreIndexDebug::isIndexError(&e)) FirestoreIndexDebug::logError(&e, QStringLiteral("Calendrier.Mois"));
    }
    // Closed, or another month asked since: this answer is not the one on screen.
    if (!self || self->generation_ != asked) co_return;
    // A failure in either read empties the month rather than showing part of it.
    self->transactions_ = error.isEmpty() ? std::move(found) : std::vector<TransactionImmobiliere>{};
    self->error_ = error;
    self->failure_ = failure;
    self->loading_ = false;
    emit self->changed();
}

QCoro::Task<void> ImmoCalendrierState::changeMonth(int step) {
    month_ = month_.addMonths(step);
    auto loading = load();
    co_await loading;
}
