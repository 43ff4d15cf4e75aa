/*
 * Selects a shop's sales with credit left and adds up what they owe. The query narrows by shop,
 * positive credit and pro-forma flag, counts() then drops rows the query lets through, and
 * roundedCredit() brings what remains to whole units. read() runs these in turn and turns a
 * failure at any step into a zero summary, whereas sum() hands its partial figures back with a
 * flag.
 */
#include "customers/customer_credit.h"

#include "foundation/collections.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "orders/commande.h"
#include "orders/commande_keys.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCustomerCredit, "dorvik.customers.credit")
namespace K = CommandeKeys;
}  // namespace

namespace CustomerCredit {

docdb::Query unpaidOrders(const docdb::Database& db, const QString& shopId, const std::optional<QString>& clientId) {
    docdb::Query q = db.collection(K::collection);
    if (clientId) q = q.whereEqualTo(K::clientId, *clientId);
    return q.whereEqualTo(K::boutiqueId, shopId).whereGreaterThan(K::credit, qint64(0)).whereEqualTo(K::proFormat, false);
}

bool counts(const docdb::Map& order) {
    // A missing or non-boolean value is taken as not trashed; only a stored true drops the order.
    const docdb::Value trashed = order.value(K::trashed);
    if (trashed.isBool() && trashed.toBool()) return false;
    return !Commande::isCurrencyArchived(order);
}

qint64 roundedCredit(const docdb::Map& order) {
    const docdb::Value v = order.value(K::credit);
    if (v.isNull()) return 0;
    if (v.isInt()) return v.toInt();
    if (!v.isDouble()) throw std::domain_error("credit is not a number");
    // 12.5 becomes 13 and -12.5 becomes -13.
    return Money::roundHalfAwayFromZero(v.toDouble());
}

Sum sum(const std::vector<docdb::DocumentSnapshot>& orders) {
    Sum out;
    for (const docdb::DocumentSnapshot& d : orders) {
        if (!counts(d.data())) continue;
        try {
            // A throw leaves both figures untouched, so total and count still describe the same
            // orders.
            out.info.totalCredit += roundedCredit(d.data());
            ++out.info.commandesAvecCredit;
        } catch (const std::exception& e) {
            qCWarning(lcCustomerCredit) << "credit unreadable" << d.id() << e.what();
            out.ok = false;
            break;
        }
    }
    return out;
}

QCoro::Task<CustomerCreditInfo> read(docdb::Database db, WriteGuardService& guard, QString shopId, QString clientId) {
    try {
        const docdb::QuerySnapshot snap = co_await getQueryOfflineSafe(guard, unpaidOrders(db, shopId, clientId));
        const Sum s = sum(snap.docs());
        // A partial sum is dropped: 500 read before an unreadable order gives 0, not 500.
        co_return s.ok ? s.info : CustomerCreditInfo{};
    } catch (const std::exception& e) {
        qCWarning(lcCustomerCredit) << "credit summary failed" << clientId << e.what();
        co_return CustomerCreditInfo{};
    }
}

}  // namespace CustomerCredit
