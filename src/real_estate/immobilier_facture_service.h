#pragma once

#include "ledger/ledger_entry.h"
#include "docdb/database.h"
#include "orders/commande.h"
#include "real_estate/contrat_location.h"
#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class SaleWrite;

// A real-estate transaction's invoice: a sales order of the shop in "commandes" with "origine"
// "immobilier", outside stock and the till, written by the sale writer alone, with the caller's
// own writes in its one batch.
class ImmobilierFactureService {
public:
    ImmobilierFactureService(ImmoSources sources, const SaleWrite& writer) : s_(sources), writer_(writer) {}
    // Through the sources' sale writer, which must be set.
    explicit ImmobilierFactureService(ImmoSources sources) : s_(sources), writer_(*sources.saleWrite) {}

    inline static const QString montantNonPositif = QStringLiteral("Le montant doit être supérieur à zéro.");
    inline static const QString introuvable = QStringLiteral("Facture introuvable.");
    inline static const QString categorie = QStringLiteral("Immobilier");

    struct Ligne {
        QString id;
        QString nom;
        qint64 montant = 0;
        QString commentaire;
    };
    // One line for the whole amount, or one per positive part (rent, charges) when they add up
    // to it.
    static std::vector<Ligne> buildLignes(const ContratLocation& lease, qint64 montant, const QString& periodeLabel,
                                          const TransactionImmobiliere& transaction, qint64 nowMs);
    // The tenant from the transaction's copy.
    static docdb::Map clientOf(const TransactionImmobiliere& transaction);
    // "immo_" + the transaction's id: a payment sent again writes the same order.
    static QString orderIdOf(const QString& transactionId);
    // An order of this area's, which the till neither pays nor edits.
    static bool isImmobilier(const docdb::Map& order);

    // The new order, paid with mode at date or unpaid dated now. Throws montantNonPositif, the
    // order number's or the writer's failure, with nothing written.
    QCoro::Task<Commande> creerCommande(Boutique shop, ContratLocation lease, QDateTime date, qint64 montant, bool paye,
                                        QString periodeLabel, TransactionImmobiliere transaction,
                                        std::optional<QString> modePaiement, LedgerEntries alsoWrites = {}) const;
    QCoro::Task<Commande> creerDepuisPaiement(Boutique shop, ContratLocation lease, QDateTime datePaiement, QString mode,
                                              qint64 montant, QString periodeLabel, TransactionImmobiliere transaction,
                                              LedgerEntries alsoWrites = {}) const;
    QCoro::Task<Commande> creerFactureImpayee(Boutique shop, ContratLocation lease, qint64 montant, QString periodeLabel,
                                              TransactionImmobiliere transaction, LedgerEntries alsoWrites = {}) const;
    // The unpaid invoice settled, without cash; introuvable when it is gone.
    QCoro::Task<Commande> marquerPayee(Boutique shop, QString commandeId, QDateTime datePaiement, QString mode, qint64 montant,
                                       LedgerEntries alsoWrites = {}) const;
    // The stored order, none when it is gone.
    QCoro::Task<std::optional<docdb::Map>> read(QString commandeId) const;
    // The removals of the orders, for the caller's batch (an order of this area moved no stock or cash).
    static LedgerEntries removals(const docdb::Database& db, const QStringList& commandeIds);

private:
    ImmoSources s_;
    const SaleWrite& writer_;
};
