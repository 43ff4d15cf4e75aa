/*
 * Answers two calls about a shop's Djomy money: an overview of its payments and payouts, and a
 * request for a new payout. Both pass through checkShopAccess first, then resolve the shop's
 * credentials and read both ledgers. Both also judge the payout with blockedReason, so what the
 * overview announces and what the request enforces follow the same rules. The request decides
 * again inside a transaction and hands the payout on for execution only after that transaction has
 * ended.
 */
#include "backend/backend_handlers.h"

#include "backend/djomy_credentials.h"
#include "foundation/record_fields.h"
#include "mobile_money/boutique_djomy_keys.h"
#include "mobile_money/boutique_djomy_overview.h"
#include "mobile_money/boutique_djomy_service.h"
#include "mobile_money/djomy_payment_response.h"
#include "mobile_money/djomy_status_group.h"
#include "roles/default_role_permissions.h"
#include "session/boutique_keys.h"
#include "session/utilisateur_keys.h"

#include <cmath>

using docdb::Map;
using docdb::Value;

namespace backend {

namespace {

namespace K = BoutiqueDjomyKeys;
namespace R = BoutiqueDjomyKeys::Reply;
namespace Why = BoutiqueDjomyKeys::Refusal;

ApiAnswer denied(const QString& why) { return callableError(403, QStringLiteral("permission-denied"), why); }

// Holds either the shop or the answer that refuses it. Callers test shop first; refusal means
// something only when shop is empty.
struct ShopAccess {
    std::optional<Boutique> shop;
    ApiAnswer refusal;
};

// The shop of a request, for a caller of its enterprise (bound to it when he has a personal
// code) who may see the sales.
QCoro::Task<ShopAccess> checkShopAccess(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    ShopAccess out;
    // An absent id becomes an empty string. The id is checked before it is used as a document
    // name.
    const QString shopId = records::textForm(request.value(R::boutiqueId)).value_or(QString()).trimmed();
    if (!usableDjomyId(shopId)) {
        out.refusal = callableError(404, QStringLiteral("not-found"), QStringLiteral("No such shop."));
        co_return out;
    }
    QCoro::Task<docdb::DocumentSnapshot> read = ctx->db().collection(BoutiqueKeys::collection).doc(shopId).get();
    const docdb::DocumentSnapshot snap = co_await read;
    if (!snap.exists()) {
        out.refusal = callableError(404, QStringLiteral("not-found"), QStringLiteral("No such shop."));
        co_return out;
    }
    if (entrepriseIdOf(snap.data()) != caller.entrepriseId) {
        out.refusal = denied(QStringLiteral("The shop is another enterprise's."));
        co_return out;
    }
    const QString code = records::textForm(caller.record.value(UtilisateurKeys::code)).value_or(QString());
    const docdb::Value* own = caller.record.findPath(UtilisateurKeys::boutiqueId);
    // A caller with a personal code is held to his own shop: bound to s1, he is refused s2, and
    // with no shop on his record he is refused every shop. Without a code this test lets him
    // through.
    if (!code.isEmpty() && (!own || records::textForm(*own).value_or(QString()) != shopId)) {
        out.refusal = denied(QStringLiteral("The caller works in another shop."));
        co_return out;
    }
    QCoro::Task<bool> may = callerMay(ctx, caller.record, caller.entrepriseId, UserAction::consulterLesVentes);
    if (!co_await may) {
        out.refusal = denied(QStringLiteral("The caller may not see the sales."));
        co_return out;
    }
    // A RecordError leaves out.shop empty, so the caller of this function returns the 500 answer
    // instead of letting the exception escape.
    try {
        out.shop = Boutique::fromJson(shopId, snap.data());
    } catch (const records::RecordError&) {
        out.refusal = callableError(500, QStringLiteral("internal"), QStringLiteral("The shop cannot be read."));
    }
    co_return out;
}

// Payouts are for those who run the whole business: no personal code, and root or of the
// owners' roles.
bool mayPayOut(const Map& user) {
    // This test comes first, so a personal code rules out payouts even for a user marked as root.
    if (!records::textForm(user.value(UtilisateurKeys::code)).value_or(QString()).isEmpty()) return false;
    if (records::isExactlyTrue(user, UtilisateurKeys::isRoot)) return true;
    const QString role = records::textForm(user.value(UtilisateurKeys::role)).value_or(QString());
    return role == RoleNames::root || role == RoleNames::partenaire;
}

struct ShopLedgers {
    std::vector<BoutiqueDjomyPayment> payments;
    std::vector<BoutiqueDjomyPayout> payouts;
};

// Every entry of the shop in both ledgers, newest first: what is left to pay out counts them all.
QCoro::Task<ShopLedgers> readLedgers(docdb::Database db, QString shopId) {
    // The parameters are taken by value because the coroutine frame must keep them alive across
    // both awaits.
    ShopLedgers out;
    QCoro::Task<docdb::QuerySnapshot> readPayments = db.collection(K::paiements).whereEqualTo(K::boutiqueId, shopId).get();
    const docdb::QuerySnapshot payments = co_await readPayments;
    for (const auto& d : payments.docs()) out.payments.push_back(BoutiqueDjomyPayment::fromLedger(d.id(), d.data()));
    QCoro::Task<docdb::QuerySnapshot> readPayouts = db.collection(K::decaissements).whereEqualTo(K::boutiqueId, shopId).get();
    const docdb::QuerySnapshot payouts = co_await readPayouts;
    // The two fromLedger functions take the id and the data in opposite orders.
    for (const auto& d : payouts.docs()) out.payouts.push_back(BoutiqueDjomyPayout::fromLedger(d.data(), d.id()));
    // The queries ask for no order, and overviewOf relies on this one: when it shortens a list, it
    // keeps the front, which must be the newest entries.
    BoutiqueDjomyService::sortNewestFirst(out.payments);
    BoutiqueDjomyService::sortNewestFirst(out.payouts);
    co_return out;
}

// The first reason that applies, none when the caller may ask a payout.
std::optional<QString> blockedReason(const std::optional<DjomyCredentials>& creds, const Map& user,
                                     const ShopLedgers& ledgers, const BoutiqueDjomyStats& stats) {
    // The order matters: creds must be known to exist before its source is read, and the first
    // match is the reason shown. A user without the right role, in a shop without credentials, is
    // told notConfigured, not notAdmin.
    if (!creds) return Why::notConfigured;
    if (creds->source != K::CredentialsSource::boutique) return Why::ownCredentialsRequired;
    if (!mayPayOut(user)) return Why::notAdmin;
    // One pending payout blocks the next, whatever amount is still available.
    for (const BoutiqueDjomyPayout& p : ledgers.payouts)
        if (DjomyStatus::groupOf(p.status) == DjomyStatusGroup::pending) return Why::pendingPayout;
    if (stats.availableAmount <= 0) return Why::nothingAvailable;
    return std::nullopt;
}

// Takes the ledgers by value because it shortens them and then moves them into the result.
BoutiqueDjomyOverview overviewOf(const Boutique& shop, ShopLedgers ledgers, const std::optional<DjomyCredentials>& creds,
                                 const Map& user) {
    BoutiqueDjomyOverview o;
    o.boutiqueId = shop.id;
    o.boutiqueNom = shop.nom;
    o.devise = shop.devise;
    o.credentialsSource = creds ? creds->source : K::CredentialsSource::none;
    o.liveSync = false;
    // The figures and the blocked reason must be worked out before the lists are cut below, or
    // older entries would drop out of the sums.
    o.stats = BoutiqueDjomyStats::fromPayments(ledgers.payments, ledgers.payouts);
    o.payoutBlockedReason = blockedReason(creds, user, ledgers, o.stats);
    o.canPayout = !o.payoutBlockedReason;
    // The lists as far as the device would read them itself; the figures count every entry.
    if (ledgers.payments.size() > size_t(K::kLedgerLimit)) ledgers.payments.resize(K::kLedgerLimit);
    if (ledgers.payouts.size() > size_t(K::kPayoutLedgerLimit)) ledgers.payouts.resize(K::kPayoutLedgerLimit);
    o.payments = std::move(ledgers.payments);
    o.payouts = std::move(ledgers.payouts);
    return o;
}

// A whole number of the stored unit: an integer, or a real without a fraction.
std::optional<qint64> wholeAmount(const Value& v) {
    if (v.isInt()) return v.toInt();
    // 5000.0 gives 5000, while 5000.5, an infinity or a NaN gives nothing. The 9e15 bound stays
    // under 2^53 (about 9.007e15), where a double still holds each whole number exactly and the
    // cast cannot overflow.
    if (v.isDouble() && std::isfinite(v.toDouble()) && v.toDouble() == std::trunc(v.toDouble()) &&
        std::fabs(v.toDouble()) < 9e15)
        return qint64(v.toDouble());
    return std::nullopt;
}

}  // namespace

// Reads outside any transaction, so canPayout tells only how things stood at that moment; the
// payout request checks again.
QCoro::Task<ApiAnswer> boutiqueDjomyOverview(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<ShopAccess> checking = checkShopAccess(ctx, caller, request);
    const ShopAccess access = co_await checking;
    if (!access.shop) co_return access.refusal;
    QCoro::Task<std::optional<DjomyCredentials>> resolve = resolveCredentials(ctx, *access.shop);
    const std::optional<DjomyCredentials> creds = co_await resolve;
    QCoro::Task<ShopLedgers> reading = readLedgers(ctx->db(), access.shop->id);
    ShopLedgers ledgers = co_await reading;
    co_return callableResult(overviewOf(*access.shop, std::move(ledgers), creds, caller.record).toJson());
}

QCoro::Task<ApiAnswer> requestBoutiqueDjomyPayout(std::shared_ptr<BackendContext> ctx, Caller caller, Map request) {
    QCoro::Task<ShopAccess> checking = checkShopAccess(ctx, caller, request);
    const ShopAccess access = co_await checking;
    if (!access.shop) co_return access.refusal;
    const Boutique shop = *access.shop;
    QCoro::Task<std::optional<DjomyCredentials>> resolve = resolveCredentials(ctx, shop);
    const std::optional<DjomyCredentials> creds = co_await resolve;

    // The fields are only read here. They are judged inside the transaction, after blockedReason,
    // because the upper limit of the amount depends on the ledgers read there.
    const std::optional<qint64> amount = wholeAmount(request.value(R::amount));
    const QString phone = records::textForm(request.value(R::phone)).value_or(QString()).trimmed();
    const QString provider = records::textForm(request.value(R::provider)).value_or(QString()).trimmed();
    const QString beneficiary = records::textForm(request.value(R::beneficiaryName)).value_or(QString()).trimmed();

    docdb::Database db = ctx->db();
    const QString lockPath = db.collection(K::verrous).doc(shop.id).path();
    // Taken once, outside the body, so that a rerun writes to the same document and the id in the
    // reply is the one recorded.
    const docdb::DocumentReference payoutRef = db.collection(K::decaissements).doc();
    // The body is moved into a std::function, so it passes its outcome out through shared
    // pointers. It clears the refusal at its start, so that one from an earlier run does not
    // outlast a rerun.
    auto refusal = std::make_shared<std::optional<QString>>();
    auto recorded = std::make_shared<Map>();
    // Every request of the shop writes its lock: of two at once, the second reads again after
    // the first's payout and finds it pending.
    auto body = [db, shop, creds, caller, amount, phone, provider, beneficiary, lockPath, payoutRef, refusal,
                 recorded](docdb::Transaction& tx) -> QCoro::Task<void> {
        *refusal = std::nullopt;
        // The content of the lock is not used; reading it is what ties this transaction to it. It
        // must come before the ledgers, which are read through db and not tx: a payout committed
        // after this read then shows up as a changed lock.
        QCoro::Task<docdb::DocumentSnapshot> locking = tx.get(lockPath);
        co_await locking;
        QCoro::Task<ShopLedgers> reading = readLedgers(db, shop.id);
        const ShopLedgers ledgers = co_await reading;
        const BoutiqueDjomyStats stats = BoutiqueDjomyStats::fromPayments(ledgers.payments, ledgers.payouts);
        if (auto why = blockedReason(creds, caller.record, ledgers, stats)) {
            *refusal = *why;
            co_return;
        }
        // With 50000 available, 50000 passes, while 50001, 0 or an amount that wholeAmount could
        // not read is refused.
        if (!amount || *amount < 1 || double(*amount) > stats.availableAmount) {
            *refusal = Why::invalidAmount;
            co_return;
        }
        if (!DjomyShared::isValidGuineaMobilePhone(phone)) {
            *refusal = Why::invalidPhone;
            co_return;
        }
        if (provider != K::orangeMoney) {
            *refusal = Why::invalidProvider;
            co_return;
        }
        Map payout;
        payout.insert(K::boutiqueId, shop.id);
        payout.insert(K::amount, *amount);
        // Equal to the amount: no fee is added here.
        payout.insert(K::totalAmountToPay, *amount);
        payout.insert(K::devise, shop.devise);
        payout.insert(K::beneficiaryName, beneficiary);
        payout.insert(K::phone, phone);
        payout.insert(K::provider, provider);
        // blockedReason holds back the next request for as long as DjomyStatus::groupOf counts the
        // entry's status as pending.
        payout.insert(K::status, K::createdStatus);
        payout.insert(K::createdAt, docdb::FieldValue::serverTimestamp());
        payout.insert(K::createdBy, caller.uid);
        // Reached only when every check has passed. The lock is written in the same transaction as
        // the payout, so a concurrent request cannot miss one while seeing the other.
        tx.set(lockPath, Map{{K::boutiqueId, shop.id},
                             {K::lastPayoutId, payoutRef.id()},
                             {K::updatedAt, docdb::FieldValue::serverTimestamp()}});
        tx.set(payoutRef.path(), payout);
        *recorded = payout;
    };
    std::function<QCoro::Task<void>(docdb::Transaction&)> run = std::move(body);
    QCoro::Task<void> transaction = db.runTransaction(std::move(run));
    co_await transaction;
    if (*refusal) {
        // Never "failed-precondition": devices take that code for a missing index.
        const bool invalid = **refusal == Why::invalidAmount || **refusal == Why::invalidPhone || **refusal == Why::invalidProvider;
        // The three reasons about the request's own fields answer 400; those from blockedReason,
        // such as pendingPayout, answer 403.
        co_return invalid ? callableError(400, QStringLiteral("invalid-argument"), **refusal) : denied(**refusal);
    }
    // Kept out of the transaction body, which may run more than once and would then submit the
    // same payout again.
    QCoro::Task<void> handing = ctx->payouts().submit(db, payoutRef.id(), *recorded);
    co_await handing;

    BoutiqueDjomyPayoutResult result;
    // submit returns no outcome, so the reply carries the status just recorded, with the payout's
    // id as its reference.
    result.status = K::createdStatus;
    result.topupRequired = false;
    result.topupAmount = 0;
    result.devise = shop.devise;
    result.reference = payoutRef.id();
    co_return callableResult(result.toJson());
}

}  // namespace backend
