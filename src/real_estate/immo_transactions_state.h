#pragma once

#include "real_estate/contrat_location.h"
#include "real_estate/immo_permissions.h"
#include "real_estate/immobilier_paiement_service.h"
#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class QueryListModel;
namespace pdf {
class PrintService;
}
namespace platform {
class KeyValueStore;
}

// The payments page without its widgets: the shop's due dates and payments as a live list (newest
// due first) under the status filter, the cards-or-table choice kept on the device, the selection
// of ids, and what its actions ask of the services (the late sweep, cashing, the invoice of a due
// date, the deletions, the CSV export).
class ImmoTransactionsState : public QObject {
    Q_OBJECT
public:
    // The model's roles beyond the card's.
    static constexpr int BienRole = Qt::UserRole + 64;       // the property's name, "—" without
    static constexpr int LocataireRole = Qt::UserRole + 65;  // the tenant's first and last names
    static constexpr int EcheanceRole = Qt::UserRole + 66;   // "date_prevue" as dd/MM/yyyy
    static constexpr int ToneRole = Qt::UserRole + 67;       // int(Tone)
    static constexpr int EncaisserRole = Qt::UserRole + 68;  // bool: "Encaisser" is offered
    static constexpr int PrintRole = Qt::UserRole + 69;      // the print action's text, "" without
    static constexpr int SupprimerRole = Qt::UserRole + 70;  // bool: deletion is offered (never for a paid one)

    // How a status is coloured: paid, pending, late or cancelled.
    enum class Tone { paye, enAttente, enRetard, annule };
    static Tone toneOf(StatutTransaction s);

    // What a tap on a row reaches.
    enum class Action { select, encaisser, imprimer, supprimer };

    ImmoTransactionsState(ImmoSources sources, platform::KeyValueStore& store, pdf::PrintService& share, Boutique shop,
                          QObject* parent = nullptr);
    ~ImmoTransactionsState() override;

    const Boutique& shop() const { return shop_; }
    const ImmoSources& sources() const { return sources_; }
    QueryListModel* list() const { return list_.get(); }
    std::optional<TransactionImmobiliere> transactionAt(int row) const;
    // The rows of the last snapshot, in its order.
    QList<TransactionImmobiliere> visible() const;

    // ---- Rights, read at each ask.
    bool canAddPaiements() const { return ImmoPermissions(sources_.session).canAddPaiements(); }
    bool canGenerateDocuments() const { return ImmoPermissions(sources_.session).canGenerateDocuments(); }
    bool canEncaisser(const TransactionImmobiliere& t) const;
    // A paid transaction is settled: reversed from the lease's sheet, never deleted.
    bool canSupprimer(const TransactionImmobiliere& t) const { return canAddPaiements() && t.statut != StatutTransaction::paye; }
    // "Imprimer la facture" (paid) or "Imprimer la facture (à payer)" (pending, late); "" when
    // the user may not or the status offers none (cancelled).
    QString printLabel(const TransactionImmobiliere& t) const;

    // ---- Status filter: each change empties the selection and starts the list again.
    const std::optional<StatutTransaction>& filter() const { return filter_; }
    void setFilter(std::optional<StatutTransaction> statut);

    // ---- Layout: a build at a phone's width shows the cards without touching the stored choice.
    bool tableView() const { return tableView_ && !mobile_; }
    void noteBuild(bool mobile);
    void toggleLayout();

    // ---- The late sweep: on from opening until the first one has ended.
    bool synchronising() const { return synchronising_; }
    // Late pending due dates become "En Retard"; "" when done, else the error's text. The first
    // one ends the synchronising whatever its outcome: the list shows anyway.
    QCoro::Task<QString> syncRetard();

    // ---- Selection
    bool selectionMode() const { return selectionMode_; }
    const QSet<QString>& selected() const { return selected_; }
    bool isSelected(const QString& id) const { return selected_.contains(id); }
    void toggleSelect(const QString& id);
    // A long press or a ticked box: the mode goes on first.
    void selectFromRow(const QString& id);
    bool allVisibleSelected() const;
    void toggleSelectAllVisible();
    void toggleSelectionMode();
    void clearSelection();
    // "Paiements", or "3 sélectionné(s)" in selection mode.
    QString title() const;
    // The banner's text: the hint while the set is empty, else "2 paiement(s) sélectionné(s)".
    QString bannerText() const;

    // ---- Texts
    // "01/03/2025 au 31/03/2025", none when either end is missing.
    static std::optional<QString> periodeLabel(const TransactionImmobiliere& t);
    static QString bienNom(const TransactionImmobiliere& t);
    static QString locataireNom(const TransactionImmobiliere& t);
    static QString echeance(const TransactionImmobiliere& t);
    QString montantText(const TransactionImmobiliere& t) const;
    QString confirmDeleteText(const TransactionImmobiliere& t) const;
    static QString confirmBulkText(int count);

    // ---- Actions. Each answers the error's text to show (with the title "Erreur"), "" when none.
    struct Encaissement {
        std::optional<ContratLocation> contrat;  // none: nothing more to do
        QString error;
    };
    // The transaction's lease, read once; a missing document answers neither lease nor error.
    QCoro::Task<Encaissement> contratPourEncaisser(TransactionImmobiliere t) const;
    struct Facturation {
        std::optional<ContratLocation> contrat;
        TransactionImmobiliere transaction;  // linked to its unpaid invoice when one was made
        QString periodeLabel;
        QString error;
    };
    // The lease read, then an unpaid due date's invoice made when it has none.
    QCoro::Task<Facturation> preparerFacture(TransactionImmobiliere t) const;
    // The transaction and its order; its id leaves the selection.
    QCoro::Task<QString> supprimer(TransactionImmobiliere t);
    // The visible transactions of the selection, in the list's order.
    QList<TransactionImmobiliere> aSupprimer() const;
    struct Suppression {
        int count = 0;
        QString error;
    };
    // One after another, stopping at the first failure (those deleted stay deleted and the
    // selection as it was); once all went, the selection ends.
    QCoro::Task<Suppression> supprimerSelection();
    QCoro::Task<QString> exporter() const;

    // An error's text as the user reads it: our refusals as they are worded, others as they came.
    static QString messageOf(const std::exception& e);
    static QString messageOf(std::exception_ptr e);

signals:
    void listRestarted();
    void layoutChanged();
    void selectionChanged();
    void synchronisingChanged();

private:
    docdb::Query query() const;
    QCoro::Task<std::optional<ContratLocation>> readContrat(QString id) const;

    ImmoSources sources_;
    platform::KeyValueStore& store_;
    pdf::PrintService& share_;
    Boutique shop_;
    std::unique_ptr<QueryListModel> list_;
    std::optional<StatutTransaction> filter_;
    bool tableView_ = false;
    bool mobile_ = false;
    bool synchronising_ = true;
    bool selectionMode_ = false;
    QSet<QString> selected_;
};
