// The new product from an unknown code: the categories offered, the checks of its fields, the
// prices in the shop's currency, and the category made in the count as the commit writes it.
#include "inventaire_scan_sheet_fixture.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {
// Tests the dialog in two ways: alone through dialog(), and inside a scan sheet through open(),
// where its result becomes a line of the count.
class InventaireNewProductStateTest : public InventaireScanSheetFixture {
protected:
    std::unique_ptr<InventaireNewProductState> dialog(std::vector<Categorie> fromSheet = {}, bool canCreateCategory = true,
                                                      Boutique b = shop()) {
        auto d = std::make_unique<InventaireNewProductState>(controlSources(), std::move(b), ean(9), std::move(fromSheet), canCreateCategory);
        // The selection depends on the loaded categories, so callers get the dialog once loading
        // has ended. EXPECT is used because a fatal ASSERT cannot return from a function that has
        // a result.
        EXPECT_TRUE(waitUntil([&] { return !d->loading(); }, "the categories"));
        return d;
    }
    void storeCategory(const QString& id, const QString& nom) {
        set("categories/" + id, Map{{"nom", nom}, {"description", ""}, {"boutique", shopMap("B1")}});
    }
    std::vector<docdb::DocumentSnapshot> categories() { return await(world.db().collection("categories").get()).docs(); }
};
}  // namespace

TEST_F(InventaireNewProductStateTest, WithoutAnyCategoryOnlyTheNewOneIsOfferedWithItsField) {
    auto d = dialog();
    EXPECT_TRUE(d->categories().empty());
    EXPECT_EQ(d->selection(), InventaireNewProductState::newCategoryValue);
    EXPECT_TRUE(d->showsNewCategoryField());
    // The fields are, in order, name, new category, sale price, purchase price and quantity. Here
    // the category is the empty one.
    EXPECT_FALSE(d->submit({"Savon", "", "", "", "2"}));
    EXPECT_EQ(d->error(), tr("inventory_category_required"));

    // Nor may one be made without the category right.
    auto refused = dialog({}, false);
    // Without the right there is no field, and a category name passed in anyway does not get the
    // product through.
    EXPECT_FALSE(refused->showsNewCategoryField());
    EXPECT_FALSE(refused->submit({"Savon", "Hygiène", "", "", "2"}));
    EXPECT_EQ(refused->error(), tr("inventory_category_required"));
}

TEST_F(InventaireNewProductStateTest, TheFieldsAreCheckedInOrderAndAnExistingNameIsReused) {
    storeCategory("c-boissons", "Boissons");
    storeCategory("c-alim", "alimentation");
    auto d = dialog();
    ASSERT_EQ(d->categories().size(), 2u);
    // Plain character order would put the capital B first. The first category in the list is also
    // the one selected at the start.
    EXPECT_EQ(d->categories()[0].nom, "alimentation");
    EXPECT_EQ(d->selection(), "c-alim");
    EXPECT_FALSE(d->showsNewCategoryField());

    struct Case {
        InventaireNewProductState::Fields f;
        const char* error;
    };
    // Each row breaks one field and keeps the others valid, so the message can be tied to it. A
    // quantity must be a whole number of zero or more: "2,5" is refused here, while "0" passes
    // below.
    for (const Case& c : std::vector<Case>{{{"  ", "", "100", "", "2"}, "inventory_product_name_required"},
                                           {{"Savon", "", "100", "", ""}, "inventory_scan_qty_invalid"},
                                           {{"Savon", "", "100", "", "-1"}, "inventory_scan_qty_invalid"},
                                           {{"Savon", "", "100", "", "2,5"}, "inventory_scan_qty_invalid"}}) {
        EXPECT_FALSE(d->submit(c.f)) << c.error;
        EXPECT_EQ(d->error(), tr(c.error));
    }
    d->select(InventaireNewProductState::newCategoryValue);
    // Changing the selection clears the message of the last refusal.
    EXPECT_TRUE(d->error().isEmpty());
    EXPECT_TRUE(d->showsNewCategoryField());
    // The new category is selected, yet "  bOISSONS " matches Boissons once spaces and case are
    // set aside, so the stored category is taken.
    ASSERT_TRUE(d->submit({" Savon Lux ", "  bOISSONS ", "", "", "0"}));
    const InventaireNewProductDraft& draft = *d->draft();
    EXPECT_EQ(draft.nom, "Savon Lux");
    EXPECT_EQ(draft.categorie.value("id").toString(), "c-boissons");
    // No id here means the draft asks for no category to be created.
    EXPECT_FALSE(draft.nouvelleCategorieId);
    EXPECT_EQ(draft.prixVente, 0);
    EXPECT_EQ(draft.quantite, 0);
}

TEST_F(InventaireNewProductStateTest, PricesAreMoneyOfTheShopsCurrency) {
    Boutique dollars = shop();
    dollars.devise = QStringLiteral("USD");
    struct Case {
        QString devise, text;
        qint64 stored;
    };
    // Dollars are held in hundredths, with a dot or a comma as the decimal sign: "12,5" gives
    // 1250. Francs have no smaller unit and a space may group the digits: "1 500" gives 1500.
    // Empty, negative or unreadable text becomes 0 instead of an error.
    for (const Case& c : std::vector<Case>{{"USD", "12.50", 1250}, {"USD", "12,5", 1250}, {"USD", "", 0}, {"USD", "-3", 0},
                                           {"GNF", "1 500", 1500}, {"GNF", "abc", 0}})
        EXPECT_EQ(InventaireNewProductState::parseMoney(c.text, c.devise), c.stored) << c.devise.toStdString() << " " << c.text.toStdString();

    auto d = dialog({}, true, dollars);
    ASSERT_TRUE(d->submit({"Savon", "Hygiène", "12.50", "8.05", "1"}));
    EXPECT_EQ(d->draft()->prixVente, 1250);
    EXPECT_EQ(d->draft()->prixAchat, 805);
}

TEST_F(InventaireNewProductStateTest, ACategoryMadeInTheCountIsOfferedAgainAndWrittenOnce) {
    auto& s = open();
    create(ean(60), {"Savon Lux", "Hygiène", "1500", "900", "3"});
    const InventaireScanLine first = s.lines()[0];
    ASSERT_TRUE(first.isNew);
    ASSERT_TRUE(first.nouvelleCategorieId);
    // The product already points at the id chosen for its category, although that category has not
    // been stored yet.
    EXPECT_EQ(first.produit.categorie.value("id").toString(), *first.nouvelleCategorieId);
    EXPECT_EQ(first.produit.prixVente, 1500);

    // The second dialog offers it from the lines; its name typed again is that category.
    s.enqueue(ean(61));
    ASSERT_TRUE(asked(Dialog::unknown));
    s.answerUnknown(Answer::create);
    // The order is fixed: an unknown code opens the first question, answering create opens the
    // product dialog, and newProduct() is used after that.
    ASSERT_TRUE(asked(Dialog::newProduct));
    ASSERT_TRUE(waitUntil([&] { return !s.newProduct()->loading(); }, "the categories"));
    // Nothing has been saved, so this single category can come from the first line alone.
    ASSERT_EQ(s.newProduct()->categories().size(), 1u);
    EXPECT_EQ(s.newProduct()->categories()[0].id, *first.nouvelleCategorieId);
    s.newProduct()->select(InventaireNewProductState::newCategoryValue);
    ASSERT_TRUE(s.newProduct()->submit({"Savon Dove", " hygiène", "", "", "2"}));
    settle();
    // The newest line comes first, which puts Savon Lux at index 1 for the removal below.
    ASSERT_EQ(names(), (QStringList{"Savon Dove", "Savon Lux"}));
    // The second line uses the same category but does not carry its creation, since the first line
    // already does.
    EXPECT_FALSE(s.lines()[0].nouvelleCategorieId);
    EXPECT_EQ(s.lines()[0].produit.categorie.value("id").toString(), *first.nouvelleCategorieId);

    // The line that carried it goes: the next one carries it, and the save writes it.
    s.removeLine(1);
    ASSERT_EQ(names(), QStringList{"Savon Dove"});
    // Without this handover the save would write a product whose category does not exist.
    EXPECT_EQ(s.lines()[0].nouvelleCategorieId, first.nouvelleCategorieId);
    s.save();
    ASSERT_TRUE(waitUntil([&] { return inventaires().size() == 1; }, "the save"));
    const auto written = categories();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].id(), *first.nouvelleCategorieId);
    // The name is the one typed first, not the " hygiène" of the second dialog.
    EXPECT_EQ(written[0].data().value("nom").toString(), "Hygiène");
    const docdb::DocumentSnapshot product = get("produits/" + s.lines()[0].produit.id);
    ASSERT_TRUE(product.exists());
    // The quantity entered in the dialog, 2, becomes the new product's stock.
    EXPECT_EQ(product.data().value("stock").toInt(), 2);
    EXPECT_EQ(product.data().value("categorie").toMap().value("id").toString(), *first.nouvelleCategorieId);
}

TEST_F(InventaireNewProductStateTest, CancellingMakesNoLineAndScanningGoesOn) {
    // ean(1) belongs to a stored product and ean(60) to none, so the first scan must ask and the
    // last one can count directly.
    coded("p1", 10, ean(1));
    auto& s = open();
    s.enqueue(ean(60));
    ASSERT_TRUE(asked(Dialog::unknown));
    s.answerUnknown(Answer::create);
    ASSERT_TRUE(asked(Dialog::newProduct));
    s.newProduct()->cancel();
    settle();
    EXPECT_EQ(s.dialog(), Dialog::none);
    // An open question holds the scanning back, so cancelling has to release it as well as close
    // the dialog.
    EXPECT_FALSE(s.paused());
    EXPECT_TRUE(s.lines().empty());
    // A known code scanned afterwards gives the only line, which shows that the cancelled one left
    // nothing behind.
    count(ean(1), 1);
    EXPECT_EQ(names(), QStringList{"Produit p1"});
}
