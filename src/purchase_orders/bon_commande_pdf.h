#pragma once

#include "pdf/pdf_layout.h"
#include "printing/tickets/print_sources.h"
#include "suppliers/bon_commande.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

class WriteGuardService;
namespace platform {
class HttpClient;
}

// The A4 purchase order the shop hands its supplier: its letterhead, the number with its
// barcode, the supplier, the lines (with what came in, once received), the note and a place to
// sign. Every amount is in the currency given, the list's shop's.
namespace BonCommandePdf {

inline const QColor shortReceivedColor = QColor(0xFF, 0x98, 0x00);

// Laid out from the order as loaded and the logo's image bytes.
pdf::Document generateDocument(const BonCommande& order, const QString& devise, const QByteArray& logo);
// The shop document's "logo" (read at each call), else the application's: a missing shop, a
// missing logo and one that does not decode all give the application's. A failed read passes on.
QCoro::Task<QByteArray> shopLogo(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, docdb::Map shopCopy);
QCoro::Task<pdf::Document> generateDocument(PrintSources sources, BonCommande order, QString devise);

// "bon_commande_" + number + ".pdf", reduced to a plain file name.
QString fileName(const QString& numero);

}  // namespace BonCommandePdf
