/*
 * Turns a stored VAT rate into percent figures and measures what lowered selling prices took off a
 * cart. Both text forms start from the same rounded percent, so screen and document agree. The
 * discount prices each line through the calculator it is given, whose wholesale flag therefore
 * weighs on the result.
 */
#include "sale/paiement_page_rules.h"

#include "catalogue/wholesale_prices.h"
#include "orders/commande_keys.h"
#include "orders/panier_keys.h"

#include <cmath>

namespace PaiementPageRules {

double tauxPercent(double taux) {
    if (!std::isfinite(taux)) return 0;
    return std::round(taux * 100.0 * 1e6) / 1e6;
}

QString tauxPercentText(double taux) {
    return QString::number(tauxPercent(taux), 'g', 15);
}

QString tauxPercentDocument(double taux) {
    const double p = tauxPercent(taux);
    return p == std::trunc(p) ? QString::number(p, 'f', 1) : QString::number(p, 'g', 15);
}

Reduction reductionPrixModifie(const PaiementCalculator& calc, const QList<Panier>& panier) {
    qint64 total = 0;
    for (const Panier& line : panier) {
        const qint64 prix = calc.calculerPrixVente(line.conditionnement, line.quantite, line.produit);
        const docdb::Value original = line.produit.value(PanierKeys::prixOriginal);
        // A numeric original price wins even at 0.
        const qint64 reference = original.isNumber()
                                     ? original.toInt()
                                     : WholesalePrices::prixVenteNormal(line.conditionnement, line.produit);
        if (prix >= reference) continue;
        if (WholesalePrices::estPrixEnGrosApplique(line.conditionnement, calc.commandeEnGros(), prix,
                                                   line.produit, line.quantite))
            continue;
        // Reference 1000, price 900, quantity 3: adds 300.
        total += line.quantite * (reference - prix);
    }
    // The source travels with the amount: calculerMontants reads it to avoid deducting the same
    // reduction twice.
    if (total >= 1) return {total, CommandeKeys::sourcePrixModifie};
    return {0, QString()};
}

}  // namespace PaiementPageRules
