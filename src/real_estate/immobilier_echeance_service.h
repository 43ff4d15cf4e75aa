#pragma once

#include "ledger/ledger_batch.h"
#include "docdb/database.h"
#include "real_estate/contrat_location.h"
#include "real_estate/prochaine_periode_paiement.h"
#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

// A lease's billing schedule, recomputed from its dates and amounts and its transactions, and
// the transactions that stand for its periods: pending due dates, payments, the deposit, the
// regrouping of several open due dates into one, a terminated lease's cancellations and the
// daily late sweep.
class ImmobilierEcheanceService {
public:
    explicit ImmobilierEcheanceService(ImmoSources sources) : s_(sources) {}

    inline static const QString fausseFin = QStringLiteral("La date de fin doit être après la date de début.");
    inline static const QString montantNul = QStringLiteral("Montant de paiement nul pour cette période.");
    inline static const QString dejaPayee = QStringLiteral("Cette période est déjà payée.");
    inline static const QString sansCaution = QStringLiteral("Aucune caution prévue sur ce contrat.");
    inline static const QString regroupe = QStringLiteral("Regroupé en une seule transaction période");
    inline static const QString contratResilie = QStringLiteral("Contrat résilié");
    static constexpr int kBatchLimit = 450;

    // The calendar date (year, month + months, day) at local midnight, a day past its month's
    // end rolled into the next month (31 January + 1 is 3 March).
    static QDateTime rolledDate(const QDate& start, qint64 months);

    // The deposit first when due, then the unpaid rent periods by number.
    static std::vector<ProchainePeriodePaiement> listPeriodesFacturablesFromTransactions(
        const ContratLocation& lease, const std::vector<TransactionImmobiliere>& transactions);
    static std::optional<ProchainePeriodePaiement> computeProchainePeriodeFromTransactions(
        const ContratLocation& lease, const std::vector<TransactionImmobiliere>& transactions);
    // Its months are the fewest whole months from start that reach past end; fails with fausseFin
    // when end is before start.
    static ProchainePeriodePaiement buildPeriodeLibre(const ContratLocation& lease, const QDateTime& start, const QDateTime& end);

    // The lease's transactions in its shop, as the shared server scopes them.
    QCoro::Task<std::vector<TransactionImmobiliere>> loadTransactions(QString shopId, QString contratId) const;
    // None for a lease without id.
    QCoro::Task<std::vector<ProchainePeriodePaiement>> listPeriodesFacturables(ContratLocation lease) const;
    QCoro::Task<std::optional<ProchainePeriodePaiement>> computeProchainePeriode(ContratLocation lease) const;

    // A period's transaction as it will stand, with its writes still to queue: whatever can
    // fail (a read, a refusal, the reference) is done before anything is written, so a caller
    // commits them with its own writes or not at all.
    struct Prepared {
        TransactionImmobiliere transaction;  // with its id
        LedgerEntries writes;  // empty when nothing is to write
        // The open due dates it replaces, as read (their invoice orders go with them).
        std::vector<TransactionImmobiliere> replaced;
    };
    QCoro::Task<Prepared> preparerPaiement(Boutique shop, ContratLocation lease, QDateTime datePaiement, QString mode,
                                           ProchainePeriodePaiement periode, QString remarques) const;
    QCoro::Task<Prepared> preparerEcheanceEnAttente(Boutique shop, ContratLocation lease, ProchainePeriodePaiement periode) const;

    // The same, committed in one batch.
    QCoro::Task<TransactionImmobiliere> creerEtPayerProchaine(Boutique shop, ContratLocation lease, QDateTime datePaiement,
                                                              QString mode, ProchainePeriodePaiement periode,
                                                              QString remarques) const;
    QCoro::Task<TransactionImmobiliere> creerEcheanceEnAttente(Boutique shop, ContratLocation lease,
                                                               ProchainePeriodePaiement periode) const;

    // The lease's open due dates, past ones included, to "Annulé" with contratResilie.
    QCoro::Task<void> annulerEcheancesFutures(Boutique shop, QString contratId) const;
    // Pending due dates before today's start to "En Retard"; how many.
    QCoro::Task<int> syncStatutsRetard(Boutique shop) const;

    // The open transactions of the shop's lease (a read that may fail before any write).
    QCoro::Task<std::vector<TransactionImmobiliere>> loadOuvertes(Boutique shop, QString contratId) const;
    // The last of ledgers while it has room for needed more writes, else a new one after it: the
    // ledger batches of an operation too large for one, each of at most kBatchLimit.
    static LedgerBatch& withRoom(std::vector<LedgerBatch>& ledgers, const docdb::Database& db, int needed = 1);
    // Queued into batches of at most kBatchLimit; the first batch is first, the caller's.
    static void queueAnnulations(std::vector<LedgerBatch>& ledgers, const docdb::Database& db,
                                 const std::vector<TransactionImmobiliere>& open, const QString& remarque);
    // Each in turn, every commit awaited within its bound (a pending one counts as written); once all
    // were tried, throws ImmoErrors::enregistrementRefuse when one was refused.
    QCoro::Task<bool> commitAll(std::vector<LedgerBatch> ledgers) const;

private:
    docdb::Map payload(const Boutique& shop, const ContratLocation& lease, TypeTransaction type, qint64 montant,
                       const QDateTime& datePrevue, StatutTransaction statut, qint64 numero) const;
    QCoro::Task<Prepared> nouvelle(Boutique shop, docdb::Map map, std::vector<TransactionImmobiliere> replaced) const;
    QCoro::Task<std::optional<TransactionImmobiliere>> readOne(QString id) const;

    ImmoSources s_;
};
