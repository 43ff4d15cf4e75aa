#pragma once

#include "foundation/record_list_model.h"
#include "session/boutique.h"
#include "suppliers/bon_commande_data.h"
#include "suppliers/fournisseur.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_detail_documents.h"
#include "suppliers/fournisseur_trace_service.h"
#include "suppliers/livraison_fournisseur_data.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One stored receipt file: the name picked and where storage keeps it.
struct RecuFichier {
    QString nom;
    QString url;
};

// One supplier of one shop without widgets: its balance, its deliveries with its received
// purchase orders, the payments across them, their receipt files and its deletion trail, each
// an item model, with the deletions and receipt uploads that change them and the refresh after.
// The actions that write need modifierFournisseur, as the records do.
class FournisseurDetailState : public QObject {
    Q_OBJECT
public:
    using DocumentLivraison = FournisseurDetailDocuments::DocumentLivraison;
    using RecuItem = FournisseurDetailDocuments::RecuItem;
    // Picks files and stores them under one delivery, answering the stored ones in the picker's
    // order; picked is told, before any upload, that files were chosen (never when cancelled).
    using RecuUploader =
        std::function<QCoro::Task<std::vector<RecuFichier>>(QString boutiqueId, QString livraisonId, std::function<void()> picked)>;

    // A list's state: its first load running, the text of a failed first load, else loaded.
    struct ListStatus {
        bool loading = false;
        bool loaded = false;
        std::optional<QString> error;
    };

    FournisseurDetailState(SupplierSources sources, Boutique boutique, Fournisseur fournisseur, QObject* parent = nullptr);
    ~FournisseurDetailState() override;

    const Boutique& boutique() const { return boutique_; }
    const Fournisseur& fournisseur() const { return fournisseur_; }
    bool peutModifier() const;

    // The code amounts are shown in: the shop's supplier currency (its local copy's first).
    const QString& deviseAffichage() const { return devise_; }
    void setDeviseAffichage(const QString& code);
    // A stored amount of the shop currency in the display currency.
    QString money(qint64 montant) const;

    const std::optional<FournisseurSolde>& solde() const { return solde_; }
    RecordListModel<DocumentLivraison>* livraisons() const { return livraisons_; }
    RecordListModel<docdb::Map>* paiements() const { return paiements_; }
    RecordListModel<RecuItem>* recus() const { return recus_; }
    RecordListModel<docdb::Map>* traces() const { return traces_; }
    const ListStatus& livraisonsStatus() const { return livraisonsStatus_; }
    const ListStatus& paiementsStatus() const { return paiementsStatus_; }
    const ListStatus& recusStatus() const { return recusStatus_; }
    const ListStatus& tracesStatus() const { return tracesStatus_; }
    int paiementsVersion() const { return paiementsVersion_; }
    int tracesVersion() const { return tracesVersion_; }

    // The open cards of the deliveries tab, by document id; they stay open across a reload.
    bool expanded(const QString& documentId) const { return expanded_.contains(documentId); }
    void toggleExpanded(const QString& documentId);

    // Every list and the balance, side by side; completes once all have answered.
    QCoro::Task<void> start();
    // Each fails with the read's error; a first load that fails keeps its text as the list's.
    QCoro::Task<void> refreshSolde();
    QCoro::Task<void> loadLivraisons(bool showLoader = true);
    QCoro::Task<void> loadRecus(bool showLoader = true);
    // A new generation of the tab: its list dropped and read again; a failure shows in its place.
    QCoro::Task<void> reloadPaiements();
    QCoro::Task<void> reloadTraces();
    // Balance, deliveries, the receipts when asked, the payments when asked, then the trail; the
    // first failing step stops it with the error toast. False when it stopped.
    QCoro::Task<bool> refreshAfterDataChange(bool paiements, bool recus);

    // After the screen's confirmation. Each ends with its toast and the wait closed; false when
    // it failed (the error toast given, the lists as they were).
    QCoro::Task<bool> supprimerLivraison(LivraisonFournisseur livraison);
    // entry: a gathered payment ("paiement_key", "document_id", "document_type"); its document
    // is read again first, so the deletion works on the stored list.
    QCoro::Task<bool> supprimerPaiement(docdb::Map entry);
    QCoro::Task<bool> supprimerRecu(RecuItem item);
    // Picks and stores files for the delivery, each appended to the delivery read afresh.
    // Cancelled: nothing shown at all.
    QCoro::Task<void> ajouterRecus(LivraisonFournisseur livraison, RecuUploader uploader);

signals:
    void changed();
    void waiting(bool shown);
    // Texts already translated.
    void toast(bool success, const QString& message);

private:
    QCoro::Task<std::vector<DocumentLivraison>> readDocuments() const;
    void fail(const std::exception& e);

    SupplierSources s_;
    Boutique boutique_;
    Fournisseur fournisseur_;
    LivraisonFournisseurData livraisonData_;
    BonCommandeData bonData_;
    FournisseurCompteService compte_;
    FournisseurTraceService traceService_;
    QString devise_;
    std::optional<FournisseurSolde> solde_;
    RecordListModel<DocumentLivraison>* livraisons_;
    RecordListModel<docdb::Map>* paiements_;
    RecordListModel<RecuItem>* recus_;
    RecordListModel<docdb::Map>* traces_;
    ListStatus livraisonsStatus_;
    ListStatus paiementsStatus_;
    ListStatus recusStatus_;
    ListStatus tracesStatus_;
    int paiementsVersion_ = 0;
    int tracesVersion_ = 0;
    QSet<QString> expanded_;
};
