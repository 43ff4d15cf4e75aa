/*
 * Reads the back end's answer to a payout request and writes it back under the same keys. The
 * payout sheet looks at topupRequired first and uses the top-up amount and currency only when it
 * is set.
 */
#include "mobile_money/boutique_djomy_payout_result.h"

#include "foundation/record_fields.h"
#include "mobile_money/boutique_djomy_keys.h"
#include "mobile_money/boutique_djomy_values.h"

namespace K = BoutiqueDjomyKeys;
namespace R = BoutiqueDjomyKeys::Reply;
namespace V = BoutiqueDjomyValues;

BoutiqueDjomyPayoutResult BoutiqueDjomyPayoutResult::fromJson(const docdb::Map& m) {
    BoutiqueDjomyPayoutResult r;
    // Kept in the case it was sent, unlike the status of a payment or payout.
    r.status = V::text(m, R::status);
    r.topupRequired = records::isExactlyTrue(m, R::topupRequired);
    r.topupAmount = V::amount(m.value(R::topupAmount));
    r.devise = V::text(m, R::devise, K::defaultDevise);
    r.reference = V::optionalText(m, R::reference);
    return r;
}

docdb::Map BoutiqueDjomyPayoutResult::toJson() const {
    docdb::Map m;
    m.insert(R::status, status);
    m.insert(R::topupRequired, topupRequired);
    m.insert(R::topupAmount, V::amountValue(topupAmount));
    m.insert(R::devise, devise);
    m.insert(R::reference, records::nullable(reference));
    return m;
}
