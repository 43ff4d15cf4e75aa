/*
 * Holds what the user chose and decides how far each change reaches. The setters build the next
 * values and pass them to apply(), which compares the query key and the effective filters before
 * and after, then asks for a restart, a new test of the rows held, or neither. filters() stands
 * between chosen_ and both the query and the test, so chosen_ may keep a value that has no effect
 * in this kind of shop. A rise of the statistics revision bypasses apply() and always restarts.
 */
#include "orders/order_list_filter_state.h"

#include "clock/clock.h"
#include "foundation/device_helpers.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_keys.h"

namespace K = CommandeKeys;
using S = OrderFilters::Server;

// What the database is asked: the one server filter with its value, and the days unless that
// filter spans all of them.
struct OrderListFilterState::QueryKey {
    S server = S::none;
    // Stays empty for credit, remise, commandeEnGros and vitrine: they are sent only when true, so
    // server alone identifies them.
    QString value;
    std::optional<DayRange> days;
    friend bool operator==(const QueryKey&, const QueryKey&) = default;
};

// cargo_ and pressing_ are worked out from shop_, since the parameter has been moved from by then.
// This relies on shop_ being declared before them. The clock is kept by reference and must outlive
// this object.
OrderListFilterState::OrderListFilterState(Boutique shop, docdb::Database db, const platform::Clock& clock,
                                           bool proFormat, bool archiveMode, QObject* parent)
    : QObject(parent), shop_(std::move(shop)), db_(std::move(db)), clock_(clock), proFormat_(proFormat), archiveMode_(archiveMode),
      cargo_(BoutiqueCargo::isCargoBoutique(shop_)), pressing_(BoutiquePressing::isPressingBoutique(shop_)) {
    const QDate today = clock_.now().date();
    period_ = DayRange{today, today};
}

OrderFilters OrderListFilterState::filters() const {
    OrderFilters f = chosen_;
    if (cargo_ || pressing_) f.commandeEnGros.reset();
    if (!cargo_) f.statutExpedition.clear();
    if (!pressing_) f.statutPressing.clear();
    return f;
}

bool OrderListFilterState::includeOpenRestaurantOrders() const {
    return !proFormat_ && !archiveMode_ && shop_.isHospitality();
}

bool OrderListFilterState::ordersNeedClientSideFilter() const {
    return includeOpenRestaurantOrders() || filters().hasClientSideOrderFilters();
}

bool OrderListFilterState::matchesClientFilters(const docdb::Map& order) const {
    return filters().matchesClientFilters(order, includeOpenRestaurantOrders());
}

bool OrderListFilterState::isListedOpenRestaurantOrder(const docdb::Map& order) const {
    return includeOpenRestaurantOrders() && parseFirestoreBool(order.value(K::proFormat)) &&
           parseFirestoreBool(order.value(K::restaurant));
}

OrderListFilterState::QueryKey OrderListFilterState::queryKey() const {
    const OrderFilters f = filters();
    QueryKey key;
    key.server = f.serverFilter();
    switch (key.server) {
        // Lower-cased, so "AB" and "ab" are the same query: going from one to the other tests the
        // rows again without a restart.
        case S::terme: key.value = f.terme.toLower(); break;
        case S::produit: key.value = f.produit; break;
        case S::methode: key.value = f.methode; break;
        case S::client: key.value = f.client; break;
        case S::caissier: key.value = f.caissier; break;
        case S::statutExpedition: key.value = f.statutExpedition; break;
        case S::statutPressing: key.value = f.statutPressing; break;
        default: break;
    }
    // During a text search the days are left out of the key, so choosing another period then emits
    // changed() but restarts nothing.
    if (!f.spansAllDays()) key.days = period_;
    return key;
}

void OrderListFilterState::apply(OrderFilters chosen, std::optional<DayRange> period, bool forceRestart) {
    // Reversed ends are put in order before the comparison, so 9 to 3 March equals a current
    // period of 3 to 9 March.
    if (period && period->second < period->first) std::swap(period->first, period->second);
    // Both are taken before the members are overwritten, because they are computed from them.
    const QueryKey beforeKey = queryKey();
    const OrderFilters beforeTest = filters();
    const bool same = chosen == chosen_ && period == period_;
    chosen_ = std::move(chosen);
    period_ = period;
    if (!same) emit changed();
    // At most one of the two signals goes out. With client sent, adding caissier leaves the key
    // alone and only changes the test; adding methode, which ranks before client, changes the key
    // and restarts.
    if (forceRestart || !(queryKey() == beforeKey)) emit restartRequested();
    else if (!(filters() == beforeTest)) emit localTestChanged();
}

void OrderListFilterState::update(const std::function<void(OrderFilters&)>& change) {
    // The change works on a copy, so apply() can still compare with the old values.
    OrderFilters next = chosen_;
    change(next);
    apply(std::move(next), period_, false);
}

void OrderListFilterState::setPeriod(std::optional<DayRange> period) { apply(chosen_, period, false); }

void OrderListFilterState::showOrder(const QString& numero, std::optional<QDate> day) {
    OrderFilters next = chosen_;
    next.terme = numero;
    // Term and day go through one apply(), so a hit causes one restart at most. Without a day the
    // current period stays.
    apply(std::move(next), day ? std::optional<DayRange>(DayRange{*day, *day}) : period_, false);
}

void OrderListFilterState::moveDay(int days) {
    if (!period_) return;
    // A longer period collapses to one day counted from its start: 3 to 9 March moved by 1 becomes
    // 4 March.
    const QDate day = period_->first.addDays(days);
    setPeriod(DayRange{day, day});
}

void OrderListFilterState::resetPeriodToToday() {
    const QDate today = clock_.now().date();
    setPeriod(DayRange{today, today});
}

std::pair<QDateTime, QDateTime> OrderListFilterState::bounds(const DayRange& days) {
    return {QDateTime(days.first, QTime(0, 0), Qt::LocalTime), QDateTime(days.second, QTime(23, 59, 59), Qt::LocalTime)};
}

int OrderListFilterState::activeCount(bool remainingOnly) const {
    // Counts the choices as made, not filters(), so a value that is idle in this kind of shop
    // still counts.
    const OrderFilters& f = chosen_;
    int n = int(!f.produit.isEmpty()) + int(f.commandeEnGros.has_value()) + int(f.vitrine.has_value()) +
            int(!f.statutExpedition.isEmpty()) + int(!f.statutPressing.isEmpty());
    if (remainingOnly) return n;
    n += int(!f.terme.isEmpty()) + int(!f.methode.isEmpty()) + int(!f.client.isEmpty()) + int(period_.has_value()) +
         int(!f.caissier.isEmpty());
    return n;
}

bool OrderListFilterState::hasActiveFilters() const {
    const OrderFilters& f = chosen_;
    // isNull() and not isEmpty() for the term: a term never set is null, while an emptied one can
    // be empty without being null. The period counts too, so a new screen already answers true.
    return !f.terme.isNull() || !f.methode.isEmpty() || !f.client.isEmpty() || !f.produit.isEmpty() ||
           period_.has_value() || f.commandeEnGros.has_value() || f.vitrine.has_value() ||
           !f.statutExpedition.isEmpty() || !f.statutPressing.isEmpty();
}

void OrderListFilterState::showAll() {
    if (shop_.isHospitality()) {
        const QDate today = clock_.now().date();
        // A fresh OrderFilters also switches off credit and remise, which clearAll() keeps. The
        // restart is forced even when the values were already these.
        apply(OrderFilters{}, DayRange{today, today}, true);
        return;
    }
    apply(chosen_, std::nullopt, true);
}

void OrderListFilterState::clearAll() {
    OrderFilters next;
    next.credit = chosen_.credit;
    next.remise = chosen_.remise;
    apply(std::move(next), std::nullopt, true);
}

void OrderListFilterState::orderMovedToTrash() {
    raiseStatsRevision();
}

void OrderListFilterState::raiseStatsRevision() {
    // Raised before the signals, so a slot that reads statsRevision() gets the new number.
    ++statsRevision_;
    emit statsRevisionChanged(statsRevision_);
    emit restartRequested();
}
