#pragma once

#include "expenses/depense_report_context.h"
#include "pdf/pdf_layout.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The pieces the two reports of the expenses screen share, in their fixed French texts.
namespace DepenseReportBlocks {

inline const QColor kGreen{0x4C, 0xAF, 0x50};
inline const QColor kRed{0xF4, 0x43, 0x36};
inline const QColor kBlue{0x21, 0x96, 0xF3};
// What an unnamed category is reported under.
inline const QString kSansNom = QStringLiteral("Sans nom");

// The prefix and the period text with every blank turned into "_"; ".pdf" is the print path's.
QString fileName(const QString& prefix, const std::pair<QDateTime, QDateTime>& range);

// The filter lines without their bullets: the period always, then each filter set. A filter
// whose id is in none of the loaded records is named by its id. An archive's report lists the
// period only: its movements are the period's, whatever the filters.
QStringList filterLines(const DepenseReportContext& context);
pdf::BlockPtr filtersBox(const DepenseReportContext& context);

// Left: the optional brand icon, the shop's name in capitals and its address; right: the
// titles and "Généré le …"; under both a 2 pt rule.
pdf::BlockPtr header(const DepenseReportContext& context, const std::optional<QByteArray>& icon, const QStringList& titles);

// The boxes of the reports: bordered, or filled light grey.
pdf::BlockPtr borderedBox(pdf::BlockPtr child);
pdf::BlockPtr greyBox(pdf::BlockPtr child);
// A label on the left and its value on the right, bold, in its colour.
pdf::BlockPtr labelValue(const QString& label, const QString& value, double size, const QColor& valueColor = Qt::black,
                         bool boldLabel = false, double valueSize = -1);
// A grey box with a text that stands for an empty table.
pdf::BlockPtr emptyBox(const QString& message);
// The tables' look: a thin grey grid, a grey heading printed once, 8 pt padding.
pdf::TableStyle tableStyle();
// Columns of these shares, headings centred.
std::vector<pdf::TableColumn> columns(const std::vector<double>& shares);
// Money in the shop's currency.
QString money(const DepenseReportContext& context, qint64 amount);

}  // namespace DepenseReportBlocks
