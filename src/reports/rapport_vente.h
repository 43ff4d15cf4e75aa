#pragma once

#include "pdf/pdf_layout.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the sales report and the stock-history report share: their page, headings, tables and
// output names.
namespace RapportVente {

inline constexpr int maxPages = 1000;

// A4 portrait with 2 cm margins.
pdf::PageFormat pageFormat();
pdf::TextStyle titleStyle();    // bold 22
pdf::TextStyle sectionStyle();  // bold 14

// The label trimmed, each run of white space and / \ : * ? " < > | , made one "_", repeated "_"
// collapsed, none at either end; "prefix_name", or the prefix alone when nothing is left.
QString reportFileName(const QString& prefix, const QString& periodLabel);
// The heading with 4 points above and 6 below.
pdf::BlockPtr sectionTitle(const QString& text);
// Header row then one row per entry, flowing over pages with the header repeated; a grey dash
// when there are no rows.
pdf::BlockPtr pagedTable(const QStringList& headers, const std::vector<QStringList>& rows);
// "05/03/2026 14:07"; empty for no date.
QString formatStockDate(const std::optional<QDateTime>& date);

}  // namespace RapportVente
