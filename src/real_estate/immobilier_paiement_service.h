#pragma once

#include "orders/commande.h"
#include "real_estate/contrat_location.h"
#include "real_estate/prochaine_periode_paiement.h"
#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class ImmobilierRecuOptions;
class SaleWrite;

// A lease period's payment and its invoice order, written together in the sale writer's one
// batch (the paid transaction, the order, their links, the due dates and orders it replaces),
// unpaid invoices for due dates, and the deletion of payments with their orders.
class ImmobilierPaiementService {
public:
    ImmobilierPaiementService(ImmoSources sources, const SaleWrite& writer) : s_(sources), writer_(writer) {}
    // Through the sources' sale writer, which must be set.
    explicit ImmobilierPaiementService(ImmoSources sources) : s_(sources), writer_(*sources.saleWrite) {}

    inline static const QString toutPaye = QStringLiteral("Toutes les périodes de ce contrat sont déjà payées.");
    inline static const QString contratInvalide = QStringLiteral("Contrat invalide.");
    inline static const QString montantInvalide = QStringLiteral("Montant de paiement invalide pour cette période.");
    inline static const QString payeeSansFacture = QStringLiteral("Cette échéance est payée sans facture liée.");
    inline static const QString facturationInvalide = QStringLiteral("Montant de facturation invalide.");
    inline static const QString factureLieeIntrouvable = QStringLiteral("Facture liée introuvable.");
    inline static const QString transactionInvalide = QStringLiteral("Transaction invalide.");
    inline static const QString factureNonEmise = QStringLiteral("Facture non émise");
    inline static const QString factureNonEmiseTexte =
        QStringLiteral("Le paiement est enregistré, mais la facture POS n'a pas pu être créée : ");

    struct Paiement {
        TransactionImmobiliere transaction;  // paid, with its order's links
        Commande commande;
    };
    // The period given, else the lease's first open one. Nothing is written when a refusal, the
    // reference or the batch fails.
    QCoro::Task<Paiement> enregistrerProchaine(Boutique shop, ContratLocation lease, QDateTime datePaiement, QString mode,
                                               std::optional<ProchainePeriodePaiement> periode, QString periodeLabel,
                                               QString remarques) const;
    // The same, then the calling view's invoice sheet while it is shown.
    QCoro::Task<TransactionImmobiliere> enregistrerEtEmettreRecu(Boutique shop, ImmobilierRecuOptions& vue, ContratLocation lease,
                                                                 QDateTime datePaiement, QString mode,
                                                                 std::optional<ProchainePeriodePaiement> periode,
                                                                 QString periodeLabel, QString remarques) const;

    // A listed transaction's unpaid invoice: returned unchanged when it has one.
    QCoro::Task<TransactionImmobiliere> preparerFacture(Boutique shop, ContratLocation lease, QString periodeLabel,
                                                        TransactionImmobiliere transaction) const;
    struct Facture {
        Commande commande;
        TransactionImmobiliere transaction;
    };
    // The period's pending due date with its unpaid invoice, existing or new.
    QCoro::Task<Facture> emettreFacturePourDepot(Boutique shop, ContratLocation lease, ProchainePeriodePaiement periode,
                                                 QString periodeLabel) const;

    // An unpaid transaction and its order in one batch; its period is billable again. A paid
    // one is settled and refused (paiementRegle): it is reversed with rembourser.
    QCoro::Task<void> supprimer(Boutique shop, TransactionImmobiliere transaction) const;
    inline static const QString paiementRegle =
        QStringLiteral("Un paiement encaissé ne se supprime pas : il s'annule par un remboursement.");
    inline static const QString motifRequis = QStringLiteral("Indiquez le motif du remboursement.");
    // Reverses a paid transaction: the payment becomes "Annulé" (its period billable again) and
    // a refund record of the same amount naming it is added, both kept, in the sale writer's
    // one batch; the invoice order stays as it was issued. Returns the refund record.
    QCoro::Task<TransactionImmobiliere> rembourser(Boutique shop, TransactionImmobiliere transaction, QString motif) const;
    QCoro::Task<int> supprimerEnMasse(Boutique shop, QList<TransactionImmobiliere> transactions) const;

private:
    ImmoSources s_;
    const SaleWrite& writer_;
};
