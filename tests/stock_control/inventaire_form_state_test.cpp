// The typed count's two sheets without widgets: the places offered, what "next" refuses, the
// count fields of a product and of its packagings, the stock of the counted place followed live,
// and what the save stores from them.
#include "inventaire_fixture.h"

#include "foundation/app_translations.h"
#include "support/wait_until.h"
#include "stock_control/inventaire_form_state.h"
#include "stock_control/inventaire_page_state.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

class InventaireFormStateTest : public InventaireFixture {
protected:
    // The warehouses are loaded before the form is handed over, so a test that wants W1 offered
    // calls withWarehouse() first.
    std::unique_ptr<InventaireFormState> form() {
        auto f = std::make_unique<InventaireFormState>(controlSources(), shopOf("B1"));
        await(f->loadEntrepots());
        return f;
    }
    // The shop reference is what ties W1 to B1.
    void withWarehouse() { warehouse("W1", "Dépôt Matoto", Array{shopRef("B1", "Boutique B1")}); }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromLatin1(key)); }
};

}  // namespace

TEST_F(InventaireFormStateTest, AShopWithoutWarehousesCountsOnlyItsFloor) {
    auto f = form();
    EXPECT_FALSE(f->offersEntrepot());
    // With no warehouse to offer, the request changes nothing and the form stays on the floor.
    f->chooseEntrepotMode();
    EXPECT_EQ(f->mode(), InventaireFormState::Mode::rayon);
    EXPECT_TRUE(f->pickerLocation().isRayon());
}

TEST_F(InventaireFormStateTest, TheWarehouseMustBeChosenAndTheFloorForgetsIt) {
    withWarehouse();
    const Produit p1 = stocked("p1", 3);
    auto f = form();
    ASSERT_TRUE(f->offersEntrepot());
    f->setProduits({p1});
    f->chooseEntrepotMode();
    EXPECT_TRUE(f->pickerLocation().isRayon()) << "until a warehouse is chosen the picker shows the floor";
    // A product is already chosen, so the missing warehouse is the one thing left to refuse.
    // next() returns the refusal, or nothing when it moves on, which is why EXPECT_FALSE on it
    // elsewhere means success.
    std::optional<InventaireFormState::Refusal> refused = f->next();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, tr("error"));
    EXPECT_EQ(refused->message, tr("select_warehouse"));
    EXPECT_FALSE(f->onQuantities());

    f->chooseEntrepot("W1");
    EXPECT_EQ(f->pickerLocation().entrepotId, std::optional<QString>("W1"));
    EXPECT_EQ(f->pickerLocation().entrepotNom, std::optional<QString>("Dépôt Matoto"));
    // Going to the floor drops the warehouse id, so a return to warehouse mode cannot quietly
    // reuse W1.
    f->chooseRayon();
    EXPECT_FALSE(f->entrepotId());
    f->chooseEntrepotMode();
    EXPECT_TRUE(f->next()) << "back in the warehouse, one must be chosen again";
    f->chooseEntrepot("W1");
    EXPECT_FALSE(f->next());
    ASSERT_TRUE(f->emplacement());
    EXPECT_EQ(f->emplacement()->entrepotId, std::optional<QString>("W1"));
}

TEST_F(InventaireFormStateTest, NextWithoutAProductIsRefusedAndKeepsTheChoices) {
    auto f = form();
    f->setNote("Fin de mois");
    const std::optional<InventaireFormState::Refusal> refused = f->next();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, tr("empty_product_list"));
    EXPECT_EQ(refused->message, tr("must_choose_at_least_one_article"));
    EXPECT_EQ(f->note(), std::optional<QString>("Fin de mois"));
}

TEST_F(InventaireFormStateTest, EachPackagingHasItsFieldAndEveryFieldStartsAtZero) {
    const Map unit = unite("Unité", 1);
    // The carton names the unit as its base, with 12 units in each. The unit itself has no base.
    const Produit boxed = stocked("p1", 0, Array{Value(unit), Value(unite("Carton", 12, Value(unit)))});
    const Produit plain = stocked("p2", 5);
    auto f = form();
    f->setProduits({boxed, plain});
    ASSERT_FALSE(f->next());
    const std::vector<InventaireFormState::Champ> b = InventaireFormState::champsOf(boxed);
    ASSERT_EQ(b.size(), 2u);
    // A packaging without a base is labelled as the unit, and one with a base shows its factor and
    // the base's name.
    EXPECT_EQ(b[0].label, "Unité (unité)");
    EXPECT_EQ(b[1].label, "Carton (12 × Unité)");
    EXPECT_EQ(b[1].keypadTitle, "Quantité en Carton");
    // The key is built from the product id and the packaging name by the service's own function,
    // so what the form stores under it is what the service looks up at the save.
    EXPECT_EQ(b[1].key, InventaireService::champ("p1", "Carton"));
    const std::vector<InventaireFormState::Champ> p = InventaireFormState::champsOf(plain);
    ASSERT_EQ(p.size(), 1u);
    // A product without packagings has a single field that needs no label, so the keypad title
    // names the product instead.
    EXPECT_EQ(p[0].label, "");
    EXPECT_EQ(p[0].keypadTitle, "Quantité pour Produit p2");
    // Two packagings of p1 and the single field of p2 make three.
    EXPECT_EQ(f->champs().size(), 3);
    for (const QString& v : f->champs()) EXPECT_EQ(v, "0");
    EXPECT_TRUE(InventaireFormState::stockLow(boxed.stock)) << "a stock of 0 shows in red";
    EXPECT_FALSE(InventaireFormState::stockLow(plain.stock));
}

TEST_F(InventaireFormStateTest, TheSavedCountIsWhatTheFieldsHold) {
    const Map unit = unite("Unité", 1);
    const Produit boxed = stocked("p1", 8, Array{Value(unit), Value(unite("Boîte", 12, Value(unit)))});
    const Produit keypad = stocked("p2", 2);
    const Produit untouched = stocked("p3", 9);
    auto f = form();
    f->setProduits({boxed, keypad, untouched});
    ASSERT_FALSE(f->next());
    f->setChamp(InventaireService::champ("p1", "Unité"), "3");
    f->setChamp(InventaireService::champ("p1", "Boîte"), "2");
    // setChamp() takes a number as well as text, and the two lines above use text.
    f->setChamp(InventaireService::champ("p2"), qint64(7));  // the keypad's answer on a phone
    InventairePageState page(controlSources(), shopOf("B1"));
    ASSERT_TRUE(await(page.saveInventaire(f->submission())));
    const std::vector<docdb::DocumentSnapshot> stored = inventaires();
    ASSERT_EQ(stored.size(), 1u);
    const Array lignes = stored.front().data().value("lignes").toArray();
    ASSERT_EQ(lignes.size(), 3u);
    // Packagings are added up in base units: 3 × 1 + 2 × 12 = 27.
    EXPECT_EQ(lignes[0].toMap().value("nouveau_stock"), Value(27));
    // Next to the total, the line keeps the counts as typed for each packaging, not turned into
    // units.
    EXPECT_EQ(lignes[0].toMap().value("conditionnements"), Value(Map{{"Unité", 3}, {"Boîte", 2}}));
    EXPECT_EQ(lignes[1].toMap().value("nouveau_stock"), Value(7));
    EXPECT_EQ(lignes[2].toMap().value("nouveau_stock"), Value(0)) << "a field left untouched counts 0";
    // The zero reaches the stock as well: p3 had 9 before the save.
    EXPECT_EQ(stockOf("p3"), 0);
    EXPECT_EQ(stored.front().data().value("emplacement").toMap().value("type"), Value("rayon"));
}

TEST_F(InventaireFormStateTest, TheQuantitiesSheetFollowsTheStockOfItsPlaceAndTheSaveSetsTheCount) {
    withWarehouse();
    // This copy stays at 70 through both cases, so a sheet that showed the product's own figure
    // would fail against the warehouse's 8 and the later sales.
    const Produit riz = stocked("p1", 70);  // as the picker loaded it
    row("p1", "W1", 8);
    struct Case {
        const char* name;
        bool warehouse;
        qint64 before, afterSale;
    };
    // The cases share one store and their order matters: the floor case leaves p1 at 65, which the
    // last check of the warehouse case relies on.
    for (const Case& c : {Case{"shop floor", false, 70, 68}, Case{"warehouse", true, 8, 6}}) {
        auto f = form();
        f->setProduits({riz});
        // Choosing W1 is enough to leave the floor, with no separate call to chooseEntrepotMode().
        if (c.warehouse) f->chooseEntrepot("W1");
        ASSERT_FALSE(f->next()) << c.name;
        EXPECT_TRUE(waitUntil([&] { return f->stockActuel("p1") == c.before; }, "the place's stock")) << c.name;
        int shown = 0;
        // Connected after the first stock has arrived, so the counter reflects what follows, such
        // as the sale, and not the initial load.
        QObject::connect(f.get(), &InventaireFormState::stocksChanged, f.get(), [&] { ++shown; });
        // Another till sells 2 while the sheet is open.
        if (c.warehouse) row("p1", "W1", c.afterSale);
        else set("produits/p1", Map{{"nom", "Produit p1"}, {"stock", c.afterSale}, {"suivre_stock", true}, {"categorie", categorieOf("Divers")}});
        EXPECT_TRUE(waitUntil([&] { return f->stockActuel("p1") == c.afterSale; }, "the sale on the sheet")) << c.name;
        EXPECT_GE(shown, 1) << c.name;

        f->setChamp(InventaireService::champ("p1"), "65");
        // On the floor this is 65 - 68 = -3, in the warehouse 65 - 6 = 59. Working from the
        // picker's 70 would give -5 in both.
        EXPECT_EQ(f->ecart(riz).quantite, 65 - c.afterSale) << c.name << ": the difference against the stock now";
        InventairePageState page(controlSources(), shopOf("B1"));
        ASSERT_TRUE(await(page.saveInventaire(f->submission()))) << c.name;
        EXPECT_EQ(c.warehouse ? rowQty("p1", "W1") : stockOf("p1"), 65) << c.name << ": the store holds the count";
        const std::vector<docdb::DocumentSnapshot> stored = inventaires();
        ASSERT_FALSE(stored.empty()) << c.name;
        // By the second case the floor's count is stored too, so the right one is picked by the
        // type of its place rather than by its position in the list.
        const docdb::DocumentSnapshot* latest = &stored.front();
        for (const docdb::DocumentSnapshot& d : stored)
            if (d.data().value("emplacement").toMap().value("type") == Value(c.warehouse ? "entrepot" : "rayon")) latest = &d;
        const Map line = latest->data().value("lignes").toArray().front().toMap();
        // The line records 68 or 6, the stock after the sale, and not the figure the sheet opened
        // with.
        EXPECT_EQ(line.value("ancien_stock"), Value(c.afterSale)) << c.name << ": the stock found at the save";
        EXPECT_EQ(line.value("nouveau_stock"), Value(65)) << c.name;
            if (c.warehouse) {
            // 65 is what the floor case saved. Had the warehouse count touched the product
            // document, its own 65 would look the same here.
            EXPECT_EQ(stockOf("p1"), 65) << "a warehouse count leaves the floor alone";
        }
    }
}
