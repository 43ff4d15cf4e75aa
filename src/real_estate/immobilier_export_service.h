#pragma once

#include "real_estate/real_estate_sources.h"
#include "real_estate/transaction_immobiliere.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Boutique;
namespace pdf {
class PrintService;
}

// The shop's transactions as a CSV file a spreadsheet opens safely: UTF-8 with its byte-order
// mark, CR LF line ends, ";"-separated, quoted where a field holds the separator, a quote or a
// line break, no text read as a formula; labels, not codes; amounts as numbers in currency units
// beside the currency's code.
class ImmobilierExportService {
public:
    static constexpr int kMaxLignes = 500;
    static inline const QString kHeader = QStringLiteral("Référence;Type;Montant;Devise;Statut;Date prévue;Bien;Locataire");

    // share: the platform's share service (a save dialog on a desktop); outlives the service.
    ImmobilierExportService(ImmoSources sources, pdf::PrintService& share) : s_(sources), share_(share) {}

    // The 500 latest due first, of the status when given; hands the file
    // "transactions_immo_<shop id>_<ms>.csv" to the share service, then traces
    // "transactions.export_csv" with the rows read. Query and share failures reach the caller,
    // and then nothing is traced. Throws "Permission refusée." without genererDocumentsImmobiliers.
    QCoro::Task<void> shareTransactionsCsv(Boutique shop, std::optional<StatutTransaction> statut = std::nullopt) const;

    // The header line and one line per stored transaction, amounts in the currency `devise`
    // (the default currency when empty).
    static QStringList csvLines(const std::vector<docdb::Map>& transactions, const QString& devise);
    static QString fileName(const QString& shopId, qint64 ms);

private:
    ImmoSources s_;
    pdf::PrintService& share_;
};
