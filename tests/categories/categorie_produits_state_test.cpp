/*
 * Covers the product panel next to the category list: badge and grid rules, the live grid, picture
 * copying, the price action, quick actions and background removal. The rules are called as plain
 * functions, while the rest runs on a world with two categories whose products carry distinct
 * pictures. A page and its panel state are built on that world; choosing a category on the page is
 * what gives the panel a grid. Background removal alone goes over the network, to a small server
 * on loopback.
 */
#include "catalogue/catalogue_rights.h"
#include "categories/categorie_produits_state.h"
#include "categories/produit_quick_actions.h"
#include "categories_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "foundation/write_guard_service.h"
#include "platform/deployment_settings.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Map;
using docdb::Value;
using Tone = CategorieStockBadge::Tone;

namespace {
struct PanelWorld : CategoriesWorld {
    // overTheNetwork: the page sends on the network itself (a stand-in on loopback answers).
    explicit PanelWorld(bool overTheNetwork = false) {
        // Has to come before open(), since the client is picked when the sources are put together
        // for the page.
        if (overTheNetwork) network = &cw.world.http();
        category("c1", "BOISSONS");
        category("c2", "ÉPICERIE");
        // The three pictures differ, so after a copy a product whose image equals the source's
        // must have been written. q1 sits in the other category as the one that must never change.
        for (const char* id : {"p1", "p2", "p3"}) item(id, "c1", QStringLiteral("https://cdn.example/%1.jpg").arg(id));
        item("q1", "c2", "https://cdn.example/q1.jpg");
        page = open();
        // Built on the page and declared after it in the struct, so it is destroyed first.
        produits = std::make_unique<CategorieProduitsState>(*page, ProduitBulkWriter(cw.session, cw.db(), cw.world.guard()));
    }
    void item(const QString& id, const QString& categoryId, const QString& image) {
        cw.put("produits/" + id, Map{{K::nom, "Article " + id}, {K::image, image}, {K::prixVente, 1000},
                                     {K::categorie, Map{{"id", categoryId}, {"nom", "C"}, {"boutique", Map{{"id", "b1"}}}}}});
    }
    // Builds the category from its arguments without reading the store, then spins so that the
    // grid has its rows when the call returns.
    void choose(const QString& id, const QString& nom) {
        page->select(Categorie::fromJson(id, Map{{"nom", nom}, {"boutique", Map{{"id", "b1"}}}}));
        CatalogueWorld::spin();
    }
    Produit produit(const QString& id) { return Produit::fromJson(id, cw.data("produits/" + id)); }
    // Spins first, so that a write still on its way is included in what is read.
    QString imageOf(const QString& id) {
        CatalogueWorld::spin();
        return cw.data("produits/" + id).value(K::image).toString();
    }
    std::unique_ptr<CategoriePageState> page;
    std::unique_ptr<CategorieProduitsState> produits;
};

// Sets the fields the badge cases vary and leaves the others at their defaults. Passing false for
// suivi turns stock tracking off.
Produit tracked(qint64 stock, std::optional<qint64> seuil, bool suivi = true) {
    Produit p;
    p.nom = "x";
    p.stock = stock;
    p.seuilCritique = seuil;
    p.suivreStock = suivi;
    return p;
}
}  // namespace

TEST(CategorieProduits, StockBadgeFirstRuleWins) {
    struct Case {
        Produit p;
        std::optional<Tone> tone;
        QString text;
    };
    // Stock 0 is red before any threshold counts. Without a threshold the border lies between 5,
    // still orange, and 6, green. A threshold of 10 makes 8 orange although it is above 5. An
    // untracked product gets no badge, even at 0.
    const Case cases[] = {
        {tracked(0, {}), Tone::red, tr("out_of_stock")},
        {tracked(5, {}), Tone::orange, "Stock: 5"},
        {tracked(8, 10), Tone::orange, "Stock: 8"},
        {tracked(6, {}), Tone::green, "Stock: 6"},
        {tracked(0, {}, false), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto badge = CategorieProduitsRules::stockBadge(c.p);
        // Stops here on a mismatch, because the lines below read the badge and the expected tone
        // without another test.
        ASSERT_EQ(badge.has_value(), c.tone.has_value()) << c.p.stock;
        if (!badge) continue;
        EXPECT_EQ(badge->tone, *c.tone) << c.p.stock;
        EXPECT_EQ(badge->text, c.text);
    }
}

TEST(CategorieProduits, GridShapeFollowsThePanelsWidth) {
    // The first argument outweighs the width: at 900 the panel has 4 columns with false and 2 with
    // true. With false the width decides, and 470 leaves a single column.
    const GridSize wide = CategorieProduitsRules::gridShape(false, 900);
    EXPECT_EQ(wide.columns, 4);
    EXPECT_NEAR(wide.aspectRatio, 0.73, 1e-9);
    EXPECT_EQ(CategorieProduitsRules::gridShape(false, 470).columns, 1);
    EXPECT_EQ(CategorieProduitsRules::gridShape(true, 900), (GridSize{2, 0.6}));
}

TEST(CategorieProduits, TheGridRestartsOnAnotherCategoryOnly) {
    PanelWorld w;
    EXPECT_FALSE(w.produits->grid());
    // Watches from before the first choice, so both real changes are counted: nothing to c1, then
    // c1 to c2. Choosing c1 again and the redraw add none.
    QSignalSpy replaced(w.produits.get(), &CategorieProduitsState::gridReplaced);
    w.choose("c1", "BOISSONS");
    ASSERT_TRUE(w.produits->grid());
    EXPECT_EQ(w.produits->grid()->rowCount(), 3);
    QueryListModel* first = w.produits->grid();
    w.choose("c1", "BOISSONS");
    emit w.page->countsChanged();  // a redraw of the page
    // Compares the pointers: the model must be the same object, not a new one with equal rows.
    EXPECT_EQ(w.produits->grid(), first);
    w.choose("c2", "ÉPICERIE");
    EXPECT_EQ(replaced.size(), 2);
    EXPECT_EQ(w.produits->grid()->rowCount(), 1);
    ASSERT_TRUE(w.produits->addProductArgs());
    EXPECT_EQ(w.produits->addProductArgs()->categorieId, "c2");
    EXPECT_TRUE(w.produits->addProductArgs()->fromCategorie);
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    // Without the right there are no arguments at all, so a caller has to test the optional before
    // it opens the editor.
    EXPECT_FALSE(w.produits->addProductArgs());
}

TEST(CategorieProduits, ThePictureGoesToTheChosenProductsOnly) {
    // chosen and changed hold product ids. With all set, chosen is ignored and the candidates are
    // taken as they come.
    struct Case {
        const char* name;
        QStringList chosen;  // empty with all: every other product
        bool all;
        QStringList changed;
    };
    const Case cases[] = {{"nothing", {}, false, {}}, {"all", {}, true, {"p2", "p3"}}, {"one chip", {"p3"}, false, {"p3"}}};
    for (const Case& c : cases) {
        // A new world for each case, because a copy changes the store and would spoil the next
        // comparison.
        PanelWorld w;
        const Produit source = w.produit("p1");
        std::vector<Produit> candidates = await(w.produits->copyTargets(source));
        // Three products share the category and the source is left out, so two remain.
        ASSERT_EQ(candidates.size(), 2u) << c.name;
        std::vector<Produit> targets;
        for (const Produit& p : candidates)
            if (c.all || c.chosen.contains(p.id)) targets.push_back(p);
        await(w.produits->copyImage(source, targets));
        // One comparison serves both directions: a listed product must now have the source's
        // picture, and an unlisted one must not.
        for (const char* id : {"p2", "p3"})
            EXPECT_EQ(w.imageOf(id) == source.image, c.changed.contains(id)) << c.name << " " << id;
        EXPECT_EQ(w.imageOf("q1"), "https://cdn.example/q1.jpg");
    }
    PanelWorld w;
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    QSignalSpy toasts(w.produits.get(), &CategorieProduitsState::toast);
    // The target is passed directly, without copyTargets, so the refusal must come from copyImage
    // itself.
    await(w.produits->copyImage(w.produit("p1"), {w.produit("p2")}));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][1].toString(), tr("action_not_permitted"));
    EXPECT_EQ(w.imageOf("p2"), "https://cdn.example/p2.jpg");
}

TEST(CategorieProduits, ThePriceActionOpensOnlyOverProducts) {
    PanelWorld w;
    const auto none = await(w.produits->productsForPrices(Categorie::fromJson("c9", Map{{"nom", "VIDE"}, {"boutique", Map{{"id", "b1"}}}})));
    // No product belongs to c9, and this is told by an empty optional, not by an empty list, so
    // the caller knows not to open the wizard.
    EXPECT_FALSE(none);
    const auto some = await(w.produits->productsForPrices(Categorie::fromJson("c1", Map{{"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}})));
    ASSERT_TRUE(some);
    EXPECT_EQ(some->size(), 3u);
}

TEST(CategorieProduits, QuickActionsAndTheirPrice) {
    Produit p;
    p.nom = "Lait";
    p.image.clear();
    EXPECT_EQ(ProduitQuickActions::items(p).size(), 2u);
    p.image = ProduitDefaults::placeholderImage;
    // The placeholder address counts as a picture here, which adds two actions to the two offered
    // without an image.
    EXPECT_EQ(ProduitQuickActions::items(p).size(), 4u);
    // Prices are kept in the smallest unit: 1250 in a currency with cents is shown as 12,50.
    p.prixVente = 1250;
    Boutique usd = CategoriesWorld::shop();
    usd.devise = "USD";
    EXPECT_EQ(ProduitQuickActions::priceLine(p, usd), "Prix: 12,50 $");
}

namespace {
// Answers the removal request on loopback with a status that the test chooses. The handler reads
// status when a request comes in, so it can be set after construction.
struct RemoveBgStandIn {
    RemoveBgStandIn() {
        server.route("/v1.0/removebg", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest&) {
            return QHttpServerResponse("image/png", QByteArray("PNG cut-out"), QHttpServerResponse::StatusCode(status));
        });
        // Port 0 lets the system pick a free port, and listen returns the one it took. The test
        // needs it to build the service address.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QHttpServer server;
    int port = 0, status = 200;
};
}  // namespace

TEST(CategorieProduits, BackgroundRemovalReplacesThePictureOrTellsTheFailure) {
    // One success and one failure go through the same steps, and the expectations below switch on
    // the status.
    for (const int status : {200, 402}) {
        PanelWorld w(true);
        RemoveBgStandIn service;
        service.status = status;
        const QByteArray savedTmp = qgetenv("TMPDIR");
        // On Unix, Qt takes its temporary folder from this variable, so temporary files land in
        // the world's own folder. The old value is put back at the end of the round, since the
        // environment is shared by the whole process.
        qputenv("TMPDIR", w.cw.world.folder().toUtf8());
        // The address is set after the panel was built, so it has to be looked up when the removal
        // runs.
        w.cw.world.setSetting(platform::Setting::removeBgBaseUrl, QStringLiteral("http://127.0.0.1:%1").arg(service.port));
        w.cw.world.setSetting(platform::Setting::removeBgApiKey, QStringLiteral("K3yK3yK3yK3yK3yK3yK3yK3y"));
        QSignalSpy toasts(w.produits.get(), &CategorieProduitsState::toast);
        QSignalSpy wait(w.produits.get(), &CategorieProduitsState::waitRequested);
        EXPECT_EQ(await(w.produits->removeBackground(w.produit("p1"))), status == 200);
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts[0][1].toString(), tr(status == 200 ? "background_removed_success" : "error_removing_background"));
        EXPECT_EQ(toasts[0][2].toString(), status == 200 ? "Succès" : "Erreur");
        // Two signals, the last with false: the wait display is closed after a failure as well as
        // after a success.
        ASSERT_EQ(wait.size(), 2);
        EXPECT_FALSE(wait.last()[0].toBool());
        const QString image = w.imageOf("p1");
        // On a failure the picture must not have moved to the storage. Only the start of the
        // address is compared, so what follows the file name is left open.
        EXPECT_EQ(image.startsWith("dorvik-storage://local/images/produits/p1.jpg"), status == 200) << image.toStdString();
        // qgetenv gives an empty array for an unset variable too, so an empty value is restored by
        // removing the variable.
        if (savedTmp.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTmp);
    }
}
