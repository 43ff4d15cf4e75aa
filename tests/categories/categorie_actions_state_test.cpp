/*
 * Checks the actions offered on a whole category and the selection screen that applies a switch to
 * ticked products. ActionsWorld seeds products, builds the states with a real ProduitBulkWriter
 * and records two kinds of effect: screens opened, in ports, and products handed to the storefront
 * sync, in synced. Tasks go through drive(), which works the test clock until they finish, and the
 * results are then read from stored documents, commit counts and toasts. Seeding resets the call
 * counts, so commits() covers what ran after seed(). Several tests set failures on the faulty
 * client to reach the offline and refused paths.
 */
#include "catalogue/catalogue_rights.h"
#include "categories/categorie_actions_state.h"
#include "categories/produit_selection_state.h"
#include "categories_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "support/faulty_client.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::FaultyClient;
using docdb::Map;
using docdb::Value;
using Action = CategorieActionsState::Action;

namespace {
// Stands in for the screens: each port notes its name in calls, in order, and those with arguments
// keep the latest ones for inspection. An empty calls list therefore proves that no screen was
// opened.
struct RecordingPorts : CategorieActionsPorts {
    QStringList calls;
    std::optional<ProduitEditorArgs> editor;
    std::optional<Map> mouvement;
    std::vector<Produit> products;
    void updatePrices() override { calls << "prices"; }
    void selectImage() override { calls << "image"; }
    // The comma makes both parts one statement: the name is logged first, then the arguments are
    // moved into the optional, which stays empty as long as the port was not called.
    void openEditor(ProduitEditorArgs args) override { calls << "editor", editor = std::move(args); }
    void openMouvement(Map request) override { calls << "mouvement", mouvement = std::move(request); }
    void openSwitchSheet(CategorieSwitch) override { calls << "switchSheet"; }
    void openBarcodeSheet() override { calls << "barcodeSheet"; }
    void openSelection(CategorieSwitch, std::vector<Produit> p) override { calls << "selection", products = std::move(p); }
    void openBarcodeScanner(std::vector<Produit> p) override { calls << "scanner", products = std::move(p); }
    void openBarcodeManagement(std::vector<Produit> p) override { calls << "management", products = std::move(p); }
};

struct ActionsWorld : CategoriesWorld {
    // The faulty client has to be switched on here, because seed() and commits() use
    // cw.world.faulty without checking it.
    ActionsWorld() : CategoriesWorld(TestWorld::Options{.faulty = true}) {}

    // n products of c1, p0001…; published ones publish on the storefront.
    void seed(int n, bool tracked = false, int published = 0) {
        docdb::WriteBatch batch(cw.world.local);
        for (int i = 1; i <= n; ++i) {
            // Padding to four digits makes text order match number order: p0002 sorts before
            // p0010, where p2 would sort after p10. Tests that name the first product rely on it.
            const QString id = QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'));
            batch.set(cw.db().doc("produits/" + id),
                      Map{{K::nom, "Article " + id}, {K::prixVente, 100}, {K::suivreStock, tracked},
                          {K::publieEnLigne, i <= published},
                          {K::categorie, Map{{"id", "c1"}, {"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}}}});
            // Large seeds are split: 1000 products go out as 450, 450 and, after the loop, 100. A
            // committed batch is replaced by a new one before more is added.
            if (batch.size() == 450) {
                await(batch.commit());
                batch = docdb::WriteBatch(cw.world.local);
            }
        }
        // When n is a multiple of 450 the last batch is empty and is not sent.
        if (batch.size()) await(batch.commit());
        // Without this, calls made while seeding could be mixed into the counts that the tests
        // compare with exact numbers.
        cw.world.faulty->resetCalls();
    }
    static Categorie categorie() {
        return Categorie::fromJson("c1", Map{{"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}});
    }
    // An empty type keeps the activity the fixture's shop already has. The state reports to this
    // world's ports, so the world must outlive it; the tests declare w first for that reason.
    std::unique_ptr<CategorieActionsState> open(const QString& type = {}) {
        Boutique b = shop();
        if (!type.isEmpty()) b.typeActivite = type;
        return std::make_unique<CategorieActionsState>(categorie(), b, writer(), ports);
    }
    // The callback notes the product id where a storefront sync would run, so synced shows which
    // products were handed over and in what order. It captures this, so a writer must not be used
    // after its world is gone.
    ProduitBulkWriter writer() {
        return ProduitBulkWriter(cw.session, cw.db(), cw.world.guard(), [this](Map, Produit p) -> QCoro::Task<void> {
            synced << p.id;
            co_return;
        });
    }
    // Waits on the test clock before awaiting, so work that depends on that clock can finish;
    // await() then only collects the result or rethrows the task's exception.
    template <typename T>
    T drive(QCoro::Task<T> task) {
        waitOrFail(cw.world.clock, 100, [&] { return task.isReady(); }, "the task to finish");
        return await(std::move(task));
    }
    // Preferred over the template for tasks without a result. It also runs the event loop once the
    // task is done, so that follow-up work is through before a test looks at the documents.
    void drive(QCoro::Task<void> task) {
        waitOrFail(cw.world.clock, 100, [&] { return task.isReady(); }, "the task to finish");
        await(std::move(task));
        CatalogueWorld::spin();
    }
    int with(const QString& key, const Value& v) {
        // Read whole: the application declares no index on these fields.
        int n = 0;
        const auto all = await(cw.db().collection("produits").get());
        for (const auto& d : all.docs())
            if (d.data().value(key) == v) ++n;
        return n;
    }
    // Counts commits, not documents: a batch of 40 updates adds one.
    int commits() const { return cw.world.faulty->calls(FaultyClient::Kind::Commit); }

    RecordingPorts ports;
    QStringList synced;
};

QStringList titles(const std::vector<CategorieActionsState::Tile>& tiles) {
    QStringList out;
    for (const auto& t : tiles) out << t.titleKey;
    return out;
}
}  // namespace

TEST(CategorieActions, TilesFollowTheShopAndTheRights) {
    ActionsWorld w;
    EXPECT_EQ(titles(w.open("Boutique")->tiles(0)),
              (QStringList{"add_articles", "stock_entry", "stock_exit", "manage_stock_tracking"}));
    // The kitchen tile depends on the activity type and comes last in the first group, so looking
    // at the last title is enough for both types.
    for (const char* type : {"Restauration", "Café & bar"})
        EXPECT_EQ(titles(w.open(type)->tiles(0)).last(), "manage_kitchen_pass") << type;
    // Argument 1 gives the second group of tiles, 0 the first. No type is passed here, so the
    // fixture's own activity applies.
    EXPECT_EQ(titles(w.open()->tiles(1)), (QStringList{"update_prices", "apply_vat_short", "set_barcodes", "select_category_image"}));
    // "Collaborateur" only looks: the movement form checks its own right.
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    EXPECT_EQ(titles(w.open("Restauration")->tiles(0)), (QStringList{"stock_entry", "stock_exit"}));
    EXPECT_TRUE(w.open()->tiles(1).empty());
}

TEST(CategorieActions, ASwitchWriterWithoutTheRightWritesNothing) {
    ActionsWorld w;
    w.seed(3);
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    auto s = w.open();
    bool refused = false;
    try {
        w.drive(s->switchAll(CategorieSwitch::tva, true));
    } catch (...) {
        refused = CatalogueRights::isRefusal(std::current_exception());
    }
    // A missing right leaves the task as an exception, unlike a batch refused by the server, which
    // a later test sees told in a toast. Callers of switchAll() have to handle both.
    EXPECT_TRUE(refused);
    // No commit at all means the right was checked before anything was sent, not that a write was
    // sent and turned down.
    EXPECT_EQ(w.commits(), 0);
    EXPECT_EQ(w.with(K::tva, true), 0);
}

TEST(CategorieActions, VatOnFortyProductsIsOneBatchAndTheToastComesAfter) {
    ActionsWorld w;
    w.seed(40);
    auto s = w.open();
    QSignalSpy toasts(s.get(), &CategorieActionsState::toast);
    QSignalSpy wait(s.get(), &CategorieActionsState::waitRequested);
    w.drive(s->switchAll(CategorieSwitch::tva, true));
    // All 40 updates fit in one batch, so the category changes as a whole or not at all.
    EXPECT_EQ(w.commits(), 1);
    EXPECT_EQ(w.with(K::tva, true), 40);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0][0].toBool());
    EXPECT_EQ(toasts[0][1].toString(), "La TVA a été activée sur tous les articles de la catégorie");
    EXPECT_EQ(toasts[0][2].toString(), "Mise à jour réussie");
    // The wait is requested once to show and once to hide. The last signal must carry false, or
    // the wait dialog would stay open over the result.
    ASSERT_EQ(wait.size(), 2);
    EXPECT_FALSE(wait.last()[0].toBool());
}

TEST(CategorieActions, StockTrackingSyncsTheStorefrontAndTheKitchenPassWritesItsFieldOnly) {
    ActionsWorld w;
    // Three untracked products, of which p0001 and p0002 are published, so the sync list can be
    // told apart from the published ones.
    w.seed(3, false, 2);
    auto s = w.open("Restauration");
    w.drive(s->switchAll(CategorieSwitch::suiviStock, true));
    EXPECT_EQ(w.with(K::suivreStock, true), 3);
    EXPECT_EQ(w.synced.size(), 3);  // the sync itself publishes only the published ones
    // Emptied so that the check at the end speaks for the two kitchen pass runs alone.
    w.synced.clear();
    w.drive(s->switchAll(CategorieSwitch::passageCuisine, true));  // stored products start without it
    EXPECT_EQ(w.with(K::passageCuisine, true), 3);
    // Switching off must store an explicit false, which is why the products are counted by that
    // value after having been set to true.
    w.drive(s->switchAll(CategorieSwitch::passageCuisine, false));
    EXPECT_EQ(w.with(K::passageCuisine, false), 3);
    EXPECT_TRUE(w.synced.isEmpty());
    // Fields outside the switch must survive: the price is still the seeded 100, and stock
    // tracking is still true from the first run, so the update does not replace the document.
    const Map p = w.cw.data("produits/p0001");
    EXPECT_EQ(p.value(K::prixVente), Value(100));
    EXPECT_EQ(p.value(K::suivreStock), Value(true));
}

// Nothing is seeded, so the category has no products. The three ways in each report that and stop
// before opening a selection, a scanner or a management screen.
TEST(CategorieActions, EmptyAndUnreachableCategoriesAreTold) {
    ActionsWorld w;
    auto s = w.open();
    QSignalSpy toasts(s.get(), &CategorieActionsState::toast);
    QSignalSpy wait(s.get(), &CategorieActionsState::waitRequested);
    w.drive(s->switchAll(CategorieSwitch::tva, true));
    w.drive(s->openSelection(CategorieSwitch::tva));
    w.drive(s->openBarcodes(false));
    ASSERT_EQ(toasts.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(toasts[i][1].toString(), "Aucun article trouvé dans cette catégorie");
    EXPECT_TRUE(w.ports.calls.isEmpty());
}

TEST(CategorieActions, AnUnreachableCategoryIsToldWithoutAWaitLeft) {
    // A device that never read the category and is cut off.
    ActionsWorld w;
    auto s = w.open();
    QSignalSpy toasts(s.get(), &CategorieActionsState::toast);
    QSignalSpy wait(s.get(), &CategorieActionsState::waitRequested);
    // Offline reads fall back to the local view: here that fails too, as on a device whose
    // store never held the category.
    const docdb::Error miss("unavailable", "Failed to get documents from cache");
    // Set without a count, unlike the single refusal used further down, so both kinds of read keep
    // failing across the two actions below.
    w.cw.world.faulty->failWith(FaultyClient::Kind::QueryRead, miss);
    w.cw.world.faulty->failWith(FaultyClient::Kind::Listen, miss);
    w.cw.world.faulty->setReachable(false);
    // The guard is told as well, so that the states see the server as away and not just a failed
    // read.
    w.cw.world.guard().reportServerAway();
    w.drive(s->switchAll(CategorieSwitch::passageCuisine, true));
    w.drive(s->openSelection(CategorieSwitch::tva));
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts[0][1].toString(),
              "Problème de connectivité. Les modifications seront synchronisées une fois la connexion rétablie.");
    EXPECT_EQ(toasts[0][2].toString(), "Connexion requise");
    // The two messages differ because the switch is about changes to be synchronised, while the
    // selection has nothing to show without its products.
    EXPECT_EQ(toasts[1][1].toString(), "Problème de connectivité. Impossible de charger les articles.");
    ASSERT_FALSE(wait.isEmpty());
    EXPECT_FALSE(wait.last()[0].toBool());
    w.cw.world.faulty->clearFailure(FaultyClient::Kind::QueryRead);
    w.cw.world.faulty->clearFailure(FaultyClient::Kind::Listen);
    w.cw.world.faulty->setReachable(true);
}

// Follows 1000 products through batches of 450, 450 and 100. The second is refused and the third
// still goes out, so 450 + 100 = 550 are written and the toast names the 450 left. A second run
// finds those 450 and needs a single commit.
TEST(CategorieActions, ARefusedBatchIsToldAndASecondRunWritesOnlyTheRest) {
    ActionsWorld w;
    w.seed(1000);
    auto s = w.open();
    QSignalSpy toasts(s.get(), &CategorieActionsState::toast);
    // Armed while the first batch is on its way, the refusal meets the second.
    w.cw.world.faulty->setLatency(FaultyClient::Kind::Commit, 50);
    bool armed = false;
    auto task = s->switchAll(CategorieSwitch::tva, true);
    // Polled by hand instead of through drive(), because the failure must be armed while the task
    // is running: armed earlier, it would hit the first batch.
    ASSERT_TRUE(waitUntil(w.cw.world.clock, 10, [&] {
        if (!armed && w.commits() == 1) {
            armed = true;
            // The final 1 limits the refusal to one commit. Without that limit the third batch
            // would fail too and the total would be 450, not 550.
            w.cw.world.faulty->failWith(FaultyClient::Kind::Commit,
                                        docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("refused")), false, 1);
        }
        return task.isReady();
    }, "the switch with its refused batch"));
    await(std::move(task));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][1].toString(), "450 articles sur 1000 n'ont pas été mis à jour : relancez l'action.");
    EXPECT_EQ(toasts[0][2].toString(), "Erreur");
    EXPECT_EQ(w.with(K::tva, true), 550);
    // Counts start again from zero, so the single commit expected next belongs to the second run.
    w.cw.world.faulty->resetCalls();
    w.drive(s->switchAll(CategorieSwitch::tva, true));
    EXPECT_EQ(w.commits(), 1);
    EXPECT_EQ(w.with(K::tva, true), 1000);
    EXPECT_TRUE(toasts.last()[0].toBool());
}

TEST(CategorieActions, StockEntryKeepsTrackedProductsAndExitKeepsAll) {
    ActionsWorld w;
    // Both products are untracked, which separates the two directions: an entry has nothing left
    // to list and opens no form, while an exit lists them both.
    w.seed(2, false);
    auto s = w.open();
    w.drive(s->stockMovement(true));
    EXPECT_TRUE(w.ports.calls.isEmpty());
    w.drive(s->stockMovement(false));
    ASSERT_TRUE(w.ports.mouvement);
    EXPECT_EQ(w.ports.mouvement->value("type_mouvement"), Value("Sortie de stock"));
    EXPECT_EQ(w.ports.mouvement->value("note"), Value(""));
    // The request is a plain map, so its keys are the contract with the movement form; renaming
    // one would not fail to compile, it would show up here.
    EXPECT_EQ(w.ports.mouvement->value("articles").toArray().size(), 2u);
    EXPECT_EQ(w.ports.mouvement->value("articles").toArray()[0].toMap().value("id"), Value("p0001"));
    EXPECT_EQ(w.ports.mouvement->value("boutique").toMap().value("id"), Value("b1"));
}

TEST(CategorieActions, SimpleActionsOpenTheirScreens) {
    ActionsWorld w;
    auto s = w.open();
    s->run(Action::addProducts);
    ASSERT_TRUE(w.ports.editor);
    EXPECT_TRUE(w.ports.editor->fromCategorie);
    EXPECT_EQ(w.ports.editor->categorieId, "c1");
    s->run(Action::updatePrices);
    s->run(Action::categoryImage);
    // VAT and barcodes lead to a sheet where the user chooses how to go on, so running these
    // actions writes nothing by itself.
    s->run(Action::applyVat);
    s->run(Action::setBarcodes);
    EXPECT_EQ(w.ports.calls, (QStringList{"editor", "prices", "image", "switchSheet", "barcodeSheet"}));
    EXPECT_EQ(CategorieSwitches::information(CategorieSwitch::tva, CategoriesWorld::shop()), "Taux de TVA configuré: 0 %");
}

TEST(ProduitSelection, TicksAndTheSelectAllBox) {
    ActionsWorld w;
    w.seed(3);
    // The temporary state from open() lives until the end of this full expression, so it is still
    // there while drive() finishes the load.
    auto products = w.drive(w.open()->load());
    ProduitSelectionState s(CategorieSwitch::tva, products, CategoriesWorld::shop(), w.writer());
    EXPECT_EQ(s.selectedText(), "0 article sélectionné");
    EXPECT_FALSE(s.canUpdate());
    // Selecting all ticks three products; toggling p0002 leaves two and clears the box, and
    // toggling it again brings three and sets the box. The box thus follows the ticks and is not a
    // flag of its own.
    s.setSelectAll(true);
    s.toggle("p0002");
    EXPECT_FALSE(s.selectAll());
    EXPECT_EQ(s.selected(), (QStringList{"p0001", "p0003"}));
    EXPECT_EQ(s.selectedText(), "2 articles sélectionnés");
    s.toggle("p0002");
    EXPECT_TRUE(s.selectAll());
    s.setSelectAll(false);
    EXPECT_TRUE(s.selected().isEmpty());
    s.toggle("p0003");
    EXPECT_EQ(s.selectedText(), "1 article sélectionné");
    ProduitSelectionState one(CategorieSwitch::tva, {products[0]}, CategoriesWorld::shop(), w.writer());
    EXPECT_EQ(one.availableText(), "1 articles disponibles");
    Boutique taxed = CategoriesWorld::shop();
    // The rate is kept as a fraction and shown as a percentage: 0.18 becomes 18 %.
    taxed.tva = 0.18;
    EXPECT_EQ(ProduitSelectionState(CategorieSwitch::tva, products, taxed, w.writer()).headerLine(), "TVA configurée: 18 %");
}

TEST(ProduitSelection, WritesOnlyTheTickedProducts) {
    struct Case {
        int ticked;
        const char* toast;
    };
    // One and three ticks cover the singular and plural texts. Each case gets a new world, so
    // products written by the first do not add to the count of the second.
    for (const Case& c : {Case{1, "La TVA a été activée sur 1 article"}, Case{3, "La TVA a été activée sur 3 articles"}}) {
        ActionsWorld w;
        w.seed(4);
        auto products = w.drive(w.open()->load());
        ProduitSelectionState s(CategorieSwitch::tva, products, CategoriesWorld::shop(), w.writer());
        QSignalSpy toasts(&s, &ProduitSelectionState::toast);
        QSignalSpy updated(&s, &ProduitSelectionState::updated);
        for (int i = 0; i < c.ticked; ++i) s.toggle(products[size_t(i)].id);
        w.drive(s.update(true));
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts[0][1].toString(), c.toast);
        EXPECT_EQ(updated.size(), 1);
        EXPECT_EQ(w.with(K::tva, true), c.ticked);
    }
    ActionsWorld w;
    // All three start tracked and published, so switching off p0001 and p0003 must leave p0002
    // with its true.
    w.seed(3, true, 3);
    auto products = w.drive(w.open()->load());
    ProduitSelectionState s(CategorieSwitch::suiviStock, products, CategoriesWorld::shop(), w.writer());
    s.toggle("p0001");
    s.toggle("p0003");
    w.drive(s.update(false));
    EXPECT_EQ(w.with(K::suivreStock, false), 2);
    EXPECT_EQ(w.cw.data("produits/p0002").value(K::suivreStock), Value(true));
    // The sync receives the ticked products alone, in list order.
    EXPECT_EQ(w.synced, (QStringList{"p0001", "p0003"}));
}
