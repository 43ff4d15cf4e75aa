#pragma once

#include "orders/panier.h"
#include "sale/paiement_calculator.h"

#include <QList>
#include <QString>

// Pure rules of the checkout page, kept apart from its loading so every screen shares them.
namespace PaiementPageRules {

// A stored rate (0.18) as a percent, rounded to 6 decimals first so 0.07 reads 7, not
// 7.000000000000001: "18" for the switch, "18.0" for documents.
double tauxPercent(double taux);
QString tauxPercentText(double taux);      // "18", "7", "5.5"
QString tauxPercentDocument(double taux);  // "18.0", "5.5"

struct Reduction {
    qint64 montant = 0;
    QString source;  // "prix_modifie" or empty
};
// What the selling screen's lowered prices amount to: quantity × (reference − price) for each
// line sold below its "prix_original" (else its normal price), wholesale prices excepted.
Reduction reductionPrixModifie(const PaiementCalculator& calc, const QList<Panier>& panier);

}  // namespace PaiementPageRules
