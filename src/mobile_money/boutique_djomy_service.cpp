/*
 * Turns a shop's requests into callable invocations and ledger queries, and the replies into typed
 * records. overview and requestPayout go through call, which gives refusals one exception type;
 * ledger and payoutLedger build their query with newest, then sort again on the device. The two
 * ledgers treat failure differently, so a caller of payoutLedger cannot tell a failed read from a
 * shop without payouts.
 */
#include "mobile_money/boutique_djomy_service.h"

#include "foundation/firestore_index_debug.h"
#include "mobile_money/boutique_djomy_exception.h"
#include "mobile_money/boutique_djomy_keys.h"
#include "session/callable_functions.h"

#include <algorithm>

namespace K = BoutiqueDjomyKeys;
namespace R = BoutiqueDjomyKeys::Reply;

QCoro::Task<docdb::Map> BoutiqueDjomyService::call(QString name, docdb::Map arguments) const {
    std::optional<CallableError> refused;
    try {
        auto calling = callable_->call(name, std::move(arguments));
        co_return co_await calling;
    } catch (const CallableError& e) {
        refused = e;
    }
    // refused is set whenever this point is reached: a success has already returned, and an
    // exception of another type has left the coroutine unchanged.
    if (FirestoreIndexDebug::isIndexError(&*refused)) FirestoreIndexDebug::logError(&*refused, name);
    throw BoutiqueDjomyException(refused->code(), refused->message());
}

QCoro::Task<BoutiqueDjomyOverview> BoutiqueDjomyService::overview(QString boutiqueId) const {
    auto calling = call(K::overviewCallable, docdb::Map{{R::boutiqueId, boutiqueId}});
    co_return BoutiqueDjomyOverview::fromJson(co_await calling);
}

QCoro::Task<BoutiqueDjomyPayoutResult> BoutiqueDjomyService::requestPayout(PayoutRequest request) const {
    docdb::Map args;
    args.insert(R::boutiqueId, request.boutiqueId);
    args.insert(R::amount, request.amount);
    args.insert(R::beneficiaryName, request.beneficiaryName);
    args.insert(R::phone, request.phone);
    args.insert(R::provider, K::orangeMoney);
    auto calling = call(K::payoutCallable, std::move(args));
    co_return BoutiqueDjomyPayoutResult::fromJson(co_await calling);
}

// Asked newest first: with no order the engine answers the first ids, and past the limit a
// shop would stop seeing its new entries.
docdb::Query BoutiqueDjomyService::newest(const QString& collection, const QString& boutiqueId, int limit) const {
    // In Firestore, an equality test on one field with an order on another needs a composite
    // index, hence the index logging around both ledger reads.
    return db_.collection(collection).whereEqualTo(K::boutiqueId, boutiqueId).orderBy(K::createdAt, true).limit(limit);
}

QCoro::Task<std::vector<BoutiqueDjomyPayment>> BoutiqueDjomyService::ledger(QString boutiqueId) const {
    auto reading = FirestoreIndexDebug::guard(newest(K::paiements, boutiqueId, K::kLedgerLimit).get(), kLedgerTag);
    const docdb::QuerySnapshot snap = co_await reading;
    std::vector<BoutiqueDjomyPayment> out;
    out.reserve(snap.docs().size());
    for (const docdb::DocumentSnapshot& d : snap.docs()) out.push_back(BoutiqueDjomyPayment::fromLedger(d.id(), d.data()));
    // Orders by the text each record keeps; the sort is stable, so entries with equal texts stay
    // in the query's order.
    sortNewestFirst(out);
    co_return out;
}

QCoro::Task<std::vector<BoutiqueDjomyPayout>> BoutiqueDjomyService::payoutLedger(QString boutiqueId) const {
    std::vector<BoutiqueDjomyPayout> out;
    std::exception_ptr failed;
    try {
        auto reading = newest(K::decaissements, boutiqueId, K::kPayoutLedgerLimit).get();
        const docdb::QuerySnapshot snap = co_await reading;
        // The payout's fromLedger takes the data first and the id second, the reverse of the
        // payment's.
        for (const docdb::DocumentSnapshot& d : snap.docs()) out.push_back(BoutiqueDjomyPayout::fromLedger(d.data(), d.id()));
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        FirestoreIndexDebug::logError(failed, kPayoutLedgerTag);
        // Answers a fresh empty list rather than out, which may already hold some entries if a
        // later one failed to convert.
        co_return std::vector<BoutiqueDjomyPayout>{};
    }
    sortNewestFirst(out);
    co_return out;
}
