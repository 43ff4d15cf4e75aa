/*
 * Turns a basket into the totals of a sale: net amount, VAT, amount with VAT and what is left to
 * pay. calculerMontants() adds to the running sums, so an object used again needs reset() first;
 * that also clears the paid total, and payments must then be added again. Adding or removing a
 * payment afterwards only refreshes the rest to pay.
 */
#include "checkout/paiement_calculator.h"

#include "foundation/money.h"
#include "foundation/record_fields.h"
#include "foundation/wholesale_prices.h"

namespace {

const QString kTva = QStringLiteral("tva");
const QString kTarifAuPoids = QStringLiteral("tarif_au_poids");
const QString kPrixModifie = QStringLiteral("prix_modifie");

// Gives the wholesale functions the basket in the keyed form they take, with just the quantity,
// sale unit and product of each line.
docdb::Array asLineMaps(const QList<Panier>& panier) {
    docdb::Array lines;
    lines.reserve(panier.size());
    for (const Panier& p : panier) {
        docdb::Map line;
        line.insert(WholesalePrices::Keys::quantite, p.quantite);
        line.insert(WholesalePrices::Keys::conditionnement, p.conditionnement);
        line.insert(WholesalePrices::Keys::produit, p.produit);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

void PaiementCalculator::reset() {
    montantTotal = montantTaxable = montantNonTaxable = montantHt = 0;
    montantTva = montantTtc = resteAPayer = montantPaye = 0;
}

qint64 PaiementCalculator::calculerPrixVente(const docdb::Map& conditionnement, qint64 quantite,
                                             const docdb::Map& produit) const {
    if (records::isExactlyTrue(produit, kTarifAuPoids)) {
        // Priced per kilogram: the quantity is the weight, sale units and wholesale do not apply.
        const docdb::Value v = produit.value(WholesalePrices::Keys::prixVente);
        // A missing or non-numeric price makes the line free instead of failing.
        return v.isNumber() ? v.toInt() : 0;
    }
    return WholesalePrices::calculerPrixVente(conditionnement, quantite, produit, commandeEnGros_);
}

void PaiementCalculator::calculerMontants(bool appliquerTva, const QList<Panier>& panier,
                                          qint64 reduction, const QString& reductionSource) {
    for (const Panier& line : panier) {
        const qint64 montant = calculerPrixVente(line.conditionnement, line.quantite, line.produit) *
                               line.quantite;
        // Without VAT on the sale, even a taxable product lands in the untaxed sum, so montantHt
        // is complete either way.
        if (appliquerTva && records::isExactlyTrue(line.produit, kTva))
            montantTaxable += montant;
        else
            montantNonTaxable += montant;
        montantTotal += montant;
    }
    montantHt = montantTaxable + montantNonTaxable;

    // Lowered selling prices are already in the line amounts: carried, never deducted again.
    const bool deduite = reduction > 0 && reductionSource != kPrixModifie;
    const qint64 base = deduite ? montantHt - reduction : montantHt;
    qint64 partTaxable = montantTaxable;
    // The discount is spread evenly over taxed and untaxed goods. With 100000 net, 60000 of it
    // taxable, and 10000 off, the ratio is 0.1 and the taxable part 54000; at a rate of 0.2 the
    // VAT is 10800 and the total 90000 + 10800 = 100800. The test on montantHt avoids dividing by
    // zero for an empty basket.
    if (deduite && montantHt > 0) {
        const double ratio = static_cast<double>(reduction) / static_cast<double>(montantHt);
        partTaxable = montantTaxable -
                      Money::roundHalfAwayFromZero(static_cast<double>(montantTaxable) * ratio);
    }
    montantTva = appliquerTva ? Money::truncate(static_cast<double>(partTaxable) * tauxTva_) : 0;
    montantTtc = base + montantTva;
    resteAPayer = montantTtc - montantPaye;
}

void PaiementCalculator::ajouterPaiement(qint64 montant) {
    montantPaye += montant;
    // Not clamped: paying more than the total makes the rest negative.
    resteAPayer = montantTtc - montantPaye;
}

void PaiementCalculator::retirerPaiement(qint64 montant) {
    montantPaye -= montant;
    resteAPayer = montantTtc - montantPaye;
}

bool PaiementCalculator::estCommandeEnGros(const QList<Panier>& panier) const {
    return WholesalePrices::estPanierEnGros(commandeEnGros_, asLineMaps(panier));
}

qint64 PaiementCalculator::calculerEconomieGros(const QList<Panier>& panier) const {
    return WholesalePrices::calculerEconomieGros(commandeEnGros_, asLineMaps(panier));
}
