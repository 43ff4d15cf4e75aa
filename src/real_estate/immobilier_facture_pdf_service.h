#pragma once

#include "real_estate/contrat_location.h"
#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace platform {
class KeyValueStore;
}

// The A4 invoice of one rent, charges or deposit transaction, addressed to its tenant: "FACTURE"
// once paid, "FACTURE A PAYER" before. Reads the shop's latest document and images; writes
// nothing. The service must outlive the tasks it starts.
class ImmobilierFacturePdfService {
public:
    // The store gives the language of the amount in words; the rest is French.
    ImmobilierFacturePdfService(ImmoSources sources, const platform::KeyValueStore& store) : s_(sources), store_(store) {}

    // amount in the shop currency's stored unit; numero the linked order's number when known;
    // periodeLabel the caller's, used when the transaction has no period dates. Fails when the
    // fonts cannot be loaded; a shop that cannot be reloaded prints as passed.
    QCoro::Task<QByteArray> generatePdf(Boutique boutique, ContratLocation contrat, qint64 montant, std::optional<QString> numero,
                                        std::optional<QString> periodeLabel, TransactionImmobiliere transaction) const;
    // Through the print dialog (or the default viewer), A4 under the name "document".
    static QCoro::Task<void> printPdf(QByteArray bytes, QString name = {});
    // "Facture_" + number + ".pdf".
    static QString fileName(const QString& numero);

private:
    ImmoSources s_;
    const platform::KeyValueStore& store_;
};
