/*
 * Feeds the order screen's figure cards. request() builds a key from the filters, then sums the
 * archive's orders directly or asks the shared cache, which calls back at once or later. Both ways
 * lead to apply(), which records success or failure and has rebuildCards() turn the figures into
 * cards. A serial number ties each answer to its request.
 */
#include "order_management/order_stats_state.h"

#include "order_management/order_stats_cache.h"
#include "order_management/order_stats_service.h"
#include "orders/order_list_filter_state.h"

namespace {
QString yesNo(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
// An unset choice gives empty text, so it stays apart from a chosen "false" in the key.
QString optional(const std::optional<bool>& v) { return v ? yesNo(*v) : QString(); }
}  // namespace

OrderStatsState::OrderStatsState(OrderListFilterState& filters, Sources sources, QObject* parent)
    : QObject(parent), filters_(filters), sources_(std::move(sources)) {}

OrderStatsState::~OrderStatsState() { *alive_ = false; }

QString OrderStatsState::key() const {
    const OrderFilters f = filters_.filters();
    QString period = QStringLiteral("all");
    if (const auto p = filters_.period()) {
        const auto [from, to] = OrderListFilterState::bounds(*p);
        period = QString::number(from.toMSecsSinceEpoch()) + QLatin1Char('-') + QString::number(to.toMSecsSinceEpoch());
    }
    // A filter that alters the figures has to be listed here, otherwise two different selections
    // would share one cache entry. The shop id stays in front of these parts because the cache
    // drops entries by shop.
    const QStringList parts = {period, f.terme, f.methode, f.client, f.produit, yesNo(f.remise), yesNo(f.credit),
                               yesNo(filters_.proFormat()), yesNo(filters_.includeOpenRestaurantOrders()), f.caissier,
                               optional(f.commandeEnGros), optional(f.vitrine), f.statutExpedition, f.statutPressing};
    return QStringLiteral("stats_") + filters_.shop().id + QLatin1Char('_') + parts.join(QLatin1Char('_'));
}

void OrderStatsState::request() {
    const QString k = key();
    // Raised before the archive branch, so a live answer still on its way is dropped once the
    // archive has been summed. If requests 7 and 8 overlap, the answer to 7 finds serial_ at 8 and
    // is ignored.
    const quint64 serial = ++serial_;
    requestedKey_ = k;
    if (filters_.archiveMode()) {
        OrderStatsFigures f;
        const Boutique& shop = filters_.shop();
        if (sources_.archiveOrders)
            for (const Commande& c : sources_.archiveOrders()) f.add(c, shop, false);
        apply(k, f);
        return;
    }
    if (!sources_.cache) return;
    // Asking again for the key already shown leaves the cards up without a progress sign, and a
    // fresh entry needs none because the cache answers during the call.
    if (k != shownKey_ && !sources_.cache->fresh(k)) {
        loading_ = true;
        emit changed();
    }
    // Sources that carry a cache must carry a device too, since it is read here without a test.
    OrderStatsService::Request r = OrderStatsService::requestFor(filters_, *sources_.device);
    WriteGuardService& guard = sources_.device->guard;
    const platform::Clock& clock = sources_.device->clock;
    const std::weak_ptr<bool> alive = alive_;
    // The computation holds its own copy of the request, so later filter changes do not reach it.
    // The guard and the clock are held by reference and must outlive it. The weak pointer expires
    // with this object, which lets a late answer return before touching any member.
    sources_.cache->request(
        k, [r, &guard, &clock] { return OrderStatsService::compute(r, guard, clock); },
        [this, alive, serial, k](std::optional<OrderStatsFigures> figures) {
            // Only the answer to the last request replaces what is shown.
            if (!alive.lock() || serial != serial_) return;
            apply(k, std::move(figures));
        });
}

void OrderStatsState::apply(const QString& k, std::optional<OrderStatsFigures> figures) {
    loading_ = false;
    failed_ = !figures;
    // On failure the old figures, cards and shownKey_ stay, so asking again for a new key that
    // failed shows the progress once more.
    if (figures) {
        shownKey_ = k;
        figures_ = std::move(figures);
        rebuildCards();
        return;
    }
    emit changed();
}

void OrderStatsState::rebuildCards() {
    if (figures_) {
        // The view function supplies what the filters do not know; without one, only the shop is
        // filled in. The fields set below follow the current filters in either case.
        OrderStatCard::View v = sources_.view ? sources_.view() : OrderStatCard::View{filters_.shop()};
        v.proFormat = filters_.proFormat();
        v.archive = filters_.archiveMode();
        const OrderFilters f = filters_.filters();
        v.caissierChosen = !f.caissier.isEmpty();
        v.creditOnly = f.credit;
        v.remiseOnly = f.remise;
        cards_ = OrderStatCard::build(*figures_, v);
    }
    emit changed();
}

// Flips the filter only; the figures are not requested here. An index outside the cards, perhaps
// from a strip drawn before they changed, is ignored.
void OrderStatsState::tap(int index) {
    if (index < 0 || index >= int(cards_.size())) return;
    switch (cards_[size_t(index)].toggle) {
    case OrderStatCard::Toggle::creditOnly: filters_.update([](OrderFilters& f) { f.credit = !f.credit; }); break;
    case OrderStatCard::Toggle::remiseOnly: filters_.update([](OrderFilters& f) { f.remise = !f.remise; }); break;
    case OrderStatCard::Toggle::none: break;
    }
}
