// The list's query for every combination of search, category and stock filter, on the
// application's index declarations (a combination without the indexes it needs is refused).
#include "catalogue/catalogue_world.h"
#include "catalogue/produit.h"
#include "catalogue/produit_filters.h"
#include "foundation/search_terms.h"
#include "product_list/produit_list_rules.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
namespace F = ProduitFilters;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

const QString kShop = QStringLiteral("b1");

// A copy of what was written, kept beside the store so that expected results are worked out
// without running a query.
struct Stored {
    QString id;
    Map data;
};

// The shop is held inside the category's "boutique" map and nowhere else in the document, so
// changing that id is what moves a product to another shop.
Map product(const QString& nom, const QString& categorie, const QString& shop = kShop) {
    Array terms;
    for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(Value(t));
    return Map{{K::nom, nom},
               {K::searchTerme, terms},
               {K::categorie, Map{{"id", categorie}, {"nom", categorie.toUpper()}, {"boutique", Map{{"id", shop}}}}}};
}

// What the stock filter's table keeps (the world's day is 2026-01-15, today + 30 is 2026-02-14).
bool keeps(const QString& filter, const Map& m) {
    const bool tracked = m.value(K::suivreStock).isBool() && m.value(K::suivreStock).toBool();
    // A missing stock becomes -1, which is neither above zero nor equal to it. Such a product is
    // thus in none of the in stock, out of stock and alert results, even when tracked.
    const qint64 stock = m.value(K::stock).isInt() ? m.value(K::stock).toInt() : -1;
    const Value expiry = m.value(K::prochainePeremption);
    const QString day = expiry.isString() ? expiry.toString() : QString();
    if (filter == F::inStock) return tracked && stock > 0;
    if (filter == F::outOfStock) return tracked && stock == 0;
    if (filter == F::stockAlert) return tracked && stock > 0 && stock <= 10;
    if (filter == F::belowCriticalThreshold) return tracked && m.value(K::seuilCritique).isInt() && m.value(K::seuilCritique).toInt() > 0;
    // The one named filter here that does not ask for the product to be tracked.
    if (filter == F::stockSav) return m.value(K::stockDefaut).isInt() && m.value(K::stockDefaut).toInt() > 0;
    // Dates written year-month-day with leading zeros sort as text in date order, so plain string
    // comparison is enough. Both ends of the range are included.
    if (filter == F::expiringSoon) return tracked && !day.isEmpty() && day >= "2026-01-15" && day <= "2026-02-14";
    if (filter == F::expired) return tracked && !day.isEmpty() && day < "2026-01-15";
    return true;
}

// Compares whole terms, with no prefix matching: a partial word is found because its prefix was
// stored as a term of its own.
bool holdsTerm(const Map& m, const QString& term) {
    const Array a = m.value(K::searchTerme).toArray();
    return std::find(a.begin(), a.end(), Value(term)) != a.end();
}

// Sorting makes the comparison one of contents; the order in which the query returns its documents
// is not checked.
QStringList sortedIds(const docdb::QuerySnapshot& snap) {
    QStringList out;
    for (const auto& d : snap.docs()) out << d.id();
    out.sort();
    return out;
}

struct Catalogue {
    CatalogueWorld w;
    std::vector<Stored> stored;

    void add(const QString& id, Map data) {
        // The store gets the data before it is moved into the list; the other way round it would
        // be given a moved-from map.
        w.put(QStringLiteral("produits/") + id, data);
        stored.push_back({id, std::move(data)});
    }

    Catalogue() {
        const char* names[] = {"Riz blanc", "Riz parfumé", "Huile", "Café Touba", "Sucre", "Riz brisé", "Lait", "Thé vert"};
        // Each field depends on a different remainder of i, so that fields are present and absent
        // in many mixtures. Names repeat every eight, with the number added from 8 on: product 8
        // is "Riz blanc 8".
        for (int i = 0; i < 32; ++i) {
            Map m = product(QString::fromUtf8(names[i % 8]) + (i >= 8 ? QStringLiteral(" %1").arg(i) : QString()),
                            i % 3 ? QStringLiteral("c1") : QStringLiteral("c2"));
            if (i % 4 != 3) m.insert(K::suivreStock, true);
            // Gives 0 for an even i and 7 for an odd one; products 4, 9, 14 and so on have no
            // stock field at all.
            if (i % 5 != 4) m.insert(K::stock, qint64((i * 7) % 14));
            // For multiples of 3 the remainder is 0 or 3, so some thresholds are present but zero
            // and must not pass the threshold filter.
            if (i % 3 == 0) m.insert(K::seuilCritique, qint64(i % 6));
            if (i % 6 == 1) m.insert(K::stockDefaut, qint64(i % 4));
            // Product 6 gets 2026-01-16 and product 22 gets 2026-02-14, the last day that still
            // counts as expiring soon. Product 18 gets 2026-01-10, already expired, and product 2
            // gets 2026-03-12, which neither expiry filter keeps.
            if (i % 4 == 2) m.insert(K::prochainePeremption, QStringLiteral("2026-0%1-%2").arg(1 + i % 3).arg(10 + i % 9));
            add(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), m);
        }
        // Another shop's products never show.
        Map other = product("Riz blanc", "c1", "b2");
        other.insert(K::suivreStock, true);
        other.insert(K::stock, 3);
        // Written to the store but not through add, so no expected list contains it and a query
        // that returned it would fail the comparison.
        w.put("produits/other", other);
    }
};

}  // namespace

TEST(ProduitListQueries, EveryCombinationRunsOnTheDeclarationsAndKeepsWhatTheTableSays) {
    Catalogue c;
    QStringList filters{QString()};
    filters << ProduitListRules::stockFilterOptions(Boutique::fromJson(kShop, Map{{"nom", "K"}, {"entreprise", Map{{"id", "e1"}}}, {"suivre_peremption", true}}));
    // The empty filter and the seven that keeps knows. An added option stops the test here instead
    // of falling through to the last return of keeps, which accepts everything.
    ASSERT_EQ(filters.size(), 8);
    int nonEmpty = 0;
    for (const QString& search : {QString(), QStringLiteral("riz"), QStringLiteral("Riz b")})
        for (const std::optional<QString>& cat : {std::optional<QString>(), std::optional<QString>("c1")})
            for (const QString& filter : filters) {
                const std::string what = QStringLiteral("search '%1', category %2, filter '%3'")
                                             .arg(search, cat.value_or("none"), filter)
                                             .toStdString();
                QStringList expected;
                // Folding is applied to the expected side alone; the query below receives the
                // search as typed, so "Riz b" also checks that paginate folds it to "riz b".
                const QString term = SearchTerms::replaceAccentedCharacters(search).toLower();
                for (const Stored& s : c.stored)
                    if ((search.isEmpty() || holdsTerm(s.data, term)) && keeps(filter, s.data) &&
                        (!cat || s.data.value(K::categorie).toMap().value("id").toString() == *cat))
                        expected << s.id;
                expected.sort();
                nonEmpty += expected.isEmpty() ? 0 : 1;
                const docdb::Query q = Produit::paginate(c.w.db(), c.w.world.clock, kShop, search, cat, filter);
                try {
                    EXPECT_EQ(sortedIds(await(q.get())), expected) << what;
                    // The list reads it a page at a time.
                    const QStringList page = sortedIds(await(q.limit(ProduitListRules::kRowsPage).get()));
                    // A limited read may return any of the matches as far as this test goes, so it
                    // checks their number and that each is expected, not which ones come first.
                    EXPECT_EQ(page.size(), qMin<qsizetype>(expected.size(), ProduitListRules::kRowsPage)) << what;
                    for (const QString& id : page) EXPECT_TRUE(expected.contains(id)) << what << " " << id.toStdString();
                } catch (const std::exception& e) {
                    // A query that throws is recorded as a failure and the loops go on, so one run
                    // reports all the combinations that are refused.
                    ADD_FAILURE() << what << ": " << e.what();
                }
            }
    // Three searches, two category choices and eight filters make 48 combinations. Without this
    // bound, empty results matching empty expectations could pass unnoticed.
    EXPECT_GT(nonEmpty, 30) << "the fixture leaves most combinations something to find";
}

TEST(ProduitListQueries, TheSearchIsFoldedLikeTheStoredPrefixes) {
    CatalogueWorld w;
    w.put("produits/riz", product("Riz blanc", "c1"));
    w.put("produits/cafe", product("Café Touba", "c1"));
    w.put("produits/the", product("Thé", "c1"));
    const auto found = [&](const QString& search) { return sortedIds(await(Produit::paginate(w.db(), w.world.clock, kShop, search).get())); };
    EXPECT_EQ(found("Blanc"), QStringList{"riz"});
    EXPECT_EQ(found("riz b"), QStringList{"riz"});
    EXPECT_EQ(found("café"), QStringList{"cafe"});
    EXPECT_EQ(found("CAFE T"), QStringList{"cafe"});
    // "Blanc" and "riz b" both match above, so terms can begin at a later word or run over two
    // words, but the words must stay in the order of the name.
    EXPECT_TRUE(found("blanc riz").isEmpty());
}

// The search by code: each written form of a code finds the products holding any of them, in the
// shop only, with every category and stock filter, on the application's declarations.
TEST(ProduitListQueries, ABarcodeSearchFindsEveryFormOfTheCodeWithEveryFilter) {
    CatalogueWorld w;
    const auto coded = [](const QString& categorie, const Value& codes) {
        Map m = product("Lait", categorie);
        m.insert(K::codeBarres, codes);
        m.insert(K::suivreStock, true);
        m.insert(K::stock, 4);
        return m;
    };
    // The searched code is second in the array, so a match on the first element alone would miss
    // this product.
    w.put("produits/ean", coded("c1", Array{Value("5000000000001"), Value("0036000291452")}));
    w.put("produits/upc", coded("c2", Array{Value("036000291452")}));
    // Held as an integer, which has no leading zeros; neither kind of search below is expected to
    // return it.
    w.put("produits/number", coded("c1", Array{Value(qint64(36000291452))}));
    // A plain string instead of an array. It is found with Held::whole, and the array products
    // with Held::element, so a full search takes both queries.
    w.put("produits/text", coded("c1", Value("036000291452")));
    w.put("produits/other", [&] {
        Map m = coded("c1", Array{Value("0036000291452")});
        // Replaces the category with one of shop "b2"; the code is the same, so the shop alone
        // keeps this product out.
        m.insert(K::categorie, Map{{"id", "c1"}, {"nom", "C1"}, {"boutique", Map{{"id", "b2"}}}});
        return m;
    }());
    using Held = Produit::BarcodeHeld;
    for (const QString& code : {QStringLiteral("0036000291452"), QStringLiteral("036000291452"), QStringLiteral(" 0 036000 291452 ")}) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(sortedIds(await(Produit::paginateByBarcode(w.db(), w.world.clock, kShop, code, Held::element).get())), (QStringList{"ean", "upc"}));
        EXPECT_EQ(sortedIds(await(Produit::paginateByBarcode(w.db(), w.world.clock, kShop, code, Held::whole).get())), (QStringList{"text"}));
        EXPECT_EQ(sortedIds(await(Produit::paginateByBarcode(w.db(), w.world.clock, kShop, code, Held::element, QStringLiteral("c2")).get())), QStringList{"upc"});
    }
    QStringList filters{QString()};
    filters << ProduitListRules::stockFilterOptions(Boutique::fromJson(kShop, Map{{"nom", "K"}, {"entreprise", Map{{"id", "e1"}}}, {"suivre_peremption", true}}));
    for (const Held held : {Held::element, Held::whole})
        for (const std::optional<QString>& cat : {std::optional<QString>(), std::optional<QString>("c1")})
            for (const QString& filter : filters) {
                const std::string what = QStringLiteral("category %1, filter '%2'").arg(cat.value_or("none"), filter).toStdString();
                try {
                    const QStringList found = sortedIds(await(Produit::paginateByBarcode(w.db(), w.world.clock, kShop, "036000291452", held, cat, filter).limit(ProduitListRules::kRowsPage).get()));
                    // The coded products are tracked with a stock of 4, which fits these filters.
                    // None has a zero stock, a threshold, a defective stock or an expiry date, so
                    // for the other filters the test asks just that the query runs.
                    if (filter.isEmpty() || filter == F::inStock || filter == F::stockAlert)
                        EXPECT_FALSE(found.isEmpty()) << what;
                } catch (const std::exception& e) {
                    ADD_FAILURE() << what << ": " << e.what();
                }
            }
}
