/*
 * Works out an order's money figures from the fields it holds in memory. Line amounts add up to
 * the gross, the deducted discount and the VAT turn it into the total due, and refunds for
 * defective returns, read from the payment entries, lower the net figures. Profit takes its own
 * path: refunded units are spread over the lines, each line's margin is computed on what remains,
 * and the cashier's share is a percentage of the result. The static functions at the end rebuild
 * an order from a raw map to get the two profit figures, and write nothing to the database.
 */
#include "orders/commande.h"

#include "catalogue/wholesale_prices.h"
#include "errors/error.h"
#include "foundation/device_helpers.h"
#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "orders/commande_readings.h"
#include "orders/paiement_entry.h"
#include "orders/paiement_keys.h"
#include "orders/panier.h"
#include "orders/retour_defectueux_keys.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>

namespace K = CommandeKeys;
using docdb::Map;
using docdb::Value;

namespace {

// Read in place: the totals ask these for every line.
bool hasProductId(const Map& line) {
    const Value* produit = line.find(K::produit);
    return produit && produit->isMap() && produit->toMap().has(K::id);
}

qint64 lineQuantity(const Map& line) {
    const Value* quantite = line.find(K::quantite);
    return quantite ? WholesalePrices::parseGrosInt(*quantite).value_or(0) : 0;
}

// Units of a line paid off on a credit order; none when nothing says so.
std::optional<qint64> paidUnits(const Map& line, qint64 quantity) {
    // A count that is present decides alone: "4" gives 4, and text that is no whole number gives
    // none even with the fully-paid flag set, since the flag is read only when the count is null.
    const Value paid = line.value(K::quantiteEntierementPayee);
    if (paid.isNumber()) return paid.toInt();
    if (paid.isString()) {
        bool ok = false;
        const qint64 n = paid.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    }
    if (paid.isNull() && parseFirestoreBool(line.value(K::entierementPaye))) return quantity;
    return std::nullopt;
}

}  // namespace

qint64 Commande::calculMontantLigne(const Map& line, bool wholesale) {
    // The line's fields found once, for the product's id and its unit price alike.
    const Value* produit = line.find(K::produit);
    if (!produit || !produit->isMap() || !produit->toMap().has(K::id)) return 0;
    return calculMontantLigne(produit, line.find(K::conditionnement), line.find(K::quantite), wholesale);
}

// The quantity goes into the unit price lookup and then multiplies the price found: 3 units at 500
// give 1500. A missing or unreadable quantity is 0, so the line is worth 0.
qint64 Commande::calculMontantLigne(const Value* produit, const Value* cond, const Value* quantite, bool wholesale) {
    if (!produit || !produit->isMap() || !produit->toMap().has(K::id)) return 0;
    static const Map none;
    const qint64 quantity = quantite ? WholesalePrices::parseGrosInt(*quantite).value_or(0) : 0;
    return WholesalePrices::getPrixUnitaireLigne(wholesale, produit->toMap(), cond && cond->isMap() ? cond->toMap() : none,
                                                 quantity) *
           quantity;
}

qint64 Commande::calculateTotalHT() const {
    qint64 total = 0;
    for (const Value& l : lignes)
        if (l.isMap()) total += calculMontantLigne(l.toMap(), commandeEnGros);
    return total;
}

// Only what reductionDeduite() lets through comes off; a discount already in the unit prices has
// lowered the gross and would otherwise count twice.
qint64 Commande::calculateNetHT() const { return calculateTotalHT() - reductionDeduite(); }

// A coupon's or a voucher's discount too: the checkout took them off before the VAT, and a total
// that kept them would be the gross plus a VAT computed on the net, which adds up to nothing.
qint64 Commande::calculateTotalTTC() const { return calculateNetHT() + montantTva; }

qint64 Commande::montantRembourseSav() const {
    qint64 refunds = 0;
    for (const Value& p : paiements) {
        if (!p.isMap()) continue;
        const Map& entry = p.toMap();
        // Amounts are added without their sign, so entries of -500 and 300 make 800 refunded.
        if (PaiementEntry::refundsDefectiveReturn(entry))
            refunds += std::llabs(parseMoneyField(entry.value(PaiementKeys::montant)));
    }
    // The larger of the two, not their sum: the stored figure and the entries can describe the
    // same refunds. Entries of 800 with 1000 stored give 1000.
    return std::max(refunds, montantRembourseSavStored);
}

qint64 Commande::montantPayeNet() const { return std::max<qint64>(0, montantPayer - montantRembourseSav()); }

qint64 Commande::montantTtcNet() const { return montantTtcNet(calculateTotalHT()); }

// Takes the first total of at least 1: computed from the lines, then the two stored totals, and
// credit plus paid when none qualifies. Lines of 10000, a discount of 1000 and a VAT of 1800 give
// 10800; 800 refunded leaves 10000. Refunds come off last, whichever total was taken.
qint64 Commande::montantTtcNet(qint64 totalHt) const {
    qint64 gross = credit + montantPayer;
    for (const qint64 candidate : {totalHt - reductionDeduite() + montantTva, montantTtc, montantTotal}) {
        if (candidate >= 1) {
            gross = candidate;
            break;
        }
    }
    return std::max<qint64>(0, gross - montantRembourseSav());
}

qint64 Commande::montantHtNet() const { return std::max<qint64>(0, calculateTotalHT() - montantRembourseSav()); }

// The result has one slot per entry of lignes, at the same index, so getBenefice() can pair them.
// Lines that are no map, have no product or have a quantity below 1 keep 0.
std::vector<qint64> Commande::unitesRembourseesParLigne() const {
    // Refunded units per product, keyed by id, or by name for entries that carry no id.
    QHash<QString, qint64> parId;
    QHash<QString, qint64> parNom;
    for (const Value& p : paiements) {
        if (!p.isMap() || !PaiementEntry::refundsDefectiveReturn(p.toMap())) continue;
        const Map& entry = p.toMap();
        const qint64 units = parseMoneyField(entry.value(RetourDefectueuxKeys::quantite));
        if (units < 1) continue;
        const QString id = records::textForm(entry.value(RetourDefectueuxKeys::produitId)).value_or(QString());
        // An entry goes into one pool only, by id when it has one, so its units cannot be handed
        // out twice.
        if (!id.isEmpty()) parId[id] += units;
        else parNom[records::textForm(entry.value(RetourDefectueuxKeys::produitNom)).value_or(QString())] += units;
    }
    std::vector<qint64> out(lignes.size(), 0);
    if (parId.isEmpty() && parNom.isEmpty()) return out;
    for (size_t i = 0; i < lignes.size(); ++i) {
        if (!lignes[i].isMap()) continue;
        const Map& line = lignes[i].toMap();
        const Value produit = line.value(K::produit);
        if (!produit.isMap()) continue;
        const qint64 quantity = lineQuantity(line);
        if (quantity < 1) continue;
        const QString id = records::textForm(produit.toMap().value(K::id)).value_or(QString());
        const QString nom = records::textForm(produit.toMap().value(K::nom)).value_or(QString());
        // Lines are served in order and none takes more than its quantity: 3 units refunded on
        // lines of 2 and 5 give 2 and 1. A line with an id draws on the id pool first, then on the
        // name pool.
        for (qint64* left : {id.isEmpty() ? nullptr : &parId[id], &parNom[nom]}) {
            if (!left) continue;
            const qint64 taken = std::min(*left, quantity - out[i]);
            out[i] += taken;
            *left -= taken;
        }
    }
    return out;
}

// The sources that lower the total after the lines are added up. Any other source gives 0 here,
// including changed prices, which reductionDansLesPrix() reports instead.
qint64 Commande::reductionDeduite() const {
    if (reduction < 1) return 0;
    const bool deducted = reductionSource == K::sourceRemise || reductionSource == K::sourceCoupon ||
                          reductionSource == K::sourceBonAchat;
    return deducted ? reduction : 0;
}

qint64 Commande::reductionDansLesPrix() const {
    return reduction >= 1 && reductionSource == K::sourcePrixModifie ? reduction : 0;
}

bool Commande::hasRetourDefectueux() const {
    if (montantRembourseSav() >= 1) return true;
    // A return noted on a line counts even when no money was refunded for it.
    return std::any_of(lignes.begin(), lignes.end(), [](const Value& l) {
        return l.isMap() && parseMoneyField(l.toMap().value(K::quantiteRetournee)) >= 1;
    });
}

// Margin of one line, never negative. With a purchase price of 100, a packaging of 12 costs 1200;
// sold at 1500, 2 of them earn 600.
qint64 Commande::getLigneBenefice(const Map& line, const Boutique* shop, std::optional<bool> enGros) const {
    const Value produitValue = line.value(K::produit);
    if (!produitValue.isMap()) return 0;
    const Map produit = produitValue.toMap();
    const qint64 prixAchat = parseMoneyField(produit.value(K::prixAchat));
    // Without a known cost the whole selling price would pass for profit, so the line earns
    // nothing.
    if (prixAchat <= 0) return 0;
    // The purchase price is per base unit; a packaging of 12 cost 12 of them.
    const Value cond = line.value(K::conditionnement);
    const qint64 coutConditionnement =
        prixAchat * Panier::unitesParConditionnement(cond.isMap() ? cond.toMap() : Map());
    const bool wholesale = enGros.value_or(commandeEnGros);
    qint64 quantity = lineQuantity(line);
    // On a credit order of such a shop only paid units earn: 4 paid of 10 count as 4, and 12 paid
    // of 10 as 10. With nothing recorded as paid the line earns 0.
    if (shop && shop->beneficeSurCredit && credit > 0) {
        const std::optional<qint64> paid = paidUnits(line, quantity);
        if (!paid || *paid < 1) return 0;
        quantity = std::min(quantity, *paid);
    }
    const qint64 prixVente = hasProductId(line) ? WholesalePrices::getPrixUnitaireLigne(wholesale, line) : 0;
    return std::max<qint64>(0, quantity * (prixVente - coutConditionnement));
}

qint64 Commande::getBenefice(const Boutique* shop) const {
    const std::vector<qint64> refunded = unitesRembourseesParLigne();
    qint64 total = 0;
    for (size_t i = 0; i < lignes.size(); ++i) {
        // Works on a copy, so the order's own lines keep their quantities. An entry that is no map
        // becomes an empty line worth 0, which keeps the index in step with refunded.
        Map line = lignes[i].isMap() ? lignes[i].toMap() : Map();
        if (refunded[i] >= 1) line.insert(K::quantite, std::max<qint64>(0, lineQuantity(line) - refunded[i]));
        total += getLigneBenefice(line, shop);
    }
    // Changed prices already show in the margins. Other discounts come off the sum: 600 of margins
    // less 200 leaves 400.
    if (reductionSource != K::sourcePrixModifie) total -= reduction;
    return std::max<qint64>(0, total);
}

qint64 Commande::getMargeCaissier(const Boutique* shop) const {
    if (!shop || !shop->commission || caissier.isEmpty()) return 0;
    const Value rate = caissier.value(K::commission);
    if (!rate.isNumber() || rate.toDouble() <= 0) return 0;
    // The rate is a percentage: a profit of 1250 at 5 gives 62.5, rounded to 63.
    return Money::roundHalfAwayFromZero(double(getBenefice(shop)) * rate.toDouble() / 100.0);
}

Map Commande::computeDenormalizedStats(const Map& data, const platform::Clock& clock, const Boutique* given) {
    // Declared outside the block because given points into it until the end of the function.
    std::optional<Boutique> fromCopy;
    if (!given) {
        const Value copy = data.value(K::boutique);
        if (!copy.isMap() || !copy.toMap().has(K::id))
            throw dorvik::Error(dorvik::Code::InvalidArgument, dorvik::kUnknownErrorKey, CommandeDefaults::missingShop);
        fromCopy = OrderReadings::shopFromCopy(copy.toMap());
        given = &*fromCopy;
    }
    const QString id = records::textForm(data.value(K::id)).value_or(QStringLiteral("tmp"));
    const Commande order = fromJson(id, data, clock);
    return Map{{K::benefice, order.getBenefice(given)}, {K::margeCaissier, order.getMargeCaissier(given)}};
}

void Commande::enrichDataWithDenormalizedStats(Map& data, const platform::Clock& clock, const Boutique* shop) {
    const Map stats = computeDenormalizedStats(data, clock, shop);
    data.insert(K::benefice, stats.value(K::benefice));
    data.insert(K::margeCaissier, stats.value(K::margeCaissier));
}

// The figures depend on the whole order, so they are computed on the stored fields overlaid with
// the patch. Only the patch and the two figures are returned, which keeps untouched stored fields
// out of the write.
Map Commande::patchWithDenormalizedStats(const Map& stored, const Map& patch, const platform::Clock& clock,
                                          const Boutique* shop) {
    Map merged = stored;
    for (const auto& [key, value] : patch) merged.insert(key, value);
    Map out = patch;
    const Map stats = computeDenormalizedStats(merged, clock, shop);
    out.insert(K::benefice, stats.value(K::benefice));
    out.insert(K::margeCaissier, stats.value(K::margeCaissier));
    return out;
}
