/*
 * Drives the product editor's state as a user would, then reads back what was stored, which toasts
 * were shown and where navigation went. A test typically puts a category, opens the editor with a
 * shop and perhaps a product, sets the texts and runs the save to its end. A category has to be
 * chosen, or given on opening, before a save can pass. A successful create clears the form, so
 * some tests go on to a second product with the same state, while a refused save leaves the
 * entries in place. Tests with the faulty client delay reads, refuse commits or cut the connection
 * to see what survives.
 */
#include "catalogue/catalogue_routes.h"
#include "catalogue/produit_detail_args.h"
#include "catalogue/sale_unit_form.h"
#include "catalogue/editor/editor_fixture.h"
#include "foundation/app_translations.h"
#include "catalogue/visible_categories.h"
#include "foundation/write_guard_service.h"
#include "session/session_user_source.h"
#include "stock/mouvement.h"
#include "stock/mouvement_keys.h"
#include "stock/produit_detail_state.h"
#include "ledger/stock_applied_keys.h"
#include "support/faulty_client.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using S = ProduitEditorState;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// An empty stock argument leaves the stock field untouched rather than clearing it, while an empty
// price is written as such. The category is not set here, so the caller has to see to it.
void fill(S& s, const QString& nom, const QString& vente, const QString& stock = {}) {
    s.setText(S::nom, nom);
    s.setText(S::prixVente, vente);
    if (!stock.isEmpty()) s.setText(S::stock, stock);
}

// The file closes as it goes out of scope, so the bytes are on disk before a caller uses the
// returned path. The folder must already exist.
QString pictureFile(const QString& folder) {
    const QString path = folder + QStringLiteral("/photo.jpg");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("jpeg bytes");
    return path;
}
}  // namespace

TEST(EditorSave, CreateFromCategoryKeepsItChosenAndClearsTheRest) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    S& s = w.open({w.shop(), std::nullopt, true, QStringLiteral("c1")});
    ASSERT_EQ(s.categories().chooserValue(), std::optional<QString>("c1"));
    fill(s, "Jus de bissap", "5 000", "12");
    w.run(s.barcodes().tryAdd("4006381333931"));
    w.run(s.save());
    ASSERT_EQ(w.products().size(), 1u);
    // Prices are typed with a space between thousands and stored as whole numbers: "5 000" becomes
    // 5000.
    const Map stored = w.products()[0].data();
    EXPECT_EQ(stored.value(K::prixVente), Value(5000));
    EXPECT_EQ(stored.value(K::stock), Value(12));
    EXPECT_EQ(stored.value(K::codeBarres), Value(Array{Value("4006381333931")}));
    EXPECT_EQ(stored.value(K::categorie).toMap().value("id"), Value("c1"));
    EXPECT_EQ(w.lastToast(), tr("product_added_success"));
    EXPECT_EQ(s.categories().chooserValue(), std::optional<QString>("c1"));
    EXPECT_TRUE(s.text(S::nom).isEmpty());
    EXPECT_TRUE(s.barcodes().codes().isEmpty());

    // Without a category to start from, the chooser is empty after the create.
    S& plain = w.open({w.shop(), std::nullopt, false, std::nullopt});
    // This category is picked by hand and not given on opening, so the clearing after the save
    // takes it away as well.
    w.run(plain.categories().choose("c1"));
    fill(plain, "Eau minérale", "2 000");
    w.run(plain.save());
    EXPECT_FALSE(plain.categories().chooserValue());
}

// A code typed but not added with its button is the product's too; one the add would refuse
// stops the save with the add's own message, and nothing is written.
TEST(EditorSave, ACodeTypedButNotAddedIsSavedWithTheProductOrStopsTheSave) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    S& s = w.open({w.shop(), std::nullopt, true, QStringLiteral("c1")});
    // Collects the field named by each refusal over the whole test: one for the wrong check digit,
    // none for the save that passes, and a second for the repeated code.
    QStringList refused;
    QObject::connect(&s, &S::refusedAt, [&](const QString& f) { refused << f; });

    fill(s, "Jus de bissap", "5 000");
    // With weights 1 and 3 in turn, the first twelve digits add up to 20 + 3 × 23 = 89, so the
    // check digit has to be 1 to reach 90; the 2 typed here fails.
    s.setText(S::barcodeEntry, QStringLiteral("4006381333932"));  // check digit wrong
    w.run(s.save());
    EXPECT_TRUE(w.products().empty());
    EXPECT_EQ(refused, QStringList{S::barcodeEntry});
    EXPECT_EQ(w.lastToast(), tr("barcode_check_digit_mismatch"));
    EXPECT_EQ(s.text(S::barcodeEntry), QStringLiteral("4006381333932"));  // kept to be mended

    // Only the code is typed again, since the refused save kept the name and the price. The blanks
    // around it are trimmed before it is checked and stored.
    s.setText(S::barcodeEntry, QStringLiteral(" 4006381333931 "));
    w.run(s.save());
    ASSERT_EQ(w.products().size(), 1u);
    EXPECT_EQ(w.products()[0].data().value(K::codeBarres), Value(Array{Value("4006381333931")}));
    EXPECT_TRUE(s.text(S::barcodeEntry).isEmpty());  // the next product starts without it

    // Typed again for another product, the same code is refused as the add refuses it.
    fill(s, "Eau minérale", "2 000");
    s.setText(S::barcodeEntry, QStringLiteral("4006381333931"));
    w.run(s.save());
    // The code already belongs to the first product, so the count stays at 1.
    EXPECT_EQ(w.products().size(), 1u);
    EXPECT_EQ(refused.size(), 2);
}

TEST(EditorSave, OpeningStockIsAStockEntrySoTheTillSellsTheProductAtOnce) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    // Declared before the till because its callback writes here by reference, and so has to
    // outlive it. Each call replaces the list, which therefore holds the latest categories and not
    // a history.
    std::vector<QString> tillCategories;
    VisibleCategories till(w.cw.db(), w.cw.guard(), QStringLiteral("b1"), [&](const std::vector<docdb::Map>& shown) {
        tillCategories.clear();
        for (const docdb::Map& c : shown) tillCategories.push_back(c.value("id").toString());
    });
    S& s = w.open({w.shop(), std::nullopt, true, QStringLiteral("c1")});
    fill(s, "Jus de bissap", "5 000", "12");
    w.run(s.save());
    ASSERT_EQ(w.products().size(), 1u);
    const QString id = w.products()[0].id();
    // This 12 comes from the stock entry and not from the product's own write, which goes in with
    // 0.
    EXPECT_EQ(w.cw.data("produits/" + id).value(K::stock), Value(12));
    EXPECT_EQ(w.lastToast(), tr("product_added_success"));

    // The journal explains the figure: one entry of 12 for that product, in that shop.
    const auto moves = await(w.cw.db().collection(MouvementKeys::collection).get()).docs();
    ASSERT_EQ(moves.size(), 1u);
    const Map move = moves[0].data();
    EXPECT_EQ(move.value(MouvementKeys::typeMouvement), Value(Mouvement::entree));
    EXPECT_EQ(move.value(MouvementKeys::boutique).toMap().value("id"), Value("b1"));
    EXPECT_EQ(move.value(MouvementKeys::produitIds), Value(Array{Value(id)}));
    // The line holds the quantity moved next to a copy of the product taken before the move: 0 on
    // the copy plus 12 moved gives the 12 now on the product.
    const Array lines = move.value(MouvementKeys::lignes).toArray();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].toMap().value(MouvementKeys::stock), Value(12));
    EXPECT_EQ(lines[0].toMap().value(MouvementKeys::produit).toMap().value(K::stock), Value(0));  // as it was made
    // The entry is marked as applied, which agrees with the product already standing at 12.
    EXPECT_EQ(move.value(StockAppliedKeys::applied), Value(true));

    // The till shows its category, and the product in it, at once.
    EXPECT_TRUE(waitUntil([&] { return tillCategories == std::vector<QString>{"c1"}; }, "the till's categories"));
    // Counting the stored product under c1 ties the till's category to this product and not to
    // some other one.
    EXPECT_EQ(VisibleCategories::countedCategory(id, w.cw.data("produits/" + id), nullptr), "c1");

    // Without an opening stock nothing is moved and the product waits for its stock.
    fill(s, "Eau minérale", "2 000");
    w.run(s.save());
    // Still the single entry from the first product. The second save gets through without choosing
    // a category because the editor was opened on c1 and keeps it.
    EXPECT_EQ(await(w.cw.db().collection(MouvementKeys::collection).get()).docs().size(), 1u);
    ASSERT_EQ(w.products().size(), 2u);
}

// A create with an opening stock makes two writes, the product and then the stock movement. This
// lets the first in and refuses the second, so the product must stay at 0 and the user must be
// told.
TEST(EditorSave, AnOpeningStockThatDoesNotGoInIsSaid) {
    EditorWorld w(TestWorld::Options{.faulty = true});
    w.putCategory("c1", "BOISSONS");
    S& s = w.open({w.shop(), std::nullopt, true, QStringLiteral("c1")});
    fill(s, "Savon", "", "5");
    // The product's own write goes in; the movement's batch, held at its stock read, is refused.
    w.cw.world.faulty->setLatency(docdb::FaultyClient::Kind::DocumentRead, 3000);
    // The task is started but not yet waited for, so the test can step in between the two writes.
    // The slow document read holds the movement back long enough for that.
    QCoro::Task<void> saving = s.save();
    ASSERT_TRUE(waitUntil([&] { return w.products().size() == 1; }, "the product written")) << "the product written";
    // Commits are refused only once the product is seen stored; set any earlier, the failure could
    // stop the product's own write and test something else.
    w.cw.world.faulty->failWith(docdb::FaultyClient::Kind::Commit,
                                docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("refused")));
    w.run(std::move(saving));
    w.cw.world.faulty->clearFailure(docdb::FaultyClient::Kind::Commit);
    ASSERT_EQ(w.products().size(), 1u);
    EXPECT_EQ(w.products()[0].data().value(K::stock), Value(0));
    // Looks through all the toasts instead of the last one, so the check does not depend on the
    // order in which the messages come.
    EXPECT_TRUE(std::any_of(w.toasts.begin(), w.toasts.end(),
                            [](const auto& t) { return !t.success && t.message == tr("opening_stock_not_written"); }));
}

TEST(EditorSave, RequiredFieldsAndPriceRulesWriteNothing) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    S& s = w.open({w.shop(), std::nullopt, false, std::nullopt});
    // Nothing has been entered yet, and one attempt reports both missing fields: the check does
    // not stop at the first.
    w.run(s.save());
    EXPECT_FALSE(s.fieldError(S::nom).isEmpty());
    EXPECT_FALSE(s.fieldError(S::categorie).isEmpty());
    // The create entry counts as no choice.
    w.run(s.categories().choose(EditorRules::createCategoryValue));
    EXPECT_FALSE(s.categories().chooserValue());
    w.run(s.categories().choose("c1"));
    fill(s, "Savon", "5 000");
    // 5000 against 6000 breaks the price rule, which applies only while stock is tracked. Name and
    // category are filled in by now, so the price is what stops this save.
    s.setText(S::prixAchat, "6 000");
    w.run(s.save());
    EXPECT_EQ(w.toasts.back().message, tr("sale_price_must_exceed_purchase_price"));
    EXPECT_EQ(w.toasts.back().title, tr("sale_price_lower_than_purchase"));
    EXPECT_TRUE(w.products().empty());
    s.setText(S::seuilGros, "1a2");
    EXPECT_EQ(s.text(S::seuilGros), "12");  // digits only
}

TEST(EditorSave, RefusedWithoutTheProductRight) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    // The form below is complete and its price is valid, which leaves the role signed in here as
    // the reason for the refusal.
    w.cw.signInAs(QStringLiteral("Collaborateur"));
    S& s = w.open({w.shop(), std::nullopt, false, std::nullopt});
    w.run(s.categories().choose("c1"));
    fill(s, "Savon", "1 000");
    w.run(s.save());
    EXPECT_EQ(w.lastToast(), tr("action_not_permitted"));
    EXPECT_TRUE(w.products().empty());
}

TEST(EditorSave, DuplicateSheetAnswers) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    // Stored as "savon" and typed as "  Savon " below, so the match has to ignore case and outer
    // blanks. The category and shop are the same for both.
    w.cw.put("produits/p1", Map{{K::nom, "savon"}, {K::suivreStock, true}, {K::stock, 10}, {K::prixVente, 1000},
                                {K::categorie, Map{{"id", "c1"}, {"boutique", Map{{"id", "b1"}}}}}});
    S& s = w.open({w.shop(), std::nullopt, false, std::nullopt});
    // Fills the form from nothing, category included, because the merge further down clears the
    // entry and this editor was not opened on a category.
    const auto enter = [&] {
        w.run(s.categories().choose("c1"));
        fill(s, "  Savon ", "1 200", "5");
    };
    enter();
    // Dismissed: nothing saved, the entry stays.
    w.run(s.save());
    // No answer has been set on the ports yet, which stands for a sheet that was dismissed.
    EXPECT_EQ(w.ports.duplicateAsked, 1);
    EXPECT_EQ(w.products().size(), 1u);
    EXPECT_EQ(s.text(S::nom), "  Savon ");

    // Merged: the stock is added, the entry cleared.
    w.ports.duplicateAnswer = ProduitDuplicateAction::merge;
    w.run(s.save());
    // The 10 in stock plus the 5 entered make 15 on the existing product, with no second one
    // created.
    EXPECT_EQ(w.cw.data("produits/p1").value(K::stock), Value(15));
    EXPECT_EQ(w.lastToast(), tr("product_merged_success"));
    EXPECT_TRUE(s.text(S::nom).isEmpty());

    // Saved separately: a second product.
    enter();
    w.ports.duplicateAnswer = ProduitDuplicateAction::saveSeparately;
    w.run(s.save());
    // The answer changes the outcome for the very same entry: p1 stays and a new product is added
    // beside it.
    EXPECT_EQ(w.products().size(), 2u);
}

// A merge that cannot write its stock has to leave both sides as they were: the product keeps its
// 10, and the form keeps its entry so the user can try again.
TEST(EditorSave, MergeWithRefusedStockBatch) {
    EditorWorld w(TestWorld::Options{.faulty = true});
    w.putCategory("c1", "BOISSONS");
    w.cw.put("produits/p1", Map{{K::nom, "Savon"}, {K::suivreStock, true}, {K::stock, 10},
                                {K::categorie, Map{{"id", "c1"}, {"boutique", Map{{"id", "b1"}}}}}});
    S& s = w.open({w.shop(), std::nullopt, false, std::nullopt});
    w.run(s.categories().choose("c1"));
    fill(s, "Savon", "", "5");
    w.ports.duplicateAnswer = ProduitDuplicateAction::merge;
    // The refusal can be set before the save starts, as the product to merge into is already
    // stored; the create test has to wait for its product first.
    w.cw.world.faulty->failWith(docdb::FaultyClient::Kind::Commit,
                                docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("refused")));
    w.run(s.save());
    w.cw.world.faulty->clearFailure(docdb::FaultyClient::Kind::Commit);
    EXPECT_EQ(w.toasts.back().message, tr("stock_batch_failed"));
    EXPECT_FALSE(w.toasts.back().success);
    EXPECT_EQ(s.text(S::nom), "Savon");
    EXPECT_EQ(w.cw.data("produits/p1").value(K::stock), Value(10));
}

TEST(EditorSave, EditPatchesPricesIntoTheOnlyUnitAndWritesNoStock) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    const Map unit{{"nom", "Unité"}, {"quantite", 1}, {"prix_vente", 1000}};
    // The same product is stored anew for each round, with one sale unit and then with two. A new
    // price of 1500 goes into the unit when it is the only one; with two units the first keeps its
    // 1000.
    for (int units : {1, 2}) {
        Array list;
        for (int i = 0; i < units; ++i) list.push_back(Value(unit));
        const Map data{{K::nom, "Savon"}, {K::suivreStock, true}, {K::stock, 7}, {K::prixVente, 1000},
                       {K::conditionnements, list}, {K::roleCadeau, "base"},
                       {K::categorie, Map{{"id", "c1"}, {"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}}}};
        w.cw.put("produits/p1", data);
        S& s = w.open({w.shop(), Produit::fromJson("p1", data), false, std::nullopt});
        // The opening stock belongs to a create and is not offered on an edit.
        EXPECT_FALSE(s.showInitialStock());
        s.setText(S::prixVente, "1 500");
        // Another till sells meanwhile: the edit must not bring the stock back.
        w.cw.put("produits/p1", [&] { Map m = data; m.insert(K::stock, 6); return m; }());
        w.run(s.save());
        const Map stored = w.cw.data("produits/p1");
        // The editor was opened on a product with 7. Finding 6 shows that the save wrote back
        // neither the figure it had loaded nor one worked out from it.
        EXPECT_EQ(stored.value(K::stock), Value(6)) << units;
        EXPECT_EQ(stored.value(K::prixVente), Value(1500)) << units;
        const Array after = stored.value(K::conditionnements).toArray();
        EXPECT_EQ(after[0].toMap().value("prix_vente"), Value(units == 1 ? 1500 : 1000)) << units;
        EXPECT_EQ(w.lastToast(), tr("product_file_updated_success"));
    }
}

TEST(EditorSave, OpenedFromTheDetailScreenSavesThatProduct) {
    EditorWorld w;
    w.putCategory("c1", "BOISSONS");
    const Map data{{K::nom, "Savon"}, {K::suivreStock, true}, {K::stock, 7}, {K::prixVente, 1000},
                   {K::categorie, Map{{"id", "c1"}, {"nom", "BOISSONS"}, {"boutique", Map{{"id", "b1"}}}}}};
    w.cw.put("produits/p1", data);
    const LocalSessionUserSource& session = w.cw.world.session();
    // The detail screen gets the same database, guard and navigator as the test world, so the page
    // it opens is recorded there and the product is the one stored above.
    ProduitDetailState detail(StockSources{w.cw.world.db(), TestWorld::kv(), w.cw.world.clock, session, w.cw.world.guard(), w.cw.images, w.cw.world.http()}, Produit::fromJson("p1", data),
                              w.shop(), w.nav);
    detail.openEditor();
    ASSERT_EQ(w.nav.pages.size(), 1u);
    EXPECT_EQ(w.nav.pages[0].name, CatalogueRoutes::produitEditor);
    // The arguments are taken from the recorded page and handed to the editor below, so what is
    // tested is what the detail screen really passes and not a copy built by hand.
    const ProduitEditorArgs* args = w.nav.pages[0].routeArgs<ProduitEditorArgs>();
    ASSERT_TRUE(args);
    ASSERT_FALSE(args->isNew());

    S& s = w.open(*args);
    s.setText(S::prixVente, "1 500");
    w.run(s.save());
    EXPECT_EQ(w.lastToast(), tr("product_file_updated_success"));
    EXPECT_EQ(w.cw.data("produits/p1").value(K::prixVente), Value(1500));
    EXPECT_EQ(w.products().size(), 1u);  // the same product, not a second one
}

// Saving a laundry product resets figures left over from before, even when the user changes
// nothing: stock 3 and purchase price 400 become 0, and the critical threshold 2 becomes null. An
// ordinary edit leaves stock alone.
TEST(EditorSave, LaundryEditStoresNoStock) {
    EditorWorld w;
    w.putCategory("c1", "LINGE");
    const Map data{{K::nom, "Chemise"}, {K::suivreStock, false}, {K::stock, 3}, {K::prixAchat, 400}, {K::seuilCritique, 2},
                   {K::categorie, Map{{"id", "c1"}, {"boutique", Map{{"id", "b1"}}}}}};
    w.cw.put("produits/p1", data);
    S& s = w.open({w.shop(QStringLiteral("Pressing & blanchisserie")), Produit::fromJson("p1", data), false, std::nullopt});
    // The purchase price is not shown for a laundry, so the user could not clear the old 400 by
    // hand; the save has to do it.
    EXPECT_FALSE(s.showPurchasePrice());
    w.run(s.save());
    const Map stored = w.cw.data("produits/p1");
    EXPECT_EQ(stored.value(K::stock), Value(0));
    EXPECT_EQ(stored.value(K::prixAchat), Value(0));
    EXPECT_TRUE(stored.value(K::seuilCritique).isNull());
    EXPECT_EQ(stored.value(K::suivrePeremption), Value(false));
}

// Runs a create with stock, barcode and picture and then an edit of that product, all without a
// connection, and checks after reconnecting that both sets of changes are there together.
TEST(EditorEndToEnd, OfflineCreateAndEditThenReconnect) {
    EditorWorld w(TestWorld::Options{.faulty = true});
    w.putCategory("c1", "SAVONS");
    // The database client and the reachability report are switched separately; both have to go off
    // here and come back on below for the two to agree.
    w.cw.world.faulty->setReachable(false);
    w.cw.world.reach->setReachable(false);
    S& s = w.open({w.shop(), std::nullopt, false, std::nullopt});
    // The category was put in before the connection was cut and has to be readable without it, or
    // nothing could be chosen.
    ASSERT_EQ(s.categories().list().size(), 1u);
    w.run(s.categories().choose("c1"));
    fill(s, "Savon noir", "2 500", "20");
    w.run(s.barcodes().tryAdd("4006381333931"));
    // The picker's answer has to be set before the picture is selected, since selecting asks for
    // it.
    w.picker.answer = pictureFile(w.cw.world.folder());
    w.run(s.picture().selectImage(PictureSource::gallery));
    w.run(s.save());
    ASSERT_EQ(w.lastToast(), tr("product_added_success"));
    ASSERT_EQ(w.products().size(), 1u);
    const QString id = w.products()[0].id();

    // The edit starts from the product as stored while offline, before the connection returns.
    S& edit = w.open({w.shop(), Produit::fromJson(id, w.cw.data("produits/" + id)), false, std::nullopt});
    edit.setText(S::description, "Au beurre de karité");
    w.run(edit.save());
    w.cw.world.faulty->setReachable(true);
    w.cw.world.reach->setReachable(true);
    // Lets the work that was held back run, so that the check at the end can expect no commit
    // still waiting.
    w.cw.spin();

    const Map stored = w.cw.data("produits/" + id);
    EXPECT_EQ(stored.value(K::nom), Value("Savon noir"));
    EXPECT_EQ(stored.value(K::prixVente), Value(2500));
    // The 20 entered on the create is still there, so the later edit of the description did not
    // reset it.
    EXPECT_EQ(stored.value(K::stock), Value(20));
    EXPECT_EQ(stored.value(K::description), Value("Au beurre de karité"));
    EXPECT_EQ(stored.value(K::codeBarres), Value(Array{Value("4006381333931")}));
    EXPECT_TRUE(stored.value(K::image).toString().startsWith("dorvik-storage://local/")) << stored.value(K::image).toString().toStdString();
    EXPECT_EQ(w.cw.world.faulty->pendingCommits(), 0);
}

// A picture that cannot be uploaded does not cost the user the product: it is stored with the
// placeholder image and both facts are said, the failure and the success.
TEST(EditorSave, NewProductWhosePictureFailsStaysWithThePlaceholder) {
    EditorWorld w;
    w.putCategory("c1", "SAVONS");
    S& s = w.open({w.shop(), std::nullopt, false, std::nullopt});
    w.run(s.categories().choose("c1"));
    fill(s, "Savon noir", "2 500");
    w.picker.answer = w.cw.world.folder() + "/gone.jpg";  // no such file: the upload fails
    w.run(s.picture().selectImage(PictureSource::gallery));
    w.run(s.save());
    ASSERT_EQ(w.products().size(), 1u);
    EXPECT_TRUE(w.products()[0].data().value(K::image).toString().contains(ProduitDefaults::placeholderMarker));
    std::vector<QString> said;
    for (const auto& t : w.toasts) said.push_back(t.message);
    // The failure is searched for among all the messages because the success toast comes last and
    // would hide it from a check on the last one.
    EXPECT_NE(std::find(said.begin(), said.end(), tr("image_upload_failed")), said.end());
    EXPECT_EQ(w.lastToast(), tr("product_added_success"));
}

TEST(EditorPage, CategoriesThatCannotBeReadSaySo) {
    EditorWorld w(TestWorld::Options{.faulty = true});
    w.putCategory("c1", "SAVONS");
    const docdb::Error broken(docdb::Code::Internal, QStringLiteral("disk I/O error"));
    // One-off reads and listening are both made to fail, so the categories cannot arrive by either
    // way. This comes before the editor is opened, because the error is expected from the opening
    // alone, with nothing saved or chosen.
    w.cw.world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, broken);
    w.cw.world.faulty->failWith(docdb::FaultyClient::Kind::Listen, broken);
    S& s = w.open({w.shop(), std::nullopt, false, std::nullopt});
    EXPECT_EQ(s.categories().entries().size(), 1u);  // the create entry only
    ASSERT_FALSE(w.toasts.empty());
    EXPECT_FALSE(w.toasts.back().success);
    EXPECT_EQ(w.toasts.back().title, tr("error"));
}

TEST(EditorSave, ASavedProductIsNamedAndItsSaleUnitsAreOneTapAway) {
    EditorWorld w;
    w.putCategory("c1", "MATÉRIAUX");
    S& s = w.open({w.shop(), std::nullopt, true, QStringLiteral("c1")});
    EXPECT_FALSE(s.saleUnitsTarget()) << "a product not yet saved has no sheet to hold its units";
    fill(s, "Ciment", "80 000");
    w.run(s.save());
    ASSERT_EQ(w.products().size(), 1u);
    const QString id = w.products()[0].id();
    // The form is cleared after the create, so the saved product is held apart from the fields; it
    // is what opening the sale units works from.
    ASSERT_TRUE(s.saved());
    EXPECT_EQ(s.saved()->nom, "Ciment") << "the cleared form says which product went in";
    EXPECT_TRUE(s.text(S::nom).isEmpty());

    s.openSaleUnits();
    ASSERT_EQ(w.nav.pushed.size(), 1u);
    EXPECT_EQ(w.nav.pushed[0].first, CatalogueRoutes::produitDetail);
    // The route carries its arguments as a map, so they are read back from it here; the product
    // must keep its id on the way or the units would go to the wrong sheet.
    const std::optional<ProduitDetailArgs> args = ProduitDetailArgs::fromMap(w.nav.pushed[0].second);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->produit.id, id);

    // On its sheet the carton of 12 is made over the unit.
    const LocalSessionUserSource& session = w.cw.world.session();
    ProduitDetailState detail(StockSources{w.cw.world.db(), TestWorld::kv(), w.cw.world.clock, session, w.cw.world.guard(), w.cw.images,
                                           w.cw.world.http()},
                              args->produit, args->boutique, w.nav);
    // The unit is made first because the carton refers to it by id. The carton counts 12 of a unit
    // that itself counts 1, which gives the total of 12 checked below.
    SaleUnitForm::Input unite{"Unité", 80000, 0, QString(), "1", QString()};
    const SaleUnitForm::Outcome first = detail.saveUnit(unite, std::nullopt);
    ASSERT_TRUE(first.ok());
    SaleUnitForm::Input carton{"Carton", 900000, 0, QString(), "12", first.unit.value("id").toString()};
    ASSERT_TRUE(detail.saveUnit(carton, std::nullopt).ok());
    // The outcomes above are returned directly, without a task to wait for, so the clock is moved
    // on before the stored units are read.
    w.cw.world.clock.advance(100);
    const Array units = w.cw.data("produits/" + id).value(K::conditionnements).toArray();
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(units.back().toMap().value("nom"), Value("Carton"));
    EXPECT_EQ(units.back().toMap().value("total_unite"), Value(12)) << "a carton counts 12 units of stock";

    // Only the name is missing, as the category is kept from the opening. The refused save must
    // also drop the product remembered from before, or the form would go on naming Ciment.
    fill(s, "", "1 000");
    w.run(s.save());
    EXPECT_FALSE(s.saved()) << "a refused save names nothing";
}
