#pragma once

#include "expenses/depense.h"
#include "expenses/depense_report_context.h"
#include "expenses/ordered_totals.h"
#include "pdf/pdf_layout.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class WriteGuardService;

// The expense and cash-state report ("ÉTAT CAISSE") of the expenses screen: the entries of
// the period and filters, the cash state, the sums by type, source, category and product, the
// table of entries and the total of expenses.
namespace EtatCaisseReport {

inline const QString filePrefix = QStringLiteral("etat_caisse_");

struct Figures {
    qint64 entrees = 0;  // money in
    qint64 sorties = 0;  // expenses
    OrderedTotals byType;
    OrderedTotals bySource;
    OrderedTotals byCategory;
    OrderedTotals byProduct;
    qint64 soldeNet() const { return entrees - sorties; }
};

// One pass over the entries, cancelled ones skipped. A tagged category or product is named by
// the entry's own copy, else its display copy of that id, else the loaded record of that id;
// a category without any name counts under "Sans nom", a product without one nowhere.
Figures figures(const std::vector<Depense>& entries, const DepenseReportContext& context);

// The entries the report shows out of those read: not cancelled, and holding both the category
// and the product when both are asked (the query narrows by one of them).
std::vector<Depense> kept(const std::vector<Depense>& delivered, const DepenseFilters& filters);
// The period's entries that the query and the device keep for the screen's filters.
QCoro::Task<std::vector<Depense>> readEntries(docdb::Database db, WriteGuardService& guard, DepenseReportContext context);
// An archive's entries: its movements of the period, not cancelled.
std::vector<Depense> archivedOfPeriod(const std::vector<Depense>& archived, const DepenseReportContext& context);

pdf::Document document(const std::vector<Depense>& entries, const DepenseReportContext& context, const QByteArray& icon);

// Reads the entries (the archive's when given), builds the document and names it.
struct Built {
    QString name;
    pdf::Document document;
};
QCoro::Task<Built> build(docdb::Database db, WriteGuardService& guard, DepenseReportContext context,
                         std::optional<std::vector<Depense>> archived);

}  // namespace EtatCaisseReport
