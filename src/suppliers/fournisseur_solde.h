#pragma once

#include "docdb/value.h"

#include <QString>

#include <optional>

// What a shop owes a supplier, in its currency's stored units. Counted: deliveries not deleted
// and purchase orders received ("recu").
struct FournisseurSolde {
    qint64 totalAchats = 0;
    qint64 totalPaye = 0;
    qint64 montantDu = 0;  // the stored "montant_restant" of 1 or more, summed
    int nbLivraisonsImpayees = 0;
    int nbBonsImpayes = 0;

    bool isZero() const { return *this == FournisseurSolde{}; }
    FournisseurSolde& operator+=(const FournisseurSolde& o);
    FournisseurSolde& operator-=(const FournisseurSolde& o);
    friend FournisseurSolde operator-(FournisseurSolde a, const FournisseurSolde& b) { return a -= b; }
    friend bool operator==(const FournisseurSolde&, const FournisseurSolde&) = default;
};

// The balance a supplier's own document keeps ("fournisseurs/{id}"), moved by increments in the
// batch of every delivery or order write that changes it, so the directory reads one document
// a supplier. "solde_tenu" says the figures started from a full count: a supplier written before
// they were kept has none and is counted once.
namespace FournisseurSoldeTenu {
inline const QString totalAchats = QStringLiteral("total_achats");
inline const QString totalPaye = QStringLiteral("total_paye");
inline const QString montantDu = QStringLiteral("montant_du");
inline const QString nbLivraisonsImpayees = QStringLiteral("nb_livraisons_impayees");
inline const QString nbBonsImpayes = QStringLiteral("nb_bons_impayes");
inline const QString tenu = QStringLiteral("solde_tenu");

// Every stored field, the mark last.
const QStringList& fields();

// The figures as stored (a missing one 0), whatever the mark.
FournisseurSolde stored(const docdb::Map& fournisseur);
bool isKept(const docdb::Map& fournisseur);
// The stored figures of a supplier whose balance is kept, else none.
std::optional<FournisseurSolde> read(const docdb::Map& fournisseur);
// What a full count writes: every figure and the mark.
docdb::Map counted(const FournisseurSolde& solde);
// The increments of a change, for its figures that move (empty when none does).
docdb::Map increments(const FournisseurSolde& delta);

// A stored delivery's or order's part in its supplier's balance: nothing for a deleted
// delivery, or an order whose "statut" is present and not "recu". Fails with
// records::RecordError on a payment amount that is not a number.
FournisseurSolde partOfLivraison(const docdb::Map& livraison);
FournisseurSolde partOfBon(const docdb::Map& bon);
// The supplier a purchasing document names ("fournisseur.id"), or empty.
QString fournisseurOf(const docdb::Map& document);
}  // namespace FournisseurSoldeTenu
