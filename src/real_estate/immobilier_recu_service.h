#pragma once

#include "real_estate/contrat_location.h"
#include "real_estate/immobilier_contrat_pdf_service.h"
#include "real_estate/immobilier_facture_pdf_service.h"
#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What the invoice sheet offers after a rent is paid or an invoice issued: its number, its
// message, the file it is downloaded as, and the inputs the invoice is built from.
struct ImmobilierRecu {
    QString numero;   // the linked order's, else the transaction's; may be empty
    QString message;  // "Facture " + number + " · " + reference, or the reference alone
    QString fichier;  // "Facture_" + number (or the reference) + ".pdf"
    Boutique boutique;
    ContratLocation contrat;
    qint64 montant = 0;
    std::optional<QString> periodeLabel;
    TransactionImmobiliere transaction;
};

// The headless half of the invoice sheet: what it shows, and its print and download. The sheet
// itself is the screens'. The service must outlive the tasks it starts.
class ImmobilierRecuService {
public:
    ImmobilierRecuService(ImmoSources sources, const platform::KeyValueStore& store)
        : s_(sources), factures_(sources, store), contrats_(sources) {}

    // The number is numeroCommande when the caller has the linked order, else the number of the
    // order read by the transaction's "commande_id", else the transaction's own. A failed read
    // only falls back.
    QCoro::Task<ImmobilierRecu> options(Boutique boutique, ContratLocation contrat, qint64 montant, std::optional<QString> periodeLabel,
                                        TransactionImmobiliere transaction,
                                        std::optional<QString> numeroCommande = std::nullopt) const;
    // "Imprimer la facture": built, then the print path.
    QCoro::Task<void> imprimer(ImmobilierRecu recu) const;
    // "Télécharger la facture": built, then the share sheet under recu.fichier.
    QCoro::Task<void> telecharger(ImmobilierRecu recu) const;

private:
    QCoro::Task<QByteArray> build(const ImmobilierRecu& recu) const;

    ImmoSources s_;
    ImmobilierFacturePdfService factures_;
    ImmobilierContratPdfService contrats_;
};
