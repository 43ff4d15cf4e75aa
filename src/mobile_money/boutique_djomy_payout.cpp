/*
 * Builds one payout from the back end's reply or from a ledger entry, and writes it in the reply's
 * layout. The two readers differ in what they fill in: fromJson leaves an absent reserved amount
 * absent, while fromLedger works one out, so a payout from the ledger has it set.
 */
#include "mobile_money/boutique_djomy_payout.h"

#include "foundation/record_fields.h"
#include "mobile_money/boutique_djomy_keys.h"
#include "mobile_money/boutique_djomy_values.h"

namespace K = BoutiqueDjomyKeys;
namespace R = BoutiqueDjomyKeys::Reply;
namespace V = BoutiqueDjomyValues;

BoutiqueDjomyPayout BoutiqueDjomyPayout::fromJson(const docdb::Map& m) {
    BoutiqueDjomyPayout p;
    p.id = V::optionalText(m, R::id);
    p.amount = V::amount(m.value(R::amount));
    p.devise = V::text(m, R::devise, K::defaultDevise);
    p.status = V::text(m, R::status).toUpper();
    p.beneficiaryName = V::text(m, R::beneficiaryName);
    p.phone = V::text(m, R::phone);
    p.provider = V::text(m, R::provider);
    p.reservedAmount = V::optionalAmount(m.value(R::reservedAmount));
    p.errorMessage = V::optionalText(m, R::errorMessage);
    p.createdAt = V::optionalText(m, R::createdAt);
    p.djomyOrderId = V::optionalText(m, R::djomyOrderId);
    return p;
}

BoutiqueDjomyPayout BoutiqueDjomyPayout::fromLedger(const docdb::Map& data, const QString& id) {
    BoutiqueDjomyPayout p;
    // An empty id leaves the field unset, so it is written as an absent value and not as an empty
    // text.
    if (!id.isEmpty()) p.id = id;
    p.amount = V::amount(data.value(K::amount));
    p.devise = V::text(data, K::devise, K::defaultDevise);
    // Unlike a ledger payment, a payout without a status gets no pending default and stays empty.
    p.status = V::text(data, K::status).toUpper();
    p.beneficiaryName = V::text(data, K::beneficiaryName, V::text(data, R::beneficiaryName));
    p.phone = V::text(data, K::phone);
    p.provider = V::text(data, K::provider);
    const double total = V::amount(data.value(K::totalAmountToPay));
    // A total of 10200 for a payout of 10000 reserves 10200; when the total is not above zero, the
    // 10000 itself is reserved. The amount must therefore be read before this line.
    p.reservedAmount = total > 0 ? total : p.amount;
    p.errorMessage = records::textForm(V::firstOf(data, {K::errorMessage, R::errorMessage}));
    p.createdAt = V::ledgerTimestamp(V::firstOf(data, {K::createdAt, R::createdAt}));
    p.djomyOrderId = V::optionalText(data, K::djomyOrderId);
    return p;
}

docdb::Map BoutiqueDjomyPayout::toJson() const {
    docdb::Map m;
    m.insert(R::id, records::nullable(id));
    m.insert(R::amount, V::amountValue(amount));
    m.insert(R::devise, devise);
    m.insert(R::status, status);
    m.insert(R::beneficiaryName, beneficiaryName);
    m.insert(R::phone, phone);
    m.insert(R::provider, provider);
    // An unset amount is written as an empty value, which keeps it apart from a reserved amount of
    // zero.
    m.insert(R::reservedAmount, reservedAmount ? V::amountValue(*reservedAmount) : docdb::Value());
    m.insert(R::errorMessage, records::nullable(errorMessage));
    m.insert(R::createdAt, records::nullable(createdAt));
    m.insert(R::djomyOrderId, records::nullable(djomyOrderId));
    return m;
}
