/*
 * Covers what a shop reads besides its products: exchange rates, the categories worth showing, and
 * its orders, staff, clients and sections. Rates come from the shop's record and from a local
 * key-value store that remembers the last one used, and the tests set both sides to see which
 * wins. The category tests keep a live stream open, change products under it and compare the lists
 * it sends, the messages it holds back and the listeners it keeps on the database. Changes are
 * followed by spin or a wait, since the stream tells its news through callbacks.
 */
#include "catalogue/boutique_devise.h"
#include "catalogue/boutique_queries.h"
#include "catalogue/fournisseur_taux_store.h"
#include "catalogue/visible_categories.h"
#include "catalogue_world.h"
#include "catalogue/produit_keys.h"
#include "foundation/local_keys.h"
#include "foundation/money.h"

#include <gtest/gtest.h>

namespace P = ProduitKeys;
using docdb::Map;
using docdb::Value;

namespace {
// The extra fields go in last, so a case can replace a default, as the XOF shop does with its
// currency.
Boutique shopWith(Map extra) {
    Map m{{"nom", "Boutique"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "e1"}}}};
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Boutique::fromJson("b1", m);
}
}  // namespace

// The order in which a rate is looked for: the shop's own currency is worth 1, then comes the
// remembered rate, then taux_devises, then the older-style single fields such as taux_us. A zero
// or unreadable rate counts as none.
TEST(BoutiqueDevise, RatePrecedence) {
    CatalogueWorld w;
    struct Case {
        const char* name;
        Map shop;
        QString devise;
        std::optional<double> remembered;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"own currency", {}, "GNF", std::nullopt, 1.0},
        {"taux_us", {{"taux_us", 11000}}, "USD", std::nullopt, 11000.0},
        {"taux_euro 0", {{"taux_euro", 0}}, "EUR", std::nullopt, std::nullopt},
        {"remembered wins", {{"taux_us", 11000}, {"taux_devises", Map{{"USD", 10000}}}}, "USD", 9000.0, 9000.0},
        {"text rate", {{"taux_us", 11000}, {"taux_devises", Map{{"USD", "10500"}}}}, "USD", std::nullopt, 10500.0},
        {"letters", {{"taux_devises", Map{{"USD", "abc"}}}}, "USD", std::nullopt, std::nullopt},
        {"zero", {{"taux_devises", Map{{"USD", 0}}}}, "USD", std::nullopt, std::nullopt},
        {"US rate only for GNF shops", {{"devise", "XOF"}, {"taux_us", 600}}, "USD", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The store is shared by all the cases. Without this the 9000 remembered for USD in one
        // case would win in the USD cases after it.
        TestWorld::kv().remove(LocalKeys::fournisseurTaux("b1", c.devise));
        if (c.remembered) FournisseurTauxStore::rememberTaux(TestWorld::kv(), "b1", c.devise, *c.remembered);
        const Boutique shop = shopWith(c.shop);
        EXPECT_EQ(BoutiqueDevise::tauxPourDevise(TestWorld::kv(), shop, c.devise), c.rate) << c.name;
        // An amount can be shown in a currency exactly when a rate is found for it.
        EXPECT_EQ(BoutiqueDevise::peutAfficherEnDevise(TestWorld::kv(), shop, c.devise), c.rate.has_value()) << c.name;
    }
    const Boutique gnf = shopWith({{"taux_us", 11000}, {"taux_euro", 0}});
    // With no usable euro rate the amount stays in the shop's currency, unconverted.
    EXPECT_EQ(BoutiqueDevise::formatMontantAffichage(TestWorld::kv(), gnf, 110000, "EUR"), Money::moneyFormat(110000, "GNF"));
    // 110000 at 11000 francs to the dollar is 10 dollars, and the result is counted in cents.
    EXPECT_EQ(BoutiqueDevise::convertVersAffichage(TestWorld::kv(), gnf, 110000, "USD"), 1000);  // 10.00 $ in cents
    EXPECT_EQ(BoutiqueDevise::formatMontantAffichage(TestWorld::kv(), gnf, 110000, "USD"), Money::moneyFormat(1000, "USD"));
}

// The store keeps two things for a shop: a rate for each currency and the last currency used. A
// rate of zero must change neither.
TEST(FournisseurTauxStore, RemembersRateAndCurrency) {
    CatalogueWorld w;
    EXPECT_FALSE(FournisseurTauxStore::lastTaux(TestWorld::kv(), "b1", "USD"));
    FournisseurTauxStore::rememberTaux(TestWorld::kv(), "b1", "USD", 0);
    EXPECT_FALSE(FournisseurTauxStore::lastDevise(TestWorld::kv(), "b1"));
    FournisseurTauxStore::rememberTaux(TestWorld::kv(), "b1", "USD", 8600.5);
    EXPECT_EQ(FournisseurTauxStore::lastTaux(TestWorld::kv(), "b1", "USD"), 8600.5);
    EXPECT_EQ(FournisseurTauxStore::lastDevise(TestWorld::kv(), "b1"), QStringLiteral("USD"));
    FournisseurTauxStore::rememberTaux(TestWorld::kv(), "b1", "EUR", 0);  // changes neither key
    EXPECT_EQ(FournisseurTauxStore::lastDevise(TestWorld::kv(), "b1"), QStringLiteral("USD"));
    EXPECT_FALSE(FournisseurTauxStore::lastTaux(TestWorld::kv(), "b1", "EUR"));
    // Written straight to the store, past rememberTaux, to show that reading also turns down a
    // zero.
    TestWorld::kv().write(LocalKeys::fournisseurTaux("b1", "XOF"), Value(0));
    EXPECT_FALSE(FournisseurTauxStore::lastTaux(TestWorld::kv(), "b1", "XOF"));
    // A rate kept as text is read with its space between thousands and its decimal comma.
    TestWorld::kv().write(LocalKeys::fournisseurTaux("b1", "EUR"), Value("9 400,5"));
    EXPECT_EQ(FournisseurTauxStore::lastTaux(TestWorld::kv(), "b1", "EUR"), 9400.5);
    // A negative rate is no rate, even though the text reads as a number.
    TestWorld::kv().write(LocalKeys::fournisseurTaux("b1", "EUR"), Value("-3"));
    EXPECT_FALSE(FournisseurTauxStore::lastTaux(TestWorld::kv(), "b1", "EUR"));
}

// Setting a rate remembers it locally and adds it to the shop's taux_devises, beside the rates
// already there. The shop's own currency and a zero rate are ignored on both sides.
TEST(BoutiqueDevise, SetTauxDeviseWritesOnlyANewRate) {
    CatalogueWorld w;
    w.put("boutiques/b1", Map{{"nom", "Boutique"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "e1"}}},
                              {"taux_devises", Map{{"USD", 10500.0}}}});
    const Boutique shop = Boutique::fromJson("b1", w.data("boutiques/b1"));
    await(BoutiqueDevise::setTauxDevise(w.world.sessionServices(), shop, "USD", 10500));
    w.spin();
    // The rate equals the one in the shop's record, so the record stays as it was, but it is still
    // remembered locally.
    EXPECT_EQ(FournisseurTauxStore::lastTaux(TestWorld::kv(), "b1", "USD"), 10500.0);
    EXPECT_EQ(w.data("boutiques/b1").value("taux_devises"), Value(Map{{"USD", 10500.0}}));
    await(BoutiqueDevise::setTauxDevise(w.world.sessionServices(), shop, "EUR", 12000));
    await(BoutiqueDevise::setTauxDevise(w.world.sessionServices(), shop, "GNF", 2));
    await(BoutiqueDevise::setTauxDevise(w.world.sessionServices(), shop, "XOF", 0));
    w.spin();
    EXPECT_EQ(w.data("boutiques/b1").value("taux_devises"), Value(Map{{"USD", 10500.0}, {"EUR", 12000.0}}));
    EXPECT_FALSE(FournisseurTauxStore::lastTaux(TestWorld::kv(), "b1", "GNF"));
}

namespace {
// The stock is a Value so that a test can store it as text. Calling this again with the same id
// stands for a later change to that product: a sale, a delivery or a move to another category.
void product(CatalogueWorld& w, const QString& id, const QString& categorie, Value stock, bool tracked = true) {
    w.put(QStringLiteral("produits/") + id, Map{{P::nom, id}, {P::suivreStock, tracked}, {P::stock, stock},
                                               {P::categorie, Map{{"id", categorie}, {"boutique", Map{{"id", "b1"}}}}}});
}
QStringList names(const std::vector<Map>& categories) {
    QStringList out;
    for (const Map& c : categories) out.append(c.value("nom").toString());
    return out;
}
}  // namespace

// A category is listed when at least one of its products is in stock or is not tracked. "vide" has
// only an empty product and "abc" only a stock that cannot be read, so both stay out.
TEST(VisibleCategories, OrderStockTextsAndListenersHeldUntilCancelled) {
    CatalogueWorld w;
    // Names in both cases show that the list is sorted without regard to case: "A" comes before
    // "b".
    for (const char* nom : {"b", "A", "c", "vide", "libre", "texte", "abc"})
        w.put(QStringLiteral("categories/") + nom, Map{{"nom", nom}, {"boutique", Map{{"id", "b1"}}}});
    product(w, "p1", "b", 2);
    product(w, "p2", "A", 1);
    product(w, "p3", "c", 7);
    product(w, "p4", "vide", 0);
    product(w, "p5", "libre", 0, false);
    product(w, "p6", "texte", "3 ");
    product(w, "p7", "abc", "abc");
    // Counted first because the world may hold listeners of its own; the checks below look at the
    // difference.
    const int before = w.world.local->listenerCount();
    std::vector<std::vector<Map>> emitted;
    int errors = 0;
    auto stream = std::make_unique<VisibleCategories>(w.db(), w.guard(), "b1", [&](const std::vector<Map>& list) { emitted.push_back(list); }, [&](const docdb::Error&) { ++errors; });
    // One listener follows the categories and the other the products.
    EXPECT_EQ(w.world.local->listenerCount(), before + 2);
    // Waits for the full list instead of taking the first one, since earlier lists may be sent
    // while the data comes in.
    ASSERT_TRUE(waitUntil([&] { return !emitted.empty() && names(emitted.back()) == QStringList{"A", "b", "c", "libre", "texte"}; },
                          "the shop's categories"));
    EXPECT_EQ(names(emitted.back()), (QStringList{"A", "b", "c", "libre", "texte"}));
    EXPECT_EQ(emitted.back().front().value("id"), Value("A"));
    EXPECT_EQ(w.data("produits/p6").value(P::stock), Value(3));  // repaired without a right check
    EXPECT_EQ(w.data("produits/p7").value(P::stock), Value("abc"));  // left as it is
    EXPECT_EQ(errors, 0);

    stream->cancel();
    EXPECT_EQ(w.world.local->listenerCount(), before);
    const size_t seen = emitted.size();
    // This would bring "vide" into the list, so silence here means that the stream has really
    // stopped.
    product(w, "p8", "vide", 4);
    w.spin();
    EXPECT_EQ(emitted.size(), seen);
}

// Each step changes one product and checks the resulting list, which shows that the count of
// available products in a category follows sales, moves and removals.
TEST(VisibleCategories, LaterChangesMoveOnlyTheCategoriesTheyTouch) {
    CatalogueWorld w;
    for (const char* nom : {"a", "b", "c"}) w.put(QStringLiteral("categories/") + nom, Map{{"nom", nom}, {"boutique", Map{{"id", "b1"}}}});
    product(w, "p1", "a", 2);
    product(w, "p2", "a", 1);
    product(w, "p3", "b", 1);
    std::vector<Map> last;
    int told = 0;
    VisibleCategories stream(w.db(), w.guard(), "b1", [&](const std::vector<Map>& list) {
        last = list;
        ++told;
    });
    w.spin();
    EXPECT_EQ(names(last), (QStringList{"a", "b"}));
    product(w, "p3", "b", 0);  // the last unit of b sold
    w.spin();
    EXPECT_EQ(names(last), (QStringList{"a"}));
    // The list alone could be sent again unchanged, so the number of messages is compared as well.
    const int toldBefore = told;
    product(w, "p1", "a", 0);  // a still has p2
    w.spin();
    EXPECT_EQ(names(last), (QStringList{"a"}));
    EXPECT_EQ(told, toldBefore) << "a sale that hides no category tells nothing";
    // The same document changes category: a loses its last available product and c gains its
    // first, both from a single change.
    product(w, "p2", "c", 1);  // moved to c: a is empty now
    w.spin();
    EXPECT_EQ(names(last), (QStringList{"c"}));
    await(w.world.db().collection("produits").doc("p2").remove());
    w.spin();
    // When the last category goes, an empty list is sent; the listener is not left with the old
    // one.
    EXPECT_TRUE(last.empty());
    product(w, "p4", "b", "5");  // a text stock counts once read as a number
    w.spin();
    EXPECT_EQ(names(last), (QStringList{"b"}));
}

// In this mode the products are first read without being listened to, and goLive starts following
// them. Until then the stream holds one listener, the one on the categories.
TEST(VisibleCategories, AQuickFirstLookListsCategoriesBeforeTheCatalogueIsFollowed) {
    CatalogueWorld w;
    for (const char* nom : {"a", "b", "vide"}) w.put(QStringLiteral("categories/") + nom, Map{{"nom", nom}, {"boutique", Map{{"id", "b1"}}}});
    product(w, "p1", "a", 2);
    product(w, "p2", "b", 0, false);
    // Out of stock at the first look, so its category appears only after the change made once the
    // stream is live.
    product(w, "p3", "vide", 0);
    const int before = w.world.local->listenerCount();
    std::vector<Map> last;
    VisibleCategories stream(w.db(), w.guard(), "b1", [&](const std::vector<Map>& list) { last = list; }, {}, VisibleCategories::Start::quickLookFirst);
    w.spin();
    EXPECT_EQ(names(last), (QStringList{"a", "b"}));
    EXPECT_EQ(w.world.local->listenerCount(), before + 1) << "the products are not followed yet";
    stream.goLive();
    EXPECT_EQ(w.world.local->listenerCount(), before + 2);
    product(w, "p3", "vide", 3);
    w.spin();
    EXPECT_EQ(names(last), (QStringList{"a", "b", "vide"}));
}

// The count covers tracked products with a stock of zero or less, text included, and is sent only
// when it changes.
TEST(VisibleCategories, TellsHowManyTrackedProductsItHidesForWantOfStock) {
    CatalogueWorld w;
    for (const char* nom : {"a", "b"}) w.put(QStringLiteral("categories/") + nom, Map{{"nom", nom}, {"boutique", Map{{"id", "b1"}}}});
    product(w, "p1", "a", 0);         // hidden
    product(w, "p2", "a", -2);        // hidden
    product(w, "p3", "b", "0");       // a text zero: hidden
    product(w, "p4", "b", 0, false);  // not tracked: shown
    product(w, "p5", "b", 3);         // in stock: shown
    std::vector<int> told;
    VisibleCategories stream(w.db(), w.guard(), "b1", [](const std::vector<Map>&) {}, {}, VisibleCategories::Start::quickLookFirst);
    // Registered before goLive, so that the first count is not missed.
    stream.onOutOfStock([&](int n) { told.push_back(n); });
    w.spin();
    EXPECT_TRUE(told.empty()) << "not known before the products are followed";
    stream.goLive();
    w.spin();
    ASSERT_FALSE(told.empty());
    // Hidden are p1, p2 and p3; the untracked p4 and the stocked p5 are not counted.
    EXPECT_EQ(told.back(), 3);
    const size_t afterFirst = told.size();
    product(w, "p5", "b", 2);  // a sale that empties nothing tells nothing
    w.spin();
    EXPECT_EQ(told.size(), afterFirst);
    product(w, "p1", "a", 12);  // stock came in
    w.spin();
    EXPECT_EQ(told.back(), 2);
    // Two changes that balance out: p5 joins the hidden products and p2 leaves with its document,
    // so the count is 2 again, now for p3 and p5.
    product(w, "p5", "b", 0);  // the last unit sold
    await(w.world.db().collection("produits").doc("p2").remove());
    w.spin();
    EXPECT_EQ(told.back(), 2);
    // Its stock is still zero, but a product that is not tracked is not hidden, which leaves p5
    // alone.
    product(w, "p3", "b", 0, false);  // no longer tracked
    w.spin();
    EXPECT_EQ(told.back(), 1);
}

// Signed in with a role that is refused product updates elsewhere, to show that correcting a text
// stock into its number does not ask for that right.
TEST(VisibleCategories, RepairNeedsNoRight) {
    CatalogueWorld w;
    w.signInAs(QStringLiteral("Collaborateur"));
    product(w, "p1", "c1", "15");
    VisibleCategories::repairStock(w.guard(), w.db(), {"p1", Value(15)});
    w.spin();
    EXPECT_EQ(w.data("produits/p1").value(P::stock), Value(15));
}

// The orders of a shop are split by the pro_format flag and come newest first. Each other list is
// checked with entries that must stay out: another shop, another role or a missing name.
TEST(BoutiqueQueries, OrdersByKindNewestFirstAndShopLists) {
    CatalogueWorld w;
    const auto order = [&](const QString& id, const QString& shop, bool proFormat, int day) {
        w.put(QStringLiteral("commandes/") + id, Map{{"boutique", Map{{"id", shop}}}, {"pro_format", proFormat},
                                                  {"date_commande", QDateTime(QDate(2026, 1, day), QTime(9, 0))}});
    };
    order("s1", "b1", false, 3);
    order("s2", "b1", false, 9);
    order("f1", "b1", true, 5);
    order("x", "b2", false, 7);
    // Not sorted here, because the order of the answer is what is being checked.
    const auto ids = [](const docdb::QuerySnapshot& snap) {
        QStringList out;
        for (const auto& d : snap.docs()) out.append(d.id());
        return out;
    };
    EXPECT_EQ(ids(await(BoutiqueQueries::getCommandes(w.db(), "b1", false).get())), (QStringList{"s2", "s1"}));
    EXPECT_EQ(ids(await(BoutiqueQueries::getCommandes(w.db(), "b1", true).get())), QStringList{"f1"});

    w.put("utilisateurs/u1", Map{{"role", "Serveur"}, {"boutique", Map{{"id", "b1"}}}});
    w.put("utilisateurs/u2", Map{{"role", "Manager"}, {"boutique", Map{{"id", "b1"}}}});
    w.put("clients/k1", Map{{"nom", "Awa"}, {"boutique", Map{{"id", "b1"}}}});
    w.put("sections/s1", Map{{"nom", "Terrasse"}, {"boutique", Map{{"id", "b2"}}}});
    const Map shop{{"id", "b1"}, {"nom", "Boutique"}, {"entreprise", Map{{"id", "e1"}}}};
    w.put("sections/s2", Map{{"nom", "Salle"}, {"boutique", shop}});
    w.put("sections/s3", Map{{"boutique", shop}});  // no name: skipped
    // u2 works in the same shop but has another role, so it counts only in the full list of users
    // below.
    EXPECT_EQ(ids(await(BoutiqueQueries::getServeurs(w.db(), "b1").get())), QStringList{"u1"});
    EXPECT_EQ(await(BoutiqueQueries::getUtilisateurs(w.db(), "b1").get()).size(), 2);
    EXPECT_EQ(await(BoutiqueQueries::getClients(w.db(), "b1").get()).size(), 1);
    const auto sections = await(BoutiqueQueries::getSections(w.db(), "b1"));
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].nom, QStringLiteral("Salle"));
}

// The enterprise is not passed in: getList takes it from the session user kept in the local store,
// so the user has to be set first.
TEST(BoutiqueQueries, ShopsOfTheSessionEnterprise) {
    CatalogueWorld w;
    // Without an enterprise the call fails; an empty list would look like an enterprise without
    // shops.
    EXPECT_ANY_THROW(await(BoutiqueQueries::getList(TestWorld::current().db(), TestWorld::kv())));  // the session user has no enterprise
    Utilisateur u;
    u.id = QStringLiteral("u1");
    u.nom = QStringLiteral("Awa");
    u.entreprise = Map{{"id", "e1"}};
    LocalSession::setSessionUser(w.world.kv(), u);
    w.put("boutiques/b1", Map{{"nom", "Kaloum"}, {"entreprise", Map{{"id", "e1"}}}});
    w.put("boutiques/b2", Map{{"nom", "Autre"}, {"entreprise", Map{{"id", "e2"}}}});
    w.put("boutiques/b3", Map{{"entreprise", Map{{"id", "e1"}}}});  // no name: skipped
    const std::vector<Boutique> shops = await(BoutiqueQueries::getList(TestWorld::current().db(), TestWorld::kv()));
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(shops[0].nom, QStringLiteral("Kaloum"));
    // The stored shop names no currency, and GNF is filled in when it is read.
    EXPECT_EQ(shops[0].devise, QStringLiteral("GNF"));
}
