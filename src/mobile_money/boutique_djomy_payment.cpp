/*
 * Builds one payment from either of two layouts, the back end's reply or a ledger entry, and
 * writes it back in the reply's layout. Because toJson uses the keys fromJson reads, a payment
 * that began in the ledger can be read again as if the back end had sent it.
 */
#include "mobile_money/boutique_djomy_payment.h"

#include "mobile_money/boutique_djomy_keys.h"
#include "mobile_money/boutique_djomy_values.h"
#include "foundation/record_fields.h"

namespace K = BoutiqueDjomyKeys;
namespace R = BoutiqueDjomyKeys::Reply;
namespace V = BoutiqueDjomyValues;

BoutiqueDjomyPayment BoutiqueDjomyPayment::fromJson(const docdb::Map& m) {
    BoutiqueDjomyPayment p;
    // The id stands in for a missing reference.
    p.reference = V::text(m, R::reference, V::text(m, R::id));
    p.status = V::text(m, R::status).toUpper();
    p.amount = V::amount(m.value(R::amount));
    p.devise = V::text(m, R::devise, K::defaultDevise);
    p.paymentMethod = V::text(m, R::paymentMethod);
    p.phone = V::text(m, R::phone);
    p.source = V::text(m, R::source);
    p.createdAt = V::optionalText(m, R::createdAt);
    return p;
}

BoutiqueDjomyPayment BoutiqueDjomyPayment::fromLedger(const QString& id, const docdb::Map& data) {
    BoutiqueDjomyPayment p;
    p.reference = V::text(data, K::reference, id);
    p.status = V::text(data, K::status, K::pendingStatus).toUpper();
    // The keys are listed by preference: the received amount in either spelling, then the plain
    // amount.
    p.amount = V::amount(V::firstOf(data, {K::receivedAmount, K::receivedAmountCamel, K::amount}));
    p.devise = V::text(data, K::devise, K::defaultDevise);
    // The reply's spelling of the key is the fallback, and upper-casing comes last so that it
    // covers both.
    p.paymentMethod = V::text(data, K::paymentMethod, V::text(data, R::paymentMethod)).toUpper();
    p.phone = V::text(data, K::phone);
    // An entry that names no source counts as a point-of-sale one.
    p.source = V::text(data, K::source, K::posSource);
    p.createdAt = V::ledgerTimestamp(V::firstOf(data, {K::createdAt, R::createdAt}));
    return p;
}

docdb::Map BoutiqueDjomyPayment::toJson() const {
    docdb::Map m;
    m.insert(R::reference, reference);
    m.insert(R::status, status);
    m.insert(R::amount, V::amountValue(amount));
    m.insert(R::devise, devise);
    m.insert(R::paymentMethod, paymentMethod);
    m.insert(R::phone, phone);
    m.insert(R::source, source);
    m.insert(R::createdAt, records::nullable(createdAt));
    return m;
}
