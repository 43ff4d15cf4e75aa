#pragma once

#include "orders/panier.h"

#include <QList>
#include <QString>

// The amounts of one sale, from its cart lines. Pure arithmetic on whole amounts in the
// shop's stored unit; doubles only for the discount share and the VAT. It adds to the sums it
// finds, so a full computation is reset(), montantPaye set from the payment lines, then
// calculerMontants(). It neither clamps nor checks: callers keep discounts and payments in range.
class PaiementCalculator {
public:
    PaiementCalculator(double tauxTva, bool commandeEnGros)
        : tauxTva_(tauxTva), commandeEnGros_(commandeEnGros) {}

    double tauxTva() const { return tauxTva_; }
    bool commandeEnGros() const { return commandeEnGros_; }

    qint64 montantTotal = 0;
    qint64 montantTaxable = 0;
    qint64 montantNonTaxable = 0;
    qint64 montantHt = 0;
    qint64 montantTva = 0;
    qint64 montantTtc = 0;
    qint64 montantPaye = 0;
    qint64 resteAPayer = 0;
    // The two wholesale questions, answered by calculerMontants in its one read of each line
    // (what estCommandeEnGros and calculerEconomieGros give for the same cart).
    bool enGros = false;
    qint64 economieGros = 0;

    void reset();
    qint64 calculerPrixVente(const docdb::Map& conditionnement, qint64 quantite,
                             const docdb::Map& produit) const;
    void calculerMontants(bool appliquerTva, const QList<Panier>& panier, qint64 reduction,
                          const QString& reductionSource);
    void ajouterPaiement(qint64 montant);
    void retirerPaiement(qint64 montant);

    bool estCommandeEnGros(const QList<Panier>& panier) const;
    qint64 calculerEconomieGros(const QList<Panier>& panier) const;

private:
    double tauxTva_;
    bool commandeEnGros_;
};
