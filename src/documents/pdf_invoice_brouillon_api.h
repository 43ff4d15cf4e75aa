#pragma once

#include "orders/commande_brouillon.h"
#include "pdf/pdf_layout.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>

namespace platform {
class HttpClient;
}

class ApiFeedback;
class WriteGuardService;

// The A4 order form of a draft: its priced lines and totals, the customer, the status and the
// sales department's signature; no payments, no amount in words.
namespace PdfInvoiceBrouillonApi {

// What the form reads from the shop's document: logo, the sales department's signature and the
// footer (none of the last two when the document does not exist).
struct Sources {
    QByteArray logo;
    std::optional<QByteArray> signature;
    std::optional<QString> footer;
};
QCoro::Task<Sources> loadSources(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, CommandeBrouillon brouillon);

// 0 for a line without product copy or without product id; else the invoice's rule.
qint64 unitPrice(const docdb::Map& line, const CommandeBrouillon& brouillon);
pdf::Document generateDocument(const CommandeBrouillon& brouillon, const Sources& sources);
QCoro::Task<pdf::Document> generateDocument(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, CommandeBrouillon brouillon);
// Handed to output as "facture_brouillon_" + number + ".pdf".
QCoro::Task<void> generate(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, CommandeBrouillon brouillon, bool share,
                           ApiFeedback* feedback = nullptr);

}  // namespace PdfInvoiceBrouillonApi
