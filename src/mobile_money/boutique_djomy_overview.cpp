/*
 * Maps a shop's mobile-money overview from and to a document map, builds one from ledger lists,
 * and merges ledger data into one the back end sent. fromJson takes the sent figures as they are,
 * while local, withLedger and limitedToSuccessfulBalance have BoutiqueDjomyStats work them out
 * from payments and payouts. The two merging methods are const and return a changed copy, so the
 * overview they are called on stays as it was.
 */
#include "mobile_money/boutique_djomy_overview.h"

#include "foundation/record_fields.h"
#include "mobile_money/boutique_djomy_keys.h"
#include "mobile_money/boutique_djomy_values.h"

#include <algorithm>

namespace K = BoutiqueDjomyKeys;
namespace R = BoutiqueDjomyKeys::Reply;
namespace V = BoutiqueDjomyValues;

namespace {

// A value that is not an array gives an empty list, and an element that is not a map is skipped,
// so the result can be shorter than the array.
template <typename T>
std::vector<T> listOf(const docdb::Map& m, const QString& key) {
    std::vector<T> out;
    const docdb::Value v = m.value(key);
    if (!v.isArray()) return out;
    for (const docdb::Value& e : v.toArray())
        if (e.isMap()) out.push_back(T::fromJson(e.toMap()));
    return out;
}

template <typename T>
docdb::Array arrayOf(const std::vector<T>& list) {
    docdb::Array out;
    out.reserve(list.size());
    for (const T& e : list) out.push_back(docdb::Value(e.toJson()));
    return out;
}

}  // namespace

BoutiqueDjomyOverview BoutiqueDjomyOverview::fromJson(const docdb::Map& m) {
    BoutiqueDjomyOverview o;
    o.boutiqueId = V::text(m, R::boutiqueId);
    o.boutiqueNom = V::text(m, R::boutiqueNom);
    o.devise = V::text(m, R::devise, K::defaultDevise);
    o.credentialsSource = V::text(m, R::credentialsSource, K::CredentialsSource::none);
    o.canPayout = records::isExactlyTrue(m, R::canPayout);
    o.liveSync = records::isExactlyTrue(m, R::liveSync);
    o.payoutBlockedReason = V::optionalText(m, R::payoutBlockedReason);
    // Without a stats map the default-built figures stay; nothing is counted from the two lists
    // here.
    const docdb::Value stats = m.value(R::stats);
    if (stats.isMap()) o.stats = BoutiqueDjomyStats::fromJson(stats.toMap());
    o.payments = listOf<BoutiqueDjomyPayment>(m, R::payments);
    o.payouts = listOf<BoutiqueDjomyPayout>(m, R::payouts);
    return o;
}

docdb::Map BoutiqueDjomyOverview::toJson() const {
    docdb::Map m;
    m.insert(R::boutiqueId, boutiqueId);
    m.insert(R::boutiqueNom, boutiqueNom);
    m.insert(R::devise, devise);
    m.insert(R::credentialsSource, credentialsSource);
    m.insert(R::canPayout, canPayout);
    m.insert(R::liveSync, liveSync);
    m.insert(R::payoutBlockedReason, records::nullable(payoutBlockedReason));
    m.insert(R::stats, stats.toJson());
    m.insert(R::payments, arrayOf(payments));
    m.insert(R::payouts, arrayOf(payouts));
    return m;
}

BoutiqueDjomyOverview BoutiqueDjomyOverview::local(const QString& boutiqueId, const QString& boutiqueNom,
                                                   const QString& devise, std::vector<BoutiqueDjomyPayment> payments,
                                                   std::vector<BoutiqueDjomyPayout> payouts) {
    BoutiqueDjomyOverview o;
    o.boutiqueId = boutiqueId;
    o.boutiqueNom = boutiqueNom;
    o.devise = devise;
    o.credentialsSource = K::CredentialsSource::none;
    o.canPayout = true;
    o.liveSync = false;
    // The figures must be taken before the moves below, which give the contents of both lists
    // away.
    o.stats = BoutiqueDjomyStats::fromPayments(payments, payouts);
    o.payments = std::move(payments);
    o.payouts = std::move(payouts);
    return o;
}

BoutiqueDjomyOverview BoutiqueDjomyOverview::withLedger(const std::vector<BoutiqueDjomyPayment>& ledger) const {
    // Payments already present, or an empty ledger, leave the overview whole, its figures
    // included.
    if (!payments.empty() || ledger.empty()) return *this;
    BoutiqueDjomyOverview o = *this;
    o.payments = ledger;
    o.stats = BoutiqueDjomyStats::fromPayments(ledger, payouts);
    return o;
}

BoutiqueDjomyOverview BoutiqueDjomyOverview::limitedToSuccessfulBalance(
    const std::vector<BoutiqueDjomyPayment>& ledgerPayments, const std::vector<BoutiqueDjomyPayout>& ledgerPayouts) const {
    BoutiqueDjomyOverview o = *this;
    // Each list is chosen on its own, so payments from the back end can be set against payouts
    // from the ledger.
    o.payments = payments.empty() ? ledgerPayments : payments;
    o.payouts = payouts.empty() ? ledgerPayouts : payouts;
    const BoutiqueDjomyStats local = BoutiqueDjomyStats::fromPayments(o.payments, o.payouts);
    double available = local.availableAmount;
    // The back end's figure counts payouts the device may not have read yet.
    const double server = stats.availableAmount;
    // With payments sent, 50000 computed here and 30000 from the back end give 30000; a back-end
    // figure of 0, or one above 50000, leaves 50000. Without sent payments that figure is not
    // used.
    if (!payments.empty() && server > 0 && server < available) available = server;
    o.stats = local;
    // A negative amount is raised to zero.
    o.stats.availableAmount = std::max(0.0, available);
    return o;
}
