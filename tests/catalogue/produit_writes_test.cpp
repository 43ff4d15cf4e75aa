/*
 * Runs the product's create, update, picture, query and delete operations against a test database
 * and checks what is stored afterwards. The tests seed documents with put, call the Produit
 * functions, let pending work run with spin where a write is not awaited, then read the documents
 * back. Queries are checked twice: against hand-picked products at the limits of each filter, and
 * against a plain evaluation of the same query over the whole collection. The deletion tests use a
 * world whose commits can be counted and refused, which shows how the deletes are split into
 * batches and where they stop.
 */
#include "catalogue/catalogue_rights.h"
#include "catalogue/produit.h"
#include "catalogue/produit_filters.h"
#include "catalogue/produit_removal.h"
#include "catalogue/storefront_produit_sync.h"
#include "catalogue_world.h"
#include "docdb/query_eval.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "support/faulty_client.h"

#include <QFile>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
const QString kShop = QStringLiteral("b1");

// A product has no shop field of its own here: it belongs to a shop through its category, as
// categorie.boutique.id. A test that needs a product outside the shop therefore changes the shop
// inside the category.
Map inShop(Map data, const QString& shop = kShop, const QString& categorie = QStringLiteral("c1")) {
    data.insert(K::categorie, Map{{"id", categorie}, {"nom", "Divers"}, {"boutique", Map{{"id", shop}}}});
    return data;
}

// Sorted, so that the expected lists do not depend on the order the query answers in. The order
// itself is checked in the test that compares with a plain sort.
QStringList ids(const docdb::QuerySnapshot& snap) {
    QStringList out;
    for (const auto& d : snap.docs()) out.append(d.id());
    out.sort();
    return out;
}

// Looks for the whole term among the list's entries; a longer entry that merely contains it does
// not count.
bool holds(const Value& list, const char* term) {
    const Array a = list.toArray();
    return std::find(a.begin(), a.end(), Value(term)) != a.end();
}

// True only for an error the rights check recognises as its own. A write that goes through and one
// that fails for another reason both give false, so a test cannot pass on an unrelated error.
bool refused(const std::function<void()>& write) {
    try {
        write();
    } catch (...) {
        return CatalogueRights::isRefusal(std::current_exception());
    }
    return false;
}
}  // namespace

// Creation fills in or corrects fields before the document is stored, so the checks read the
// stored map and not the data that was passed in.
TEST(ProduitCreate, StockUnitsPictureAndSearchTerms) {
    CatalogueWorld w;
    struct Case {
        const char* name;
        std::optional<Value> stock;
        qint64 stored;
    };
    // Stock may arrive as text, as a negative number or not at all. What is stored is a whole
    // number from 0 up: "12" becomes 12, while -5, the empty text and a missing field become 0.
    const Case cases[] = {{"empty text", Value(""), 0}, {"negative", Value(-5), 0}, {"text 12", Value("12"), 12},
                          {"absent", std::nullopt, 0}};
    for (const Case& c : cases) {
        Map data = inShop(Map{{K::nom, "Café moulu"}, {K::prixVente, 2500}, {K::image, "https://x/chosen.jpg"}});
        if (c.stock) data.insert(K::stock, *c.stock);
        const QString id = Produit::create(w.session, w.guard(), w.db(), data).id();
        w.spin();
        const Map stored = w.data(QStringLiteral("produits/") + id);
        EXPECT_EQ(stored.value(K::stock), Value(c.stored)) << c.name;
        // The picture given in the data is not kept: a new product starts with the placeholder.
        EXPECT_EQ(stored.value(K::image), Value(ProduitDefaults::placeholderImage)) << c.name;
        const Array units = stored.value(K::conditionnements).toArray();
        // Stops the test here when the count is wrong, since the next line reads the first
        // element.
        ASSERT_EQ(units.size(), 1u) << c.name;
        const Map unit = units[0].toMap();
        EXPECT_EQ(unit.value("nom"), Value(ProduitDefaults::uniteNom));
        // The default unit takes its price from the product's own prix_vente, 2500 here, and
        // counts as one base unit.
        EXPECT_EQ(unit.value("prix_vente"), Value(2500));
        EXPECT_TRUE(unit.value("prix_gros").isNull());
        EXPECT_EQ(unit.value("total_unite"), Value(1));
        // "Café moulu" is found by "cafe m": the terms are lower case, without accents, and run on
        // across the space between words.
        EXPECT_TRUE(holds(stored.value(K::searchTerme), "cafe m"));
    }
    // A list that is there, even empty, is kept.
    const QString id = Produit::create(w.session, w.guard(), w.db(), inShop(Map{{K::nom, "Sucre"}, {K::conditionnements, Array{}}})).id();
    w.spin();
    EXPECT_TRUE(w.data(QStringLiteral("produits/") + id).value(K::conditionnements).toArray().empty());
    // Without a name the call itself throws, so there is no result to wait for.
    EXPECT_THROW(Produit::create(w.session, w.guard(), w.db(), inShop(Map{{K::prixVente, 5}})), records::RecordError);
}

TEST(ProduitQueries, FilterTableAndFoldedSearch) {
    CatalogueWorld w;
    // put stores the map as it is, without what Produit::create adds, so the search terms are
    // built here with SearchTerms; otherwise the searches below would find nothing.
    const auto product = [&](const QString& id, const QString& nom, bool suivi, qint64 stock) {
        Array terms;
        for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(Value(t));
        w.put(QStringLiteral("produits/") + id,
              inShop(Map{{K::nom, nom}, {K::suivreStock, suivi}, {K::stock, stock}, {K::searchTerme, terms}}));
    };
    // Stocks of 0, 10 and 11 stand on both sides of the alert's limits, and "free" has stock but
    // is not tracked.
    product("p10", "Thé vert", true, 10);
    product("p11", "Eau", true, 11);
    product("p0", "Riz", true, 0);
    product("free", "Pain", false, 5);
    // This one would answer both the stock alert and the search for "Thé"; only its shop, b2,
    // keeps it out of the results.
    w.put("produits/other", inShop(Map{{K::nom, "Thé"}, {K::suivreStock, true}, {K::stock, 3}}, QStringLiteral("b2")));
    struct Case {
        QString filter;
        QStringList expected;
    };
    // The alert takes 10 but neither 11 nor 0, so an empty product is out of stock and not also on
    // alert. The untracked product is in none of the three stock filters, even with 5 in stock. A
    // filter name that is not known filters nothing and lists the whole shop.
    const Case cases[] = {{ProduitFilters::stockAlert, {"p10"}},
                          {ProduitFilters::outOfStock, {"p0"}},
                          {ProduitFilters::inStock, {"p10", "p11"}},
                          {QStringLiteral("unknown"), {"free", "p0", "p10", "p11"}}};
    for (const Case& c : cases)
        EXPECT_EQ(ids(await(Produit::paginate(w.db(), w.world.clock, kShop, {}, std::nullopt, c.filter).get())), c.expected) << c.filter.toStdString();
    // The world's day is 2026-01-15.
    w.put("produits/exp", inShop(Map{{K::nom, "Yaourt"}, {K::suivreStock, true}, {K::prochainePeremption, "2026-01-14"}}));
    // The expiring-soon window reaches 30 days ahead: from 15 January that is 14 February, which
    // is in, while 15 February is out. The product that expired the day before is not counted as
    // expiring soon.
    w.put("produits/soon", inShop(Map{{K::nom, "Lait"}, {K::suivreStock, true}, {K::prochainePeremption, "2026-02-14"}}));
    w.put("produits/late", inShop(Map{{K::nom, "Miel"}, {K::suivreStock, true}, {K::prochainePeremption, "2026-02-15"}}));
    w.put("produits/sav", inShop(Map{{K::nom, "Radio"}, {K::stockDefaut, 2}}));
    // A threshold of 5 with no stock field at all is still below the threshold.
    w.put("produits/crit", inShop(Map{{K::nom, "Huile"}, {K::suivreStock, true}, {K::seuilCritique, 5}}));
    const Case more[] = {{ProduitFilters::expired, {"exp"}},
                         {ProduitFilters::expiringSoon, {"soon"}},
                         {ProduitFilters::stockSav, {"sav"}},
                         {ProduitFilters::belowCriticalThreshold, {"crit"}}};
    for (const Case& c : more)
        EXPECT_EQ(ids(await(Produit::paginate(w.db(), w.world.clock, kShop, {}, std::nullopt, c.filter).get())), c.expected) << c.filter.toStdString();
    // The published query is given an enterprise as well as a shop, so this product's category
    // carries both ids.
    w.put("produits/pub", Map{{K::nom, "Pagne"}, {K::publieEnLigne, true},
                              {K::categorie, Map{{"id", "c1"}, {"boutique", Map{{"id", kShop}, {"entreprise", Map{{"id", "e1"}}}}}}}});
    EXPECT_EQ(ids(await(Produit::getPublishedByBoutique(w.db(), kShop, QStringLiteral("e1")).get())), QStringList{"pub"});
    EXPECT_EQ(ids(await(Produit::paginate(w.db(), w.world.clock, kShop, QStringLiteral("Thé")).get())), QStringList{"p10"});
    EXPECT_EQ(ids(await(Produit::paginate(w.db(), w.world.clock, kShop, QStringLiteral("thé"), QStringLiteral("c1"), ProduitFilters::stockAlert).get())),
              QStringList{"p10"});
    // A category that holds nothing gives an empty answer, not an error.
    EXPECT_TRUE(await(Produit::paginate(w.db(), w.world.clock, kShop, {}, QStringLiteral("c9")).get()).empty());
}

// Every stock filter with and without a term, in each category and in none, whole and as a
// first page: the declared indexes answer as a plain filter and sort over every product.
TEST(ProduitQueries, FiltersInACategoryAnswerAsAPlainFilterAndSort) {
    // The reference answer comes from running the same query description over every document in
    // memory. What is compared is the indexed path against the plain one; whether a filter picks
    // the right products is left to the table in the test above.
    CatalogueWorld w;
    // Three of the five names start with "riz", one of them inside a longer word, so a search
    // keeps some products and drops others.
    const char* names[] = {"Riz blanc", "Riz parfumé", "Thé vert", "Huile rouge", "Rizotto"};
    for (int i = 0; i < 60; ++i) {
        Array terms;
        for (const QString& t : SearchTerms::setSearchParam(QString::fromUtf8(names[i % 5]))) terms.push_back(Value(t));
        // Over the sixty products the stock takes every value from 0 to 14, which includes empty,
        // low and well-stocked ones.
        Map m{{K::nom, QString::fromUtf8(names[i % 5])}, {K::searchTerme, terms}, {K::stock, (i * 7) % 15}};
        // Untracked products and products without the field, expiry dates around the world's
        // day (2026-01-15), thresholds and after-sales stock on some.
        if (i % 4 != 3) m.insert(K::suivreStock, i % 4 != 2);
        // A third of the products have a threshold, either 4 or 0: i = 6 gets 4 and i = 3 gets 0.
        // These are the same products that fall in category c1 below.
        if (i % 3 == 0) m.insert(K::seuilCritique, i % 2 ? 0 : 4);
        // Months run from January to March and days from 10 to 18. For example i = 36 gives
        // 2026-01-10, already past, i = 6 gives 2026-01-16, and i = 1 gives 2026-02-11.
        if (i % 5 == 1) m.insert(K::prochainePeremption, QStringLiteral("2026-%1-%2").arg(1 + i % 3, 2, 10, QLatin1Char('0')).arg(10 + i % 9));
        // Zero is stored as well as one, so a field that is present but empty is among the cases.
        if (i % 7 == 0) m.insert(K::stockDefaut, i % 2);
        const QString category = QStringLiteral("c%1").arg(1 + i % 3);
        // One product in six goes to the other shop, and all of these fall in category c3. They
        // can only show up wrongly in the queries that name no category.
        w.put(QStringLiteral("produits/p%1").arg(i, 2, 10, QLatin1Char('0')), inShop(m, i % 6 == 5 ? QStringLiteral("b2") : kShop, category));
    }
    // Read once without a filter: the loops below only read, so this copy stays valid for all of
    // them.
    const std::vector<docdb::DocumentSnapshot> all = await(w.db().collection(K::collection).get()).docs();
    // Keeps the order of the documents, unlike the sorted ids helper, so a wrong sort fails the
    // comparison as well.
    const auto ordered = [](const std::vector<docdb::DocumentSnapshot>& docs) {
        QStringList out;
        for (const auto& d : docs) out.append(d.id());
        return out;
    };
    namespace F = ProduitFilters;
    int answered = 0;
    // Eight filters, two terms, three category choices and two limits make 96 queries.
    for (const QString& filter : {QString(), F::outOfStock, F::stockAlert, F::belowCriticalThreshold, F::inStock,
                                  F::expiringSoon, F::expired, F::stockSav})
        for (const QString& term : {QString(), QStringLiteral("riz")})
            for (const std::optional<QString>& category : {std::optional<QString>(), std::optional<QString>("c1"), std::optional<QString>("c2")})
                for (const std::optional<int> limit : {std::optional<int>(), std::optional<int>(2)}) {
                    docdb::Query q = Produit::paginate(w.db(), w.world.clock, kShop, term, category, filter);
                    // The limit is set before the spec is read, so the reference is cut to the
                    // same first page as the real answer.
                    if (limit) q = q.limit(*limit);
                    const QStringList want = ordered(docdb::eval::run(q.spec(), all));
                    EXPECT_EQ(ordered(await(q.get()).docs()), want)
                        << filter.toStdString() << " '" << term.toStdString() << "' " << category.value_or("-").toStdString()
                        << (limit ? " first page" : "");
                    // Two empty lists are equal, so the matches alone would also pass on a world
                    // where nothing is found. This counts the queries that do find products.
                    answered += want.isEmpty() ? 0 : 1;
                }
    EXPECT_GT(answered, 70);  // the cases find products, not only empty answers
}

// Each refused call is followed by a look at what is stored, because a refusal that came after a
// partial write would still throw. The last part shows that the same update goes through for a
// role that holds the right.
TEST(ProduitRights, WritesWithoutTheRightAreRefusedBeforeAnything) {
    CatalogueWorld w;
    w.put("produits/p1", inShop(Map{{K::nom, "Lait"}}));
    const Produit p = Produit::fromJson("p1", w.data("produits/p1"));
    // A real file, so that the refused picture cannot fail for want of something to read.
    QFile picture(w.world.folder() + "/pic.jpg");
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("jpeg");
    picture.close();

    w.signInAs(QStringLiteral("Collaborateur"));
    EXPECT_TRUE(refused([&] { Produit::create(w.session, w.guard(), w.db(), inShop(Map{{K::nom, "Beurre"}})); }));
    EXPECT_TRUE(refused([&] { p.update(w.session, w.guard(), w.db(), Map{{K::nom, "Lait entier"}}); }));
    // The wait is inside the lambda so that an error carried by the pending result is thrown where
    // refused can catch it.
    EXPECT_TRUE(refused([&] { await(Produit::updateImage(w.session, w.guard(), w.db(), w.storage.get(), "p1", picture.fileName())); }));
    w.signInAs(QStringLiteral("Manager"));  // may change products, not delete them
    EXPECT_TRUE(refused([&] { await(p.remove(w.session, w.guard(), w.db())); }));
    // Lets a write that had been queued in spite of the refusal reach the store before the checks
    // look for it.
    w.spin();
    EXPECT_EQ(await(w.db().collection(K::collection).get()).size(), 1);
    EXPECT_EQ(w.data("produits/p1").value(K::nom), Value("Lait"));
    EXPECT_FALSE(w.storage->localPath("images/produits/p1.jpg").isEmpty() &&
                 QFile::exists(w.storage->localPath("images/produits/p1.jpg")));

    // The Manager is still signed in, and an update is within that role. The new name also
    // rebuilds the search terms: "lait e" could not come from the old name, "Lait".
    p.update(w.session, w.guard(), w.db(), Map{{K::nom, "Lait entier"}});
    w.spin();
    const Map stored = w.data("produits/p1");
    EXPECT_EQ(stored.value(K::nom), Value("Lait entier"));
    EXPECT_TRUE(holds(stored.value(K::searchTerme), "lait e"));
}

// Covers three outcomes: no picture chosen, a stored picture, and a file that cannot be read.
TEST(ProduitImage, ReturnsTheUrlOrTheStorageError) {
    CatalogueWorld w;
    w.put("produits/p1", inShop(Map{{K::nom, "Lait"}}));
    QFile picture(w.world.folder() + "/pic.jpg");
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("jpeg");
    picture.close();
    // With no file chosen there is nothing to upload, and the answer is an empty optional, not an
    // error.
    EXPECT_FALSE(await(Produit::updateImage(w.session, w.guard(), w.db(), w.storage.get(), "p1", std::nullopt)));
    const auto url = await(Produit::updateImage(w.session, w.guard(), w.db(), w.storage.get(), "p1", picture.fileName()));
    ASSERT_TRUE(url);
    // Only the start of the address is compared, since a token follows it.
    EXPECT_TRUE(url->startsWith("dorvik-storage://local/images/produits/p1.jpg?token="));
    w.spin();
    EXPECT_EQ(w.data("produits/p1").value(K::image), Value(*url));

    // The error is kept as an exception_ptr because isStorageError takes it in that form.
    std::exception_ptr error;
    try {
        await(Produit::updateImage(w.session, w.guard(), w.db(), w.storage.get(), "p1", w.world.folder() + "/missing.jpg"));
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_TRUE(platform::isStorageError(error));
    w.spin();
    // The failed upload leaves the product with the address of the picture stored before.
    EXPECT_EQ(w.data("produits/p1").value(K::image), Value(*url));
}

namespace {
// A faulty device: its commits can be refused.
struct DeleteWorld : CatalogueWorld {
    // The faulty client has to be asked for when the world is built; the commit count and the
    // refusals below go through it.
    DeleteWorld() : CatalogueWorld(TestWorld::Options{.faulty = true}) {}
    // Sets up one product with its storefront copy and the given number of carts, beside a second
    // product with a cart of its own that a deletion must not touch. The call counts are reset
    // last, so that commits() tells only what the deletion did.
    Produit seed(int carts) {
        put("produits/p1", inShop(Map{{K::nom, "Lait"}, {K::publieEnLigne, true}}));
        put("produits/p2", inShop(Map{{K::nom, "Riz"}}));
        put("produits_vitrine/p1", Map{{K::nom, "Lait"}});
        for (int i = 0; i < carts; ++i)
            put(QStringLiteral("paniers/k%1").arg(i, 4, 10, QLatin1Char('0')), Map{{"produit", Map{{"id", "p1"}}}, {"quantite", 1}});
        put("paniers/other", Map{{"produit", Map{{"id", "p2"}}}, {"quantite", 1}});
        world.faulty->resetCalls();
        return Produit::fromJson("p1", data("produits/p1"));
    }
    // Counts the carts of p1 alone; the cart of p2 is checked by name.
    int carts() { return int(await(db().collection("paniers").whereEqualTo("produit.id", "p1").get()).size()); }
    int commits() const { return world.faulty->calls(docdb::FaultyClient::Kind::Commit); }
    void refuseCommits(int times) {
        world.faulty->failWith(docdb::FaultyClient::Kind::Commit,
                               docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("refused")), false, times);
    }
};
}  // namespace

// Two carts, the storefront copy and the product are four deletes, and a single commit carries
// them, so they disappear together or not at all.
TEST(ProduitDelete, CartsCopyAndProductInOneBatch) {
    DeleteWorld w;
    const Produit p = w.seed(2);
    EXPECT_TRUE(await(p.remove(w.session, w.guard(), w.db())));
    EXPECT_EQ(w.commits(), 1);
    EXPECT_EQ(w.carts(), 0);
    EXPECT_FALSE(w.exists("produits/p1"));
    EXPECT_FALSE(w.exists("produits_vitrine/p1"));
    EXPECT_TRUE(w.exists("paniers/other"));
    EXPECT_TRUE(w.exists("produits/p2"));
}

// A refused commit makes remove answer false instead of throwing, and no later batch is sent.
TEST(ProduitDelete, ARefusedBatchDeletesNothingAfterIt) {
    struct Case {
        const char* name;
        int carts;
        int commitsTried;
    };
    // 449 carts + the copy + the product: two batches; the first refused, the second not tried.
    const Case cases[] = {{"one batch", 2, 1}, {"first of two", 449, 1}};
    for (const Case& c : cases) {
        // A new world for each case, so that neither the documents nor the commit count carry
        // over.
        DeleteWorld w;
        const Produit p = w.seed(c.carts);
        w.refuseCommits(1);
        EXPECT_FALSE(await(p.remove(w.session, w.guard(), w.db()))) << c.name;
        // Only one refusal is armed, so a second commit would have gone through. A count of 1
        // therefore shows that the deletion stopped by itself.
        EXPECT_EQ(w.commits(), c.commitsTried) << c.name;
        EXPECT_EQ(w.carts(), c.carts) << c.name;
        EXPECT_TRUE(w.exists("produits/p1")) << c.name;
        EXPECT_TRUE(w.exists("produits_vitrine/p1")) << c.name;
    }
}

// 449 carts, the copy and the product make 451 deletes, one more than a batch of 450 holds, hence
// two commits.
TEST(ProduitDelete, ChunksOf450WithTheProductInTheLast) {
    DeleteWorld w;
    const Produit p = w.seed(449);
    EXPECT_TRUE(await(p.remove(w.session, w.guard(), w.db())));
    EXPECT_EQ(w.commits(), 2);
    EXPECT_EQ(w.carts(), 0);
    EXPECT_FALSE(w.exists("produits/p1"));
}
