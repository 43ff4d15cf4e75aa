#pragma once

#include "pdf/pdf_layout.h"
#include "stock/mouvement.h"
#include "stock/mouvement_journal.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {
class HttpClient;
}

// The two A4 documents of the movement journal: one movement's printout, and the report of
// every movement the journal's filters and search select.
namespace MouvementDocuments {

inline const QString reportPrefix = QStringLiteral("rapport_mouvements_stock_");
inline constexpr int kReportMaxPages = 20;

// The date text in the screen's display form ("lun. 3 mars 2025"); the text itself when unreadable.
QString displayDate(const QString& date);
// Accents folded away, for the printout's barcode: Code 128 carries ASCII only.
QString asciiFolded(const QString& text);

// Letterhead with the logo, title and barcode, date and type, note, the lines with the stock
// before and after, signature.
pdf::Document printout(const Mouvement& m, const QByteArray& logo);
// The logo: the shop's stored "logo" (Base64) when it has one, else the brand icon; none when
// the shop cannot be read or its logo cannot be decoded (no printout then).
QCoro::Task<std::optional<QByteArray>> logoOf(docdb::Database db, platform::HttpClient& http, Mouvement m);
// Builds the printout and hands it to the print path under the default name.
QCoro::Task<void> printMouvement(docdb::Database db, platform::HttpClient& http, Mouvement m);

// What the report says of the filters: the names the journal's choices give them.
struct ReportContext {
    MouvementJournal::Filters filters;
    std::optional<QString> shopName;     // the filtered shop, when among the choices
    std::optional<QString> produitName;  // the filtered article, when among the choices
};
// In order, each when it applies: range, shop, type, article, search; else "no_filter".
QStringList filterTexts(const ReportContext& context);
// "rapport_mouvements_stock_" and today's display date with "_" for "/", or the range's text
// with "_" for blanks.
QString reportName(const MouvementJournal::Filters& filters, const QDateTime& now);
// Header, filters, figures, the count per shop and one block per movement; at most 20 pages.
pdf::Document report(const std::vector<Mouvement>& movements, const ReportContext& context);
// Shared as a file with download, else handed to the print path; named after now.
QCoro::Task<void> printReport(std::vector<Mouvement> movements, ReportContext context, bool download, QDateTime now);

}  // namespace MouvementDocuments
