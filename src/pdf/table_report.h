#pragma once

#include "pdf/pdf_layout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The landscape table report that lists and stock printouts share: the shop's header, a title,
// one table whose first row is its header, an optional footer block and "Page n / N" at the
// foot of every page.
namespace TableReport {

inline constexpr double kMargin = 20;
inline constexpr int kMaxPages = 1000;

struct Shop {
    QByteArray logo;  // PNG; empty draws none
    QString nom;
    QString adresse;
    QString telephone;
    QString email;
};

// rows: the header row, then the data rows; no table without them.
pdf::Document document(const Shop& shop, const std::vector<QStringList>& rows, pdf::BlockPtr footer, const QString& title);

struct SummaryCell {
    QString label;
    QString value;
};
// "RECAPITULATIF" over the cells side by side, each framed, its label small and grey over its
// value in bold.
pdf::BlockPtr summaryFooter(const std::vector<SummaryCell>& cells);

// The data rows of single-line cells that kMaxPages pages hold, with this footer: what a report
// may list before it is refused rather than cut.
qsizetype maxRows(const Shop& shop, int columns, pdf::BlockPtr footer, const QString& title);

}  // namespace TableReport
