#pragma once

#include "docdb/database.h"
#include "foundation/app_translations.h"
#include "session/boutique.h"
#include "suppliers/bon_commande_data.h"
#include "suppliers/fournisseur_paiement_entries.h"
#include "suppliers/fournisseur_solde.h"
#include "suppliers/livraison_fournisseur_data.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The labels the balance displays show its figures with; the unpaid count is both kinds'.
namespace FournisseurSoldeLabels {
inline const QString totalAchats = trKey("total_purchases");
inline const QString totalPaye = trKey("total_paid_supplier");
inline const QString montantDu = trKey("supplier_amount_owed");
inline const QString documentsImpayes = trKey("unpaid_documents");
}  // namespace FournisseurSoldeLabels

// One document still owed something: "livraison" or "bon_commande".
struct DocumentImpaye {
    QString documentId;
    QString documentType;
    QDateTime dateDocument;
    qint64 montantRestant = 0;
};

// What ties a supplier to the shop: its deliveries not deleted and all its purchase orders.
struct FournisseurDonneesLiees {
    int nbLivraisons = 0;
    int nbBonsCommande = 0;
    bool any() const { return nbLivraisons > 0 || nbBonsCommande > 0; }
    // What ties it, deliveries first: "supplier_data_deliveries", "supplier_data_orders" (those
    // above 0) joined with ", ".
    QString details() const;
    // "supplier_cannot_delete_has_data" naming the supplier and the details.
    QString refusMessage(const QString& nom) const;
};

// A payment to record: on one document when both its id and type are given, else spread over
// the supplier's unpaid documents from the oldest. The currency fields stay only for another
// currency than the shop's at a rate above 0.
struct PaiementFournisseur {
    QString fournisseurId;
    std::optional<QString> documentId;
    std::optional<QString> documentType;
    NouveauPaiement paiement;
};

// The supplier account: balances, unpaid documents, payments and the delete guard, over the
// deliveries and purchase orders it reads. It owns no collection: payments are appended through
// the documents' own operations, each document read just before, so an entry written meanwhile
// by another device is kept. The balance the directory shows is the one each supplier's document
// keeps (FournisseurSoldeTenu), the writes moving it; the full count stays for the detail screen
// and the repair. A supplier payment moves no cash session.
class FournisseurCompteService {
public:
    explicit FournisseurCompteService(SupplierSources sources) : s_(sources), bons_(sources), livraisons_(sources) {}

    // The full count over the stored documents: the detail screen's figures and the repair of
    // a kept balance.
    QCoro::Task<FournisseurSolde> calculerSolde(QString boutiqueId, QString fournisseurId) const;
    QCoro::Task<FournisseurSolde> calculerSoldeBoutique(QString boutiqueId) const;
    // The balance the supplier's document keeps, one read; a supplier stored before balances
    // were kept is counted in full and its count stored (recompterSolde). None for a supplier
    // with no stored document.
    QCoro::Task<std::optional<FournisseurSolde>> lireSolde(QString boutiqueId, QString fournisseurId) const;
    // The shop's suppliers' kept balances summed: one read of its suppliers.
    QCoro::Task<FournisseurSolde> lireSoldeBoutique(QString boutiqueId) const;
    // Counts the supplier's documents in full and stores the figures with their mark, in a
    // transaction on the supplier's document: a delivery or payment written meanwhile (which
    // moves that document) makes it count again. A supplier whose balance is kept already is
    // left as stored unless repair is asked. Offline on a shared server, or refused there, the
    // count is returned unstored.
    QCoro::Task<FournisseurSolde> recompterSolde(QString boutiqueId, QString fournisseurId, bool repair = false) const;
    // Oldest first; documents of one instant keep deliveries before orders, each in query order.
    QCoro::Task<std::vector<DocumentImpaye>> getDocumentsImpayes(QString boutiqueId, QString fournisseurId) const;
    // Needs modifierFournisseur ("access_denied" before any write). Returns once every entry is
    // written; a failure part-way keeps the entries already appended. What is left after the
    // last unpaid document is not recorded.
    QCoro::Task<void> enregistrerPaiement(Boutique boutique, PaiementFournisseur demande) const;
    QCoro::Task<FournisseurDonneesLiees> compterDonneesLiees(QString boutiqueId, QString fournisseurId) const;

    // The sums over stored documents: deliveries marked deleted are skipped, orders whose
    // "statut" is present and not "recu" too.
    static FournisseurSolde soldeFromDocuments(const std::vector<docdb::DocumentSnapshot>& livraisons,
                                               const std::vector<docdb::DocumentSnapshot>& bons);

private:
    QCoro::Task<void> payerDocument(QString documentId, QString documentType, NouveauPaiement paiement, Utilisateur user) const;

    SupplierSources s_;
    BonCommandeData bons_;
    LivraisonFournisseurData livraisons_;
};
