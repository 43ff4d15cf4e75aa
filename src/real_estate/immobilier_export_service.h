#pragma once

#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class Boutique;
namespace pdf {
class PrintService;
}

// The shop's transactions as a CSV file a spreadsheet opens safely: ";"-separated, quoted where a
// field holds the separator, a quote or a line break, and no field read as a formula.
class ImmobilierExportService {
public:
    static constexpr int kMaxLignes = 500;
    static inline const QString kHeader = QStringLiteral("reference;type;montant;statut;date_prevue;bien;locataire");

    // share: the platform's share service (a save dialog on a desktop); outlives the service.
    ImmobilierExportService(ImmoSources sources, pdf::PrintService& share) : s_(sources), share_(share) {}

    // The 500 latest due first, of the status when given; hands the file
    // "transactions_immo_<shop id>_<ms>.csv" to the share service, then traces
    // "transactions.export_csv" with the rows read. Query and share failures reach the caller,
    // and then nothing is traced. Throws "Permission refusée." without genererDocumentsImmobiliers.
    QCoro::Task<void> shareTransactionsCsv(Boutique shop, std::optional<StatutTransaction> statut = std::nullopt) const;

    // The header line and one line per stored transaction, each ending with "\n".
    static QString csvText(const std::vector<docdb::Map>& transactions);
    static QString fileName(const QString& shopId, qint64 ms);

private:
    ImmoSources s_;
    pdf::PrintService& share_;
};
