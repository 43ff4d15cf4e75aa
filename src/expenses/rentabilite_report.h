#pragma once

#include "expenses/depense.h"
#include "expenses/depense_report_context.h"
#include "expenses/ordered_totals.h"
#include "orders/commande.h"
#include "pdf/pdf_layout.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class WriteGuardService;

// The profitability report ("RAPPORT DE RENTABILITÉ") of the expenses screen: the period's
// sales by product and category, taken from the orders' lines after their discount, set
// against the expenses booked on them, with the financial summary and the expenses by type.
namespace RentabiliteReport {

inline const QString filePrefix = QStringLiteral("rapport_categories_produits_");

struct Row {
    QString nom;
    qint64 ventes = 0;
    qint64 depenses = 0;
    qint64 benefice() const { return ventes - depenses; }
    qint64 quantiteVendue = 0;  // products only; a count
};

struct Figures {
    qint64 ventes = 0;  // the orders' "montant_total"
    int commandes = 0;
    qint64 depensesOperationnelles = 0;
    qint64 entrees = 0;  // money in: in the summary only
    OrderedTotals byType;
    std::vector<Row> categories;
    std::vector<Row> produits;
    qint64 beneficeNet() const { return ventes - depensesOperationnelles; }
};

// A product id to its category's name; a product missing here (no document, no category, a
// failed read) counts in no category.
using CategoriesOfProducts = QHash<QString, QString>;

// Every line counts its own net amount (its share of the order's discount taken off); rows keep
// the order in which their names first came, names of sales before those of expenses only.
Figures figures(const std::vector<Commande>& orders, const std::vector<Depense>& expenses,
                const CategoriesOfProducts& categories);

// The product ids the orders' lines carry, each once, in first appearance.
QStringList productIds(const std::vector<Commande>& orders);
// Each product document read once, then each of their categories once; a missing document or a
// failed read only leaves that product out.
QCoro::Task<CategoriesOfProducts> readCategories(docdb::Database db, WriteGuardService& guard, QStringList productIds);

pdf::Document document(const Figures& figures, const DepenseReportContext& context);

struct Built {
    QString name;
    pdf::Document document;
};
// The period's expenses (the screen's filters) and orders (one query condition: the search,
// else the product, else the cashier; a search spans every day), then the document.
QCoro::Task<Built> build(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                         DepenseReportContext context);

}  // namespace RentabiliteReport
