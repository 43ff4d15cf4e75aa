/*
 * Builds the stock report as a PDF from the products that a search, a category and a stock filter
 * select. collect walks the query, sorts the rows into one bucket per category, totals them and
 * puts the header on top. build then fills in the titles and the summary, loads the logo, checks
 * that the rows fit and renders the document. The Request is shared by all steps, and its cashier
 * and pressing flags decide which columns and totals appear.
 */
#include "product_list/produit_stock_report.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/produit_filters.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "catalogue/produit_walk.h"
#include "reports/table_report.h"

#include <QHash>

namespace ProduitStockReport {

namespace {

// Services have no stock quantity or stock value in the table, and collect leaves them out of both
// totals. Outside a pressing shop an untracked product is an ordinary row.
bool isService(const Produit& p, const Request& r) { return r.pressing && !p.suivreStock; }

QString money(qint64 v, const Request& r) { return Money::moneyFormat(docdb::Value(v), r.shop.devise); }

}  // namespace

// Must stay in step with cells, column for column: 5 titles for a cashier and 8 otherwise, against
// 4 and 7 cells, because collect adds the number in front.
QStringList header(bool cashier) {
    QStringList h{QStringLiteral("N°"), tr("article"), tr("category"), tr("sale_price")};
    if (!cashier) h << tr("purchase_price");
    h << tr("stock");
    if (!cashier) h << tr("stock_value_sale") << tr("stock_value_purchase");
    return h;
}

QStringList cells(const Produit& p, const Request& r) {
    const bool service = isService(p, r);
    const QString categorie = p.categorie.value(CategorieKeys::nom).isString() ? p.categorie.value(CategorieKeys::nom).toString() : QString();
    QStringList c{p.nom, categorie, money(p.prixVente, r)};
    // A purchase price below 1 counts as not given and shows blank, here and in the purchase
    // value. With sale price 1500, no purchase price and stock 3, the row reads 1500, blank, 3,
    // 4500, blank.
    if (!r.cashier) c << (service || p.prixAchat < 1 ? QString() : money(p.prixAchat, r));
    c << (service ? tr("pressing_article_service") : QString::number(p.stock));
    if (!r.cashier) {
        c << (service ? QString() : money(p.prixVente * p.stock, r));
        c << (service || p.prixAchat < 1 ? QString() : money(p.prixAchat * p.stock, r));
    }
    return c;
}

QCoro::Task<Rows> collect(Request r, docdb::Database db, WriteGuardService& guard, const platform::Clock& clock) {
    const QString filter = r.filter.value_or(QString());
    // The rows of each category, in the order the categories are read. A product whose category
    // is not among them (deleted since) has no place in the report, though the list shows it.
    QStringList order;
    // The keys are set before the walk, so a lookup that finds nothing means the category is not
    // in the report. order keeps the sequence, which a QHash does not.
    QHash<QString, std::vector<QStringList>> byCategory;
    Rows out;
    // Both forms take the same category and filter; only the way the search text is matched
    // differs.
    const auto query = [&](const std::optional<QString>& categorieId) {
        if (r.barcode) return Produit::paginateByBarcode(db, clock, r.shop.id, r.search, *r.barcode, categorieId, filter);
        return Produit::paginate(db, clock, r.shop.id, r.search, categorieId, filter);
    };
    const auto take = [&](const std::vector<Produit>& page) {
        for (const Produit& p : page) {
            const QString id = p.categorie.value(QStringLiteral("id")).isString() ? p.categorie.value(QStringLiteral("id")).toString() : QString();
            auto at = byCategory.find(id);
            if (at == byCategory.end()) continue;
            // Counted after the category test, so the count and totals cover exactly the rows
            // printed.
            ++out.count;
            if (!isService(p, r)) {
                out.sale += p.prixVente * p.stock;
                out.purchase += p.prixAchat * p.stock;
            }
            at->push_back(cells(p, r));
        }
    };
    if (r.categorie) {
        order << r.categorie->id;
        byCategory.insert(r.categorie->id, {});
        auto walking = ProduitWalk::walk(guard, query(r.categorie->id), take);
        // Awaited within this scope because take refers to local variables that must outlive the
        // walk.
        co_await walking;
    } else {
        const docdb::QuerySnapshot cats = co_await getQueryOfflineSafe(guard, Categorie::get(db, r.shop.id));
        for (const auto& doc : cats.docs())
            if (!byCategory.contains(doc.id())) {
                order << doc.id();
                byCategory.insert(doc.id(), {});
            }
        // One walk over the whole shop, sorted into buckets by take, instead of one query per
        // category.
        auto walking = ProduitWalk::walk(guard, query(std::nullopt), take);
        co_await walking;
    }
    // Present even when no product was found. build relies on it, taking the column count from the
    // first row and subtracting one row for the header.
    out.rows.push_back(header(r.cashier));
    int n = 0;
    for (const QString& id : order)
        for (QStringList& row : byCategory[id]) {
            // The number runs on from one category to the next: after a category of 2 rows, the
            // following one starts at 3.
            row.prepend(QString::number(++n));
            out.rows.push_back(std::move(row));
        }
    co_return out;
}

QCoro::Task<Built> build(Request r, docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, const platform::Clock& clock) {
    Built b;
    const Rows rows = co_await collect(r, db, guard, clock);
    b.count = rows.count;
    // The outcome is still empty, its default, and neither titles nor logo are prepared.
    if (rows.count == 0) co_return b;
    const QString date = Dates::formatDateTime(clock.now().toString(Qt::ISODate));
    b.subtitle = date;
    const QString titleTemplate = r.pressing ? tr("pressing_catalog_report") : tr("stock_status");
    const QString title = QString(titleTemplate).replace(QStringLiteral("{date}"), date);
    // The preview heading is the same text without its date part: "Stock: {date}" would become
    // "Stock". The date goes in the subtitle instead.
    b.title = tr("stock_status").remove(QStringLiteral(": {date}")).trimmed();
    b.fileName = QStringLiteral("etat_stock_") + r.shop.nom + QStringLiteral(".pdf");

    // Stays null for a cashier, who sees no totals, and for a pressing shop whose two totals are
    // both 0, as when it lists services alone.
    pdf::BlockPtr footer;
    if (!r.cashier && !(r.pressing && rows.sale == 0 && rows.purchase == 0))
        footer = TableReport::buildStockReportSummaryFooter({{{tr("total_article"), QString::number(rows.count)},
                                                             {tr("total_sale_label"), money(rows.sale, r)},
                                                             {tr("total_purchase_label"), money(rows.purchase, r)}}});
    b.summary.append({tr("total_article"), QString::number(rows.count), QStringLiteral("inventory_2"), std::nullopt});
    if (!r.cashier) {
        b.summary.append({tr("total_sale_label"), money(rows.sale, r), QStringLiteral("payments"), std::nullopt});
        b.summary.append({tr("total_purchase_label"), money(rows.purchase, r), QStringLiteral("shopping_cart"), QColor(0x15, 0x65, 0xC0)});
    }

    // Loaded before the check below, since the row limit is worked out with the logo and the
    // title.
    const QByteArray logo = co_await TableReport::loadBoutiqueLogoBytes(db, guard, http, r.shop);
    // Counted before anything is laid out: a report past its pages is refused whole.
    const qsizetype fits = TableReport::maxRows(r.shop, logo, int(rows.rows.front().size()), title);
    // The header is not a product row: 41 rows are compared as 40. A refused report keeps its
    // titles, summary and count, but has no bytes.
    if (qsizetype(rows.rows.size()) - 1 > fits) {
        b.outcome = Built::Outcome::tooLarge;
        co_return b;
    }
    TableReport::Rows cells;
    cells.reserve(rows.rows.size());
    for (const QStringList& row : rows.rows) {
        QVariantList line;
        for (const QString& c : row) line << c;
        cells.push_back(std::move(line));
    }
    const pdf::Document doc = TableReport::document(r.shop, logo, cells, footer, title);
    b.bytes = doc.render();
    b.outcome = Built::Outcome::ready;
    co_return b;
}

}  // namespace ProduitStockReport
