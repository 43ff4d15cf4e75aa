#include "sale/paiement_calculator.h"

#include "catalogue/wholesale_prices.h"
#include "foundation/money.h"
#include "orders/commande_keys.h"

namespace {

// The weight price: the product's "prix_vente" as a whole number, whatever the sale unit.
qint64 prixLigne(const WholesalePrices::LinePricing& l, qint64 quantite, bool commandeEnGros) {
    if (l.tarifAuPoids) return l.produitPrixVenteNombre;
    return WholesalePrices::calculerPrixVente(l, quantite, commandeEnGros);
}

// A line's answer to the two wholesale questions: whether it reached its wholesale quantity,
// and what the wholesale price saves on it.
struct LigneGros {
    bool atteint = false;
    qint64 economie = 0;
};
LigneGros grosDeLigne(const WholesalePrices::LinePricing& l, qint64 quantite, bool commandeEnGros) {
    if (!l.unitPrixGros && !l.produitPrixGros) return {};
    const qint64 normal = WholesalePrices::prixVenteNormal(l);
    const qint64 applied = WholesalePrices::calculerPrixVente(l, quantite, commandeEnGros);
    return {WholesalePrices::grosAtteint(l, quantite), applied < normal ? quantite * (normal - applied) : 0};
}
}  // namespace

void PaiementCalculator::reset() {
    montantTotal = montantTaxable = montantNonTaxable = montantHt = 0;
    montantTva = montantTtc = resteAPayer = montantPaye = 0;
    enGros = false;
    economieGros = 0;
}

qint64 PaiementCalculator::calculerPrixVente(const docdb::Map& conditionnement, qint64 quantite,
                                             const docdb::Map& produit) const {
    // Priced per kilogram: the quantity is the weight, sale units and wholesale do not apply.
    return prixLigne(WholesalePrices::LinePricing::read(conditionnement, produit), quantite, commandeEnGros_);
}

void PaiementCalculator::calculerMontants(bool appliquerTva, const QList<Panier>& panier,
                                          qint64 reduction, const QString& reductionSource) {
    for (const Panier& line : panier) {
        const auto pricing = WholesalePrices::LinePricing::read(line.conditionnement, line.produit);
        const qint64 montant = prixLigne(pricing, line.quantite, commandeEnGros_) * line.quantite;
        if (appliquerTva && pricing.tva)
            montantTaxable += montant;
        else
            montantNonTaxable += montant;
        montantTotal += montant;
        const LigneGros gros = grosDeLigne(pricing, line.quantite, commandeEnGros_);
        enGros = enGros || gros.atteint;
        economieGros += gros.economie;
    }
    enGros = enGros || commandeEnGros_;
    montantHt = montantTaxable + montantNonTaxable;

    // Lowered selling prices are already in the line amounts: carried, never deducted again.
    const bool deduite = reduction > 0 && reductionSource != CommandeKeys::sourcePrixModifie;
    const qint64 base = deduite ? montantHt - reduction : montantHt;
    qint64 partTaxable = montantTaxable;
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
    resteAPayer = montantTtc - montantPaye;
}

void PaiementCalculator::retirerPaiement(qint64 montant) {
    montantPaye -= montant;
    resteAPayer = montantTtc - montantPaye;
}

// The cart lines' own maps are read in place; the stored-line forms of these rules
// (WholesalePrices::estPanierEnGros, calculerEconomieGros) give the same answers.
bool PaiementCalculator::estCommandeEnGros(const QList<Panier>& panier) const {
    if (commandeEnGros_) return true;
    using WholesalePrices::LinePricing;
    for (const Panier& p : panier)
        if (LinePricing::mayHavePrixGros(p.conditionnement, p.produit) &&
            grosDeLigne(LinePricing::read(p.conditionnement, p.produit), p.quantite, commandeEnGros_).atteint)
            return true;
    return false;
}

qint64 PaiementCalculator::calculerEconomieGros(const QList<Panier>& panier) const {
    qint64 total = 0;
    for (const Panier& p : panier) {
        if (!WholesalePrices::LinePricing::mayHavePrixGros(p.conditionnement, p.produit)) continue;
        total += grosDeLigne(WholesalePrices::LinePricing::read(p.conditionnement, p.produit), p.quantite, commandeEnGros_)
                     .economie;
    }
    return total;
}
