#pragma once

#include "orders/commande.h"
#include "pdf/pdf_layout.h"
#include "printing/tickets/print_sources.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

class ApiFeedback;

// What the invoice reads besides the order, gathered before the page is built.
struct InvoiceSources {
    Boutique shop;  // from the shop's document, else the order's embedded copy
    bool shopDocumentFound = false;
    QByteArray logo;  // PNG, always (the fallback logo at worst)
    std::optional<QByteArray> signature;
    bool showDeliveryStatus = false;
    QString wordsLocale = QStringLiteral("fr_FR");
    QDateTime now;  // the date of a payment that has none
};

// The A4 invoice of an order; the same page gives its pro-forma, its credit note (an order
// with "historique") and the receipt of one of its payments.
namespace PdfInvoiceApi {

// "en_US" when the local key "locale" says so, else "fr_FR".
QString getLocalLangue(const platform::KeyValueStore& store);
// "facture_" + number + ".pdf", or "recu_paiement_" + number + "_" + index + ".pdf".
QString fileName(const Commande& commande, bool receiptMode, std::optional<qsizetype> paymentIndex);

// Reads the shop's document once (its embedded copy when it does not exist), its logo and
// signature, and the enterprise's delivery-status setting; the words' locale from the store and
// the clock's now. A failed shop read passes on.
QCoro::Task<InvoiceSources> loadSources(PrintSources sources, Commande commande);
// Builds the document; throws records::RecordError for a line whose quantity or needed price
// is not a whole number.
pdf::Document generateDocument(const Commande& commande, const InvoiceSources& sources,
                               const std::optional<docdb::Map>& paiement = std::nullopt,
                               std::optional<qsizetype> paymentIndex = std::nullopt);
// Shows the wait dialog (when given feedback), builds the document and prints it, or shares
// it when download is set. Errors pass to the caller, which shows them.
QCoro::Task<void> generate(PrintSources sources, Commande commande, bool download = false,
                           std::optional<docdb::Map> paiement = std::nullopt, std::optional<qsizetype> paymentIndex = std::nullopt,
                           ApiFeedback* feedback = nullptr);

}  // namespace PdfInvoiceApi

namespace PdfPaymentReceiptApi {
// The invoice's receipt of one payment, arguments unchanged.
inline QCoro::Task<void> generate(PrintSources sources, Commande commande, bool download, std::optional<docdb::Map> paiement,
                                  std::optional<qsizetype> paymentIndex, ApiFeedback* feedback = nullptr) {
    return PdfInvoiceApi::generate(std::move(sources), std::move(commande), download, std::move(paiement), paymentIndex, feedback);
}
}  // namespace PdfPaymentReceiptApi
