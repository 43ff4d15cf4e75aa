#pragma once

#include "orders/mouvement_compte_client.h"
#include "pdf/pdf_layout.h"
#include "printing/tickets/print_sources.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

// The receipts of a customer-account deposit or withdrawal: an A4 page (printed or shared) and
// an 80 mm roll for a till without a receipt printer.
namespace PdfCompteClientRecuApi {

QString title(const MouvementCompteClient& m);
QString kindLabel(const MouvementCompteClient& m);
// "+ 5 000 FG" for a deposit, "− 5 000 FG" (U+2212) for a withdrawal.
QString signedAmount(const MouvementCompteClient& m, const QString& currency);
QColor accent(const MouvementCompteClient& m);
// The id without "-", upper-cased: its first 8 characters; "CC" and its first 16.
QString receiptNumber(const MouvementCompteClient& m);
QString barcodeValue(const MouvementCompteClient& m);
// "recu_depot_20240131_154500"
QString fileBase(const MouvementCompteClient& m);

// Always one page, 36-point margins; the product's address signs the foot.
pdf::Document buildA4(const Boutique& shop, const MouvementCompteClient& m, const QString& productWebAddress);
// The roll for the format the print path hands over (the 80 mm roll when its width is not
// positive), laid out with 8.5-point margins.
pdf::Document buildThermal(const Boutique& shop, const MouvementCompteClient& m, pdf::PageFormat format,
                           const QString& productWebAddress);
// 160 points on a roll wider than 180 points, else 130.
double rollBarcodeWidth(const pdf::PageFormat& format);
// The 80 mm roll handed to the print path, with 5 mm margins.
pdf::PageFormat rollFormat();

// The A4 receipt printed, or shared as the file base name + ".pdf".
QCoro::Task<void> generate(PrintSources sources, Boutique shop, MouvementCompteClient m, bool download = false);
// The roll through the print path under the file base name.
QCoro::Task<void> printThermal(PrintSources sources, Boutique shop, MouvementCompteClient m);

}  // namespace PdfCompteClientRecuApi
