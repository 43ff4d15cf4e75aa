#pragma once

#include "pdf/pdf_layout.h"
#include "stock_control/inventaire.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

class WriteGuardService;
namespace platform {
class HttpClient;
}

// The A4 sheet of one stored count: the letterhead the count embedded (the logo from the shop's
// document as it is now), the title with the date and its barcode, the user, the note, the
// products before and after, and a place to sign.
namespace InventairePdf {

// Laid out from the count and the logo's image bytes.
pdf::Document generateDocument(const Inventaire& inventaire, const QByteArray& logo);
// The shop's current "logo", else the application's: a missing shop, logo or read all give it.
QCoro::Task<QByteArray> logo(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Inventaire inventaire);
// Builds the sheet and hands it to the one PDF output, under the name "document".
QCoro::Task<void> print(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Inventaire inventaire);

}  // namespace InventairePdf
