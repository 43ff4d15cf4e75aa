#pragma once

#include "docdb/database.h"
#include "pdf/pdf_image_bytes.h"
#include "pdf/pdf_layout.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
class HttpClient;
}

class WriteGuardService;

// A landscape A4 report of a shop's letterhead, a title, one table of texts and an optional
// summary block, numbered "Page n / total" at the foot of every page.
namespace TableReport {

using Rows = std::vector<QVariantList>;

inline constexpr int kMaxPages = 1000;

// Every value as its text; none (a null or invalid value) as an empty text.
std::vector<QStringList> normalizePdfTableData(const Rows& rows);

// How the shop's image chain reads a stored image: a web address fetched on web (none: it gives
// no image, for documents that must not reach out), and the PNG the bytes become (none: not
// an image).
struct BoutiqueImageReading {
    platform::HttpClient* web = nullptr;
    std::function<std::optional<QByteArray>(const QByteArray&)> png = PdfImageBytes::sanitize;
};
// One image of the chain: the shop's own value, else this field of its stored document.
struct BoutiqueImage {
    PdfImageBytes::ImageValue own;
    QString field;
};
// Each image as PNG, in the order asked, none where neither value gives one. The stored
// document is read once, only when an own value gives nothing; a failed read leaves what the
// shop gave. Never fails.
QCoro::Task<std::vector<std::optional<QByteArray>>> loadBoutiqueImages(docdb::Database db, WriteGuardService& guard, Boutique shop,
                                                                       std::vector<BoutiqueImage> images, BoutiqueImageReading reading);
// The shop's logo as PNG: its own value, else the "logo" of its stored document, else the brand
// icon (as stored). Never empty; a fetch goes through the kit's bounded download.
QCoro::Task<QByteArray> loadBoutiqueLogoBytes(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Boutique shop);
QCoro::Task<QByteArray> loadBoutiqueLogoBytes(docdb::Database db, WriteGuardService& guard, Boutique shop, BoutiqueImageReading reading);

// "RECAPITULATIF" and three light boxes, one per label and value, left to right.
pdf::BlockPtr buildStockReportSummaryFooter(const std::array<std::pair<QString, QString>, 3>& items);

// The first row holds the headings, the others the data. Without any row: header and title only.
pdf::Document document(const Boutique& shop, const QByteArray& logo, const Rows& rows, pdf::BlockPtr summary,
                       const QString& title);
// Landscape A4 pages with these margins, the letterhead and the page numbers, at most
// kMaxPages, for a report that lays out its own blocks under the letterhead.
pdf::Document letterheadDocument(const Boutique& shop, const QByteArray& logo, const QString& title, double margin);
// The data rows of single-line cells that kMaxPages pages of this report hold: what a report may
// list before it is refused rather than cut.
qsizetype maxRows(const Boutique& shop, const QByteArray& logo, int columns, const QString& title);
// The document's bytes with the shop's logo.
QCoro::Task<QByteArray> generateDocument(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Boutique shop, Rows rows,
                                         pdf::BlockPtr summary, QString title);

}  // namespace TableReport
