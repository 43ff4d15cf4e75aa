#pragma once

#include "session/boutique.h"
#include "suppliers/fournisseur.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_data.h"
#include "suppliers/fournisseur_devise_affichage.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class FournisseurFormState;
class Navigator;
class QueryListModel;

// The supplier directory without widgets: a shop's suppliers as a live paged list under the
// search, the shop's purchasing totals (the sum of its suppliers' kept balances), each listed
// supplier's balance (its document read once, again only for a supplier that changed), the display currency, the layout choice, and the
// creation, edit and deletion of a supplier. The refresh token names the generation of the
// list and of the figures; every change that must read again draws a new one.
class FournisseurPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    // The header's figures: waiting for the first answer of this generation, failed, or read.
    struct Statistiques {
        bool loading = true;
        bool failed = false;
        qint64 count = 0;
        FournisseurSolde solde;
        // The count's title in its number: "Fournisseur" above 1, "Fournisseurs" above 2.
        QString countTitle() const;
    };

    // What a delete request comes to: the confirmation to ask, a refusal naming what ties the
    // supplier, or a failure; the message is translated.
    struct Suppression {
        enum class Issue { confirmer, refusee, echec } issue = Issue::echec;
        QString message;
    };

    FournisseurPageState(SupplierSources sources, Boutique shop, QObject* parent = nullptr);
    ~FournisseurPageState() override;

    const Boutique& shop() const { return shop_; }
    QueryListModel* list() const { return list_; }
    std::optional<Fournisseur> fournisseurAt(int row) const;
    const QString& refreshToken() const { return token_; }

    bool canCreate() const;
    bool canEdit() const;
    bool canDelete() const;

    // Cards always on a phone-sized window, which also drops the table choice in memory.
    bool showTable(bool mobile);
    bool tableView() const { return tableView_; }
    // Flips the layout and stores it on the signed-in user's record ("viewType").
    void toggleLayout();

    // ---- Search: the text as typed; an empty text lists every supplier.
    const std::optional<QString>& searchTerm() const { return terme_; }
    void setSearchText(const QString& text);
    void clearSearch();

    // ---- Figures
    const Statistiques& statistiques() const { return stats_; }
    // The same generation asked again (a currency chosen, the layout toggled): the figures
    // shown stay until the new ones arrive.
    void reloadStatistiques();

    // ---- One supplier's balance, computed on first request and kept until dropped.
    // None while it loads, and for one whose computation failed (shown as nothing owed).
    std::optional<FournisseurSolde> solde(const QString& fournisseurId) const;
    bool soldePending(const QString& fournisseurId) const;
    // Asked already: pending, finished or failed.
    bool soldeRequested(const QString& fournisseurId) const { return soldes_.contains(fournisseurId); }
    void requestSolde(const QString& fournisseurId);
    void invalidateSolde(const QString& fournisseurId);
    // The computations started so far, each supplier once per screen life until dropped.
    int soldeComputations() const { return soldeComputations_; }

    FournisseurDeviseAffichage& devise() { return *devise_; }
    const FournisseurDeviseAffichage& devise() const { return *devise_; }

    // ---- Changes
    // Validates the sheet's fields and writes: an edit of the form's supplier, else a new one
    // with the shop's copy. False when refused (the form says why) or failed (a toast says why).
    bool enregistrer(FournisseurFormState& form);
    // The delete guard: counts what ties the supplier first.
    QCoro::Task<Suppression> demanderSuppression(Fournisseur fournisseur);
    // After the confirmation; the record counts again and refuses a supplier tied meanwhile.
    QCoro::Task<bool> supprimer(Fournisseur fournisseur);
    // Opens the supplier's detail screen and, once it has closed, reads that supplier's
    // balance and the list again.
    QCoro::Task<void> ouvrirDetail(Navigator& nav, Fournisseur fournisseur);

    void renewRefreshToken();

signals:
    void changed();
    void statistiquesChanged();
    void soldeChanged(const QString& fournisseurId);
    // The wait dialog: shown while a change is written or counted, closed in every case.
    void busyChanged(bool busy);
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    struct SoldeEntry {
        bool pending = true;
        std::optional<FournisseurSolde> solde;
    };
    docdb::Query query() const;
    QCoro::Task<void> loadStatistiques(quint64 generation);
    QCoro::Task<void> loadSolde(QString id, quint64 epoch);

    SupplierSources sources_;
    Boutique shop_;
    FournisseurData data_;
    FournisseurCompteService compte_;
    QueryListModel* list_ = nullptr;
    FournisseurDeviseAffichage* devise_ = nullptr;
    QString token_;
    std::optional<QString> terme_;
    bool tableView_ = true;
    Statistiques stats_;
    quint64 statsGeneration_ = 0;
    QHash<QString, SoldeEntry> soldes_;
    QHash<QString, quint64> soldeEpochs_;
    int soldeComputations_ = 0;
};
