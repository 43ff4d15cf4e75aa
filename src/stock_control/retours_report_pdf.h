#pragma once

#include "docdb/database.h"
#include "orders/retour_defectueux.h"
#include "pdf/pdf_layout.h"
#include "session/boutique.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <vector>

class WriteGuardService;
namespace platform {
class HttpClient;
}

// The printable report of a list of defective returns: the totals, the summaries by
// compensation, reason and product, and every return's detail, on landscape A4 pages.
namespace RetoursReportPdf {

inline const QString fileName = QStringLiteral("rapport_retours");

struct GroupRow {
    QString label;
    qint64 count = 0;
    qint64 quantite = 0;
    qint64 montant = 0;
    bool operator==(const GroupRow&) const = default;
};

// The returns grouped by the key's text (two products of one name share a row), largest
// amount first.
std::vector<GroupRow> groupBy(const std::vector<RetourDefectueux>& retours, const std::function<QString(const RetourDefectueux&)>& key);

// Laid out from the shop, its logo's bytes, the period as the page shows it and the returns in
// display order.
pdf::Document document(const Boutique& shop, const QByteArray& logo, const QString& periode, const std::vector<RetourDefectueux>& retours);

// Builds the report with the shop's logo and hands it to the one PDF output as "rapport_retours".
QCoro::Task<void> generate(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Boutique shop, QString periode,
                           std::vector<RetourDefectueux> retours);

}  // namespace RetoursReportPdf
