/*
 * Works out which of a shop's customers belong to a segment. getSegment() first pages through the
 * customers and keeps those with a phone, then, unless everyone is wanted, folds the recent orders
 * into per-customer counts and latest dates, and finally passes both to select(). Orders and
 * customers are joined on the customer id as text. select() and wholeDays() do no reading and take
 * the current time as an argument, so their result depends on their arguments alone.
 */
#include "social/social_client_segment_service.h"

#include "clock/clock.h"
#include "customers/customer_directory.h"
#include "foundation/offline_safe.h"
#include "orders/commande_keys.h"
#include "session/boutique.h"

#include <algorithm>

QString socialSegmentName(SocialClientSegment segment) {
    switch (segment) {
    case SocialClientSegment::allWithPhone: return QStringLiteral("allWithPhone");
    case SocialClientSegment::inactive30Days: return QStringLiteral("inactive30Days");
    case SocialClientSegment::inactive60Days: return QStringLiteral("inactive60Days");
    case SocialClientSegment::recentBuyers30Days: return QStringLiteral("recentBuyers30Days");
    case SocialClientSegment::topBuyers: return QStringLiteral("topBuyers");
    }
    // Reached only by a value outside the enumerators, which gives an empty name.
    return {};
}

QString socialSegmentLabelKey(SocialClientSegment segment) {
    switch (segment) {
    case SocialClientSegment::allWithPhone: return QStringLiteral("social_segment_all_phone");
    case SocialClientSegment::inactive30Days: return QStringLiteral("social_segment_inactive_30");
    case SocialClientSegment::inactive60Days: return QStringLiteral("social_segment_inactive_60");
    case SocialClientSegment::recentBuyers30Days: return QStringLiteral("social_segment_recent_30");
    case SocialClientSegment::topBuyers: return QStringLiteral("social_segment_top_buyers");
    }
    return {};
}

void SocialClientOrderStats::add(const docdb::Map& order) {
    const docdb::Value client = order.value(CommandeKeys::client);
    if (!client.isMap()) return;
    const docdb::Value idValue = client.toMap().value(QStringLiteral("id"));
    QString id;
    if (idValue.isString()) id = idValue.toString();
    else if (idValue.isNumber()) id = QString::number(idValue.toInt());
    if (id.isEmpty()) return;
    // Counting comes before the date check: an order without a usable date still raises the rank
    // among top buyers, while lastOrderAt gets nothing from it.
    ++orderCount[id];
    const docdb::Value date = order.value(CommandeKeys::dateCommande);
    if (!date.isTimestamp()) return;
    const QDateTime at = date.toTimestamp().toDateTime();
    auto it = lastOrderAt.find(id);
    if (it == lastOrderAt.end()) lastOrderAt.insert(id, at);
    else if (*it < at) *it = at;
}

SocialClientSegmentService::SocialClientSegmentService(const SessionUserSource& session, docdb::Database db,
                                                       WriteGuardService& guard, const platform::Clock& clock)
    : session_(&session), db_(std::move(db)), guard_(&guard), clock_(&clock) {}

QCoro::Task<std::vector<Customer>> SocialClientSegmentService::customersWithPhone(Boutique boutique) const {
    const CustomerDirectory directory(*session_, db_, *guard_);
    const docdb::Query query = directory.paginate(boutique);
    std::vector<Customer> out;
    std::optional<docdb::DocumentSnapshot> last;
    for (;;) {
        docdb::Query page = query.limit(kCustomerPage);
        // The cursor is the last document of the previous page, not the last customer kept, so
        // customers dropped for lacking a phone do not make the next page start too early.
        if (last) page = page.startAfter(*last);
        auto reading = getQueryOfflineSafe(*guard_, page);
        const docdb::QuerySnapshot snap = co_await reading;
        const auto& docs = snap.docs();
        for (const Customer& c : Customer::fromSnapshot(snap))
            if (c.telephone && !c.telephone->trimmed().isEmpty()) out.push_back(c);
        // A page shorter than the limit is the last one. With exactly 20000 customers the first
        // page is full, so a second, empty page is read before the loop ends.
        if (docs.empty() || qsizetype(docs.size()) < kCustomerPage) break;
        last = docs.back();
    }
    co_return out;
}

// The limit applies to the whole shop, not to each customer. Someone whose latest order falls
// outside the 500 read has no entry in the stats, and select() then treats them as having no known
// order.
QCoro::Task<SocialClientOrderStats> SocialClientSegmentService::loadClientOrderStats(QString boutiqueId) const {
    namespace K = CommandeKeys;
    // The most recent sales only: quotes and trashed orders are not purchases.
    const docdb::Query query = db_.collection(K::collection)
                                   .whereEqualTo(K::boutiqueId, boutiqueId)
                                   .whereEqualTo(K::proFormat, false)
                                   .whereEqualTo(K::trashed, false)
                                   .orderBy(K::dateCommande, true)
                                   .limit(kOrdersRead);
    auto reading = getQueryOfflineSafe(*guard_, query);
    const docdb::QuerySnapshot snap = co_await reading;
    SocialClientOrderStats stats;
    const auto& docs = snap.docs();
    for (const docdb::DocumentSnapshot& d : docs) stats.add(d.data());
    co_return stats;
}

// An order 29 days and 23 hours old gives 29, not 30. A date 12 hours in the future gives 0, and
// one 36 hours ahead gives -1.
qint64 SocialClientSegmentService::wholeDays(const QDateTime& then, const QDateTime& now) {
    constexpr qint64 kDayMs = qint64(24) * 60 * 60 * 1000;
    return (now.toMSecsSinceEpoch() - then.toMSecsSinceEpoch()) / kDayMs;  // truncates toward zero
}

std::vector<Customer> SocialClientSegmentService::select(const std::vector<Customer>& withPhone, const SocialClientOrderStats& stats,
                                                         SocialClientSegment segment, const QDateTime& now) {
    using S = SocialClientSegment;
    if (segment == S::allWithPhone) return withPhone;
    std::vector<Customer> out;
    if (segment == S::topBuyers) {
        std::vector<std::pair<int, const Customer*>> ranked;
        // Holds pointers into withPhone, which stays unchanged for the whole call, so customers
        // are copied only once they are chosen.
        ranked.reserve(withPhone.size());
        for (const Customer& c : withPhone)
            if (const int n = stats.orderCount.value(c.id, 0); n > 0) ranked.emplace_back(n, &c);
        // Stability keeps ties in the incoming order: customers A, B and C with 3, 5 and 3 orders
        // come out as B, A, C.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (qsizetype i = 0; i < qsizetype(ranked.size()) && i < kTopBuyers; ++i) out.push_back(*ranked[size_t(i)].second);
        return out;
    }
    for (const Customer& c : withPhone) {
        const auto it = stats.lastOrderAt.constFind(c.id);
        const bool known = it != stats.lastOrderAt.constEnd();
        // The 0 for an unknown date is a filler: each case below tests known before days can
        // decide anything.
        const qint64 days = known ? wholeDays(*it, now) : 0;
        bool keep = false;
        switch (segment) {
        // Both 30-day limits include day 30, so a customer whose last order is 30 whole days old
        // is in this segment and in recentBuyers30Days; at 31 days only the inactive one remains.
        case S::inactive30Days: keep = !known || days >= 30; break;
        case S::inactive60Days: keep = !known || days >= 60; break;
        case S::recentBuyers30Days: keep = known && days <= 30; break;
        // allWithPhone and topBuyers have already returned above.
        default: break;
        }
        if (keep) out.push_back(c);
    }
    return out;
}

QCoro::Task<std::vector<Customer>> SocialClientSegmentService::getSegment(Boutique boutique, SocialClientSegment segment) const {
    auto readingCustomers = customersWithPhone(boutique);
    std::vector<Customer> withPhone = co_await readingCustomers;
    // This segment needs no order history, so the orders query is skipped.
    if (segment == SocialClientSegment::allWithPhone) co_return withPhone;
    auto readingStats = loadClientOrderStats(boutique.id);
    const SocialClientOrderStats stats = co_await readingStats;
    // The clock is read once, after both reads, so every customer is measured against the same
    // moment.
    co_return select(withPhone, stats, segment, clock_->now());
}
