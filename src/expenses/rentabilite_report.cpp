/*
 * Turns a period's orders and expenses into a PDF that sets sales against spending. build() runs
 * the whole path: it reads the expenses, then the orders, looks up the categories of the products
 * sold, lets figures() do the sums and hands them to document() for layout. Neither figures() nor
 * document() reads the database. Single products or categories that can't be read are logged and
 * skipped, while an exception from reading the expenses or the orders leaves build().
 */
#include "expenses/rentabilite_report.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/produit_keys.h"
#include "errors/what_of.h"
#include "expenses/depense_keys.h"
#include "expenses/depense_report_blocks.h"
#include "expenses/expenses_log.h"
#include "foundation/dates.h"
#include "expenses/etat_caisse_report.h"
#include "foundation/offline_safe.h"
#include "orders/commande_keys.h"
#include "orders/order_filters.h"

#include <QSet>

namespace RentabiliteReport {
namespace {
using namespace pdf;
using namespace DepenseReportBlocks;
namespace CK = CommandeKeys;


// A value that isn't a string reads as an empty text, so callers have one case to test.
QString textOf(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    return v.isString() ? v.toString() : QString();
}

// The line's product id, empty when it has none.
QString productIdOf(const docdb::Value& line) {
    if (!line.isMap()) return {};
    const docdb::Value produit = line.toMap().value(CK::produit);
    if (!produit.isMap()) return {};
    const docdb::Value id = produit.toMap().value(CK::id);
    // The id may be stored as a text or as an integer: "42" and 42 both give "42" and so count as
    // the same product.
    if (id.isString()) return id.toString();
    return id.isInt() ? QString::number(id.toInt()) : QString();
}

// Joins the two sides by name. With sales A 500 and B 300 and expenses B 100 and C 50, the rows
// are A 500/0, B 300/100 and C 0/50. A null quantities leaves the quantity at 0 in every row.
std::vector<Row> rowsOf(const OrderedTotals& sales, const OrderedTotals& expenses, const OrderedTotals* quantities) {
    std::vector<Row> rows;
    for (const auto& [name, amount] : sales.entries())
        rows.push_back({name, amount, expenses.value(name), quantities ? quantities->value(name) : 0});
    for (const auto& [name, amount] : expenses.entries())
        if (!sales.contains(name)) rows.push_back({name, 0, amount, 0});
    return rows;
}

// Each display copy's name, once per copy, when the entry is tagged at all.
void addDisplayed(OrderedTotals& into, const std::optional<docdb::Array>& tags, const std::optional<docdb::Array>& display,
                  qint64 amount) {
    // The tags decide whether the amount counts at all, the display copies under which names;
    // without either it reaches no row.
    if (!tags || tags->empty() || !display) return;
    for (const docdb::Value& item : *display)
        if (item.isMap()) {
            const QString nom = textOf(item.toMap(), DepenseKeys::nom);
            // The amount isn't split: an expense of 1000 shown under two categories adds 1000 to
            // each, so the rows' expenses can sum to more than the summary's.
            if (!nom.isEmpty()) into.add(nom, amount);
        }
}

BlockPtr summaryBox(const DepenseReportContext& c, const Figures& f) {
    // Money in has a line of its own but no part in the net: sales of 1000, expenses of 300 and
    // entries of 200 give 700.
    const qint64 net = f.beneficeNet();
    return borderedBox(column({text(QStringLiteral("Résumé financier"), TextStyle{}.withSize(14).withBold()), space(10),
                               labelValue(QStringLiteral("Revenus des ventes:"), money(c, f.ventes), 12, kGreen), space(5),
                               labelValue(QStringLiteral("Dépenses opérationnelles:"), money(c, f.depensesOperationnelles), 12, kRed),
                               space(5), labelValue(QStringLiteral("Entrées d'argent:"), money(c, f.entrees), 12, kBlue), space(5),
                               labelValue(QStringLiteral("Nombre de commandes:"), QString::number(f.commandes), 12, kBlue),
                               space(8), rule(0.5, QColor(0xE0, 0xE0, 0xE0)), space(8),
                               labelValue(QStringLiteral("BÉNÉFICE NET:"), money(c, net), 14, net < 0 ? kRed : kGreen, true)}));
}

BlockPtr titled(const QString& title, BlockPtr table) {
    return column({text(title, TextStyle{}.withSize(16).withBold()), space(10), std::move(table)});
}

// The profit column in green from zero up, red below.
TableStyle profitStyle(const std::vector<Row>& rows) {
    TableStyle style = tableStyle();
    // The signs are worked out now and copied into the lambda, which is called after this function
    // has returned and so can't refer to rows.
    std::vector<bool> negative;
    for (const Row& r : rows) negative.push_back(r.benefice() < 0);
    style.cellColor = [negative](int row, int column) {
        // Column 3 is the profit in both tables that use this style; if that column moves, this
        // number must follow. Other cells get an invalid QColor, and the range test keeps a row
        // index without an entry, such as a negative one, out of the vector.
        if (column != 3 || row < 0 || row >= int(negative.size())) return QColor();
        return negative[size_t(row)] ? kRed : kGreen;
    };
    return style;
}

BlockPtr categoriesTable(const DepenseReportContext& c, const std::vector<Row>& rows) {
    if (rows.empty()) return emptyBox(QStringLiteral("Aucune donnée de catégorie disponible pour cette période"));
    std::vector<QStringList> cells;
    // The cells keep the order of rows, because profitStyle() finds a cell's colour by its row's
    // index.
    for (const Row& r : rows) cells.push_back({r.nom, money(c, r.ventes), money(c, r.depenses), money(c, r.benefice())});
    return titled(QStringLiteral("Rentabilité par catégorie"),
                  table(columns({3, 2, 2, 1.5}),
                        {QStringLiteral("Catégorie"), QStringLiteral("Revenus"), QStringLiteral("Dépenses"), QStringLiteral("Bénéfice")},
                        std::move(cells), profitStyle(rows)));
}

BlockPtr productsTable(const DepenseReportContext& c, const std::vector<Row>& rows) {
    if (rows.empty()) return emptyBox(QStringLiteral("Aucune donnée de produit disponible pour cette période"));
    std::vector<QStringList> cells;
    for (const Row& r : rows)
        cells.push_back({r.nom, money(c, r.ventes), money(c, r.depenses), money(c, r.benefice()), QString::number(r.quantiteVendue)});
    std::vector<TableColumn> cols = columns({3, 2, 2, 1.5, 0});
    // Only the quantity, the last column, is set to fit its content.
    cols.back().fitContent = true;
    return titled(QStringLiteral("Rentabilité par produit"),
                  table(std::move(cols),
                        {QStringLiteral("Produit"), QStringLiteral("Ventes"), QStringLiteral("Dépenses"), QStringLiteral("Bénéfice"),
                         QStringLiteral("Quantité")},
                        std::move(cells), profitStyle(rows)));
}

BlockPtr byTypeTable(const DepenseReportContext& c, const OrderedTotals& byType) {
    if (byType.empty()) return emptyBox(QStringLiteral("Aucune dépense par type disponible pour cette période"));
    std::vector<QStringList> cells;
    for (const auto& [name, amount] : byType.entries()) cells.push_back({name, money(c, amount)});
    return titled(QStringLiteral("Dépenses par type"),
                  table(columns({3, 2}), {QStringLiteral("Type de dépense"), QStringLiteral("Montant")}, std::move(cells), tableStyle()));
}

// Tries one read for all the documents and falls back to one read each when that throws. The
// collection and ids are taken by value to last through the suspensions; guard is a reference and
// must live until the task ends.
QCoro::Task<std::vector<docdb::DocumentSnapshot>> readEach(docdb::Database db, WriteGuardService& guard, QString collection,
                                                           QStringList ids) {
    std::vector<docdb::DocumentReference> refs;
    for (const QString& id : ids) refs.push_back(db.collection(collection).doc(id));
    try {
        co_return co_await getDocsOfflineSafe(guard, refs);
    } catch (...) {
        // C++ allows no co_await inside a handler, so the catch only logs and the single reads
        // follow after it.
        qCWarning(lcExpenses) << "the report's" << collection << "not read together, read one by one:" << dorvik::whatOf(std::current_exception());
    }
    // One failing read leaves only its own document out.
    std::vector<docdb::DocumentSnapshot> out;
    for (const docdb::DocumentReference& ref : refs) {
        try {
            out.push_back(co_await getDocOfflineSafe(guard, ref));
        } catch (...) {
            qCWarning(lcExpenses) << "left out of the report:" << ref.path() << dorvik::whatOf(std::current_exception());
        }
    }
    co_return out;
}
}  // namespace

// Orders give the sales, expenses the costs, and rowsOf() joins them by name at the end. An order
// of 1350 whose two lines of one product net 900 and 450 adds 1350 to the sales, 1 to the order
// count and 1350 to that product's row.
Figures figures(const std::vector<Commande>& orders, const std::vector<Depense>& expenses, const CategoriesOfProducts& categories) {
    Figures f;
    OrderedTotals productSales, productQuantities, categorySales, categoryExpenses, productExpenses;
    for (const Commande& order : orders) {
        f.ventes += order.montantTotal;
        ++f.commandes;
        // Indexed by line position below, so it must hold one net amount for each line, in the
        // same order.
        const std::vector<qint64> nets = order.repartirRemiseParLigne();
        for (size_t i = 0; i < order.lignes.size(); ++i) {
            const QString id = productIdOf(order.lignes[i]);
            // A line without a product id makes no row, though its money is already in f.ventes
            // through the order's total.
            if (id.isEmpty()) continue;
            const docdb::Map line = order.lignes[i].toMap();
            const QString nom = textOf(line.value(CK::produit).toMap(), CK::nom);
            // Product rows go by name, not id: two products of the same name share a row, and all
            // nameless ones meet under kSansNom.
            const QString name = nom.isEmpty() ? kSansNom : nom;
            productSales.add(name, nets[i]);
            productQuantities.add(name, Commande::parseMoneyField(line.value(CK::quantite)));
            // The category is found by id, so products sharing a name can still count in different
            // categories. A product without a known category keeps its product row.
            const auto category = categories.constFind(id);
            if (category != categories.constEnd()) categorySales.add(*category, nets[i]);
        }
    }
    for (const Depense& d : expenses) {
        // A cancelled entry counts nowhere, neither as an expense nor as money in.
        if (d.annulee) continue;
        // Money in stops here and never reaches the types, categories or products.
        if (d.isEntree()) {
            f.entrees += d.montant;
            continue;
        }
        f.depensesOperationnelles += d.montant;
        f.byType.add(d.typeMouvementCash->nom, d.montant);
        addDisplayed(categoryExpenses, d.categories, d.categoriesDisplay, d.montant);
        addDisplayed(productExpenses, d.produits, d.produitsDisplay, d.montant);
    }
    f.categories = rowsOf(categorySales, categoryExpenses, nullptr);
    f.produits = rowsOf(productSales, productExpenses, &productQuantities);
    return f;
}

QStringList productIds(const std::vector<Commande>& orders) {
    QStringList ids;
    // The set answers whether an id was seen, the list keeps the order.
    QSet<QString> seen;
    for (const Commande& order : orders)
        for (const docdb::Value& line : order.lignes) {
            const QString id = productIdOf(line);
            if (!id.isEmpty() && !seen.contains(id)) {
                seen.insert(id);
                ids << id;
            }
        }
    return ids;
}

// Two reads joined in memory: the products give product id to category id, the categories give
// category id to name. If product p1 is in category c1 and c1 is named "Boissons", the result maps
// p1 to "Boissons".
QCoro::Task<CategoriesOfProducts> readCategories(docdb::Database db, WriteGuardService& guard, QStringList ids) {
    QHash<QString, QString> categoryOfProduct;
    QStringList categoryIds;
    for (const docdb::DocumentSnapshot& doc : co_await readEach(db, guard, ProduitKeys::collection, ids)) {
        if (!doc.exists()) continue;
        const docdb::Value categorie = doc.data().value(ProduitKeys::categorie);
        if (!categorie.isMap()) continue;
        const QString id = textOf(categorie.toMap(), QStringLiteral("id"));
        if (id.isEmpty()) continue;
        categoryOfProduct.insert(doc.id(), id);
        // Products often share a category; listing its id once means its document is read once.
        if (!categoryIds.contains(id)) categoryIds << id;
    }
    QHash<QString, QString> names;
    for (const docdb::DocumentSnapshot& doc : co_await readEach(db, guard, CategorieKeys::collection, categoryIds)) {
        if (!doc.exists()) continue;
        const QString nom = textOf(doc.data(), CategorieKeys::nom);
        // A category that exists without a name still counts, under kSansNom, instead of dropping
        // its products.
        names.insert(doc.id(), nom.isEmpty() ? kSansNom : nom);
    }
    CategoriesOfProducts out;
    for (auto it = categoryOfProduct.constBegin(); it != categoryOfProduct.constEnd(); ++it)
        if (names.contains(*it)) out.insert(it.key(), names.value(*it));
    co_return out;
}

Document document(const Figures& f, const DepenseReportContext& c) {
    Document doc(PageFormat::a4(40), 1000);
    doc.setTitle(QStringLiteral("Rapport de rentabilité ") + Dates::formatDateRange(c.dateRange.first, c.dateRange.second));
    doc.add(header(c, std::nullopt, {QStringLiteral("RAPPORT DE RENTABILITÉ"), QStringLiteral("Analyse Revenus vs Dépenses")}));
    doc.add(space(30));
    const std::vector<BlockPtr> blocks{filtersBox(c), summaryBox(c, f), categoriesTable(c, f.categories),
                                       productsTable(c, f.produits), byTypeTable(c, f.byType)};
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The gap goes between blocks only, since the header is already followed by a space of its
        // own.
        if (i > 0) doc.add(space(20));
        doc.add(blocks[i]);
    }
    return doc;
}

QCoro::Task<Built> build(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                         DepenseReportContext context) {
    // Refers into context, which the coroutine holds by value, so it stays valid across the awaits
    // as long as context isn't moved from.
    const DepenseFilters& filters = context.filters;
    const std::vector<Depense> expenses = co_await EtatCaisseReport::readEntries(db, guard, context);

    OrderFilters orderFilters;
    orderFilters.terme = filters.search;
    orderFilters.produit = filters.produit;
    orderFilters.caissier = filters.caissier;
    const docdb::QuerySnapshot sold =
        co_await getQueryOfflineSafe(guard, Commande::get(db, context.shop, std::optional(context.days()), false, orderFilters));
    std::vector<Commande> orders;
    for (const docdb::DocumentSnapshot& doc : sold.docs()) {
        // Each order is parsed in its own try, so one that throws is missing from the sales, the
        // order count and the product ids alike, and the others still count.
        try {
            orders.push_back(Commande::fromJson(doc.id(), doc.data(), clock));
        } catch (const std::exception&) {
            // A malformed order never fails the report.
        }
    }
    // Has to follow the orders, whose lines tell which products to look up. Products found only on
    // expenses aren't looked up: their category rows come from the display copies the expenses
    // carry.
    const CategoriesOfProducts categories = co_await readCategories(db, guard, productIds(orders));
    co_return Built{fileName(filePrefix, context.dateRange), document(figures(orders, expenses, categories), context)};
}

}  // namespace RentabiliteReport
