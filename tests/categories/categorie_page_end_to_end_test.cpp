/*
 * Plays one working session over the category page's state classes on a single store, from the
 * creation of a category to coded, priced and pictured products. Steps feed one another: the saved
 * category is selected in the panel, the panel's products go to the wizard, and the products
 * handed to the port go to the barcode reader. The order matters, since later steps use ids and
 * lists produced by earlier ones. The store and the panel's grid are compared along the way, and a
 * last loop reads both products again.
 */
#include "categories/barcode_reader_state.h"
#include "categories/categorie_actions_state.h"
#include "categories/categorie_edit_sheet_state.h"
#include "categories/categorie_produits_state.h"
#include "categories/price_update_wizard_state.h"
#include "categories_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "foundation/write_guard_service.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace K = ProduitKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// Answers a duplicate question with yes at once, so that saving the sheet cannot wait for a
// dialog.
struct YesPorts : CategorieEditSheetPorts {
    QCoro::Task<bool> confirmDuplicate(QString) override { co_return true; }
};

// Keeps what the bulk actions hand on: the price action and the reader's products.
struct HandOver : CategorieActionsPorts {
    int prices = 0;
    std::vector<Produit> scanned;
    void updatePrices() override { ++prices; }
    void selectImage() override {}
    void openEditor(ProduitEditorArgs) override {}
    void openMouvement(Map) override {}
    void openSwitchSheet(CategorieSwitch) override {}
    void openBarcodeSheet() override {}
    void openSelection(CategorieSwitch, std::vector<Produit>) override {}
    // Keeps the list in the order it was handed over; the reader is built from it later and the
    // expected codes are matched by position.
    void openBarcodeScanner(std::vector<Produit> p) override { scanned = std::move(p); }
    void openBarcodeManagement(std::vector<Produit>) override {}
};

// Waits on the world's clock until the task is ready and only then awaits it, for work that needs
// that clock to move. A void task has no result to hold, hence the two branches. Both spin before
// returning, so the caller sees the grid and the store after queued work has run.
template <typename T>
T drive(CatalogueWorld& cw, QCoro::Task<T> task) {
    waitOrFail(cw.world.clock, 100, [&] { return task.isReady(); }, "the task to finish");
    if constexpr (std::is_void_v<T>) {
        await(std::move(task));
        CatalogueWorld::spin();
    } else {
        T out = await(std::move(task));
        CatalogueWorld::spin();
        return out;
    }
}

// Reads one field from the grid's rows, in grid order. Booleans are spelled out as "true" or
// "false", so a switch such as the VAT flag can be compared as a list of strings.
QStringList column(QueryListModel* grid, const QString& key) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const Value v = grid->document(r).data().value(key);
        out << (v.isBool() ? QString(v.toBool() ? "true" : "false") : v.toString());
    }
    return out;
}
}  // namespace

// The page complete, headless on the embedded engine: a new category, two products from its
// empty panel, VAT for the category, one repriced in the wizard, a code each with the reader,
// one picture copied to the other; the store holds each change and the panel follows live.
TEST(CategoriePageEndToEnd, BoissonsFromNothingToCodedPricedAndPictured) {
    AppTranslations::setLocale("fr_FR");
    CategoriesWorld w;
    YesPorts yes;
    CategorieEditSheetState sheet(w.cw.session, w.cw.db(), w.cw.guard(), w.cw.storage.get(), CategoriesWorld::shop(), std::nullopt, yes);
    sheet.setNom("BOISSONS");
    ASSERT_EQ(await(sheet.save()), CategorieEditSheetState::Outcome::saved);
    CatalogueWorld::spin();
    // The test does not choose the id of the new category, so the document is read back from the
    // store and its id is used from here on.
    const auto stored = await(w.cw.db().collection("categories").get()).docs();
    ASSERT_EQ(stored.size(), 1u);
    const Categorie boissons = Categorie::fromJson(stored[0].id(), stored[0].data());

    auto page = w.open();
    // The panel state works on the page, so it is declared after it and destroyed before it.
    CategorieProduitsState produits(*page, ProduitBulkWriter(w.cw.session, w.cw.db(), w.cw.world.guard()));
    page->select(boissons);
    CatalogueWorld::spin();
    ASSERT_TRUE(produits.grid());
    EXPECT_EQ(produits.grid()->rowCount(), 0);

    // The empty panel's button opens the editor with the category; the editor stores these.
    const std::optional<ProduitEditorArgs> args = produits.addProductArgs();
    ASSERT_TRUE(args);
    ASSERT_EQ(args->categorieId, std::optional<QString>(boissons.id));
    // Both products embed this map, with the category's id and name and the shop's id inside it. A
    // product put without it would not belong to the category that the panel shows.
    const Map categorie{{"id", boissons.id}, {"nom", boissons.nom}, {"boutique", Map{{"id", "b1"}}}};
    w.cw.put("produits/coca", Map{{K::nom, "Coca-Cola 33 cl"}, {K::prixVente, 5000}, {K::prixAchat, 3000},
                                  {K::image, "https://cdn.example/coca.jpg"}, {K::categorie, categorie}});
    // Stored without a picture, unlike coca, so that the copy near the end has something to
    // change.
    w.cw.put("produits/fanta", Map{{K::nom, "Fanta 33 cl"}, {K::prixVente, 5000}, {K::prixAchat, 3000},
                                   {K::categorie, categorie}});
    CatalogueWorld::spin();
    EXPECT_EQ(produits.grid()->rowCount(), 2) << "the panel shows the new products live";

    // Declared before actions, which reports into it, so it also outlives actions.
    HandOver ports;
    CategorieActionsState actions(boissons, CategoriesWorld::shop(), ProduitBulkWriter(w.cw.session, w.cw.db(), w.cw.world.guard()), ports);
    // One call switches the flag on both products, and the open grid must show it without a new
    // selection.
    drive(w.cw, actions.switchAll(CategorieSwitch::tva, true));
    EXPECT_EQ(column(produits.grid(), K::tva), (QStringList{"true", "true"}));

    const auto forPrices = drive(w.cw, produits.productsForPrices(boissons));
    ASSERT_TRUE(forPrices);
    ASSERT_EQ(forPrices->size(), 2u);
    PriceUpdateWizardState wizard(*forPrices, CategoriesWorld::shop(), ProduitBulkWriter(w.cw.session, w.cw.db(), w.cw.world.guard()));
    // The wizard's order is not assumed: the id comes from the page it currently shows, and the
    // price is later looked up under that id.
    const QString first = wizard.products()[size_t(wizard.currentIndex())].id;
    // The typed text holds a grouping space; the stored value must be the number 6500.
    wizard.setSaleText(first, "6 500");
    wizard.updateAndNext();
    // Skipping on the second and last product leaves its prices alone and ends the wizard.
    wizard.skip();
    CatalogueWorld::spin();
    EXPECT_EQ(w.cw.data("produits/" + first).value(K::prixVente), Value(6500));

    // The action does not open a reader itself. It passes the products to the port, and this fills
    // ports.scanned for the next step.
    drive(w.cw, actions.openBarcodes(false));
    ASSERT_EQ(ports.scanned.size(), 2u);
    BarcodeReaderState reader(w.cw.session, w.cw.db(), w.cw.guard(), ports.scanned, CategoriesWorld::shop());
    const QString firstCoded = ports.scanned[0].id, secondCoded = ports.scanned[1].id;
    // The two codes are taken one after the other with no selection in between: the reader moves
    // on by itself, so the first code belongs to scanned[0] and the second to scanned[1].
    drive(w.cw, reader.takeCode("4006381333931"));
    drive(w.cw, reader.takeCode("5901234123457"));
    // A code is stored as text inside an array, so the comparison is with a list of one string and
    // not with a number.
    EXPECT_EQ(w.cw.data("produits/" + firstCoded).value(K::codeBarres), Value(Array{Value("4006381333931")}));
    EXPECT_EQ(w.cw.data("produits/" + secondCoded).value(K::codeBarres), Value(Array{Value("5901234123457")}));

    // The source is read from the store again, so it carries the fields written by the steps
    // before.
    const Produit coca = Produit::fromJson("coca", w.cw.data("produits/coca"));
    const std::vector<Produit> targets = drive(w.cw, produits.copyTargets(coca));
    // Two products share the category and the source is not its own target, which leaves one.
    ASSERT_EQ(targets.size(), 1u);
    drive(w.cw, produits.copyImage(coca, targets));
    EXPECT_EQ(column(produits.grid(), K::image),
              (QStringList{"https://cdn.example/coca.jpg", "https://cdn.example/coca.jpg"}));

    // Reading both documents once more shows that no later step undid an earlier one: VAT, picture
    // and code must stand side by side.
    for (const char* id : {"coca", "fanta"}) {
        const Map m = w.cw.data(QStringLiteral("produits/") + id);
        EXPECT_EQ(m.value(K::tva), Value(true)) << id;
        EXPECT_EQ(m.value(K::image), Value("https://cdn.example/coca.jpg")) << id;
        EXPECT_EQ(m.value(K::codeBarres).toArray().size(), 1u) << id;
    }
}
