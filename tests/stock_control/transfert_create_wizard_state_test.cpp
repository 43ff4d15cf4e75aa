// The transfer wizard's state against the embedded store: the destinations it offers, the
// products it lists, the quantities it takes and the transfer it stores.
#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "foundation/search_terms.h"
#include "stock_control/transfert_create_wizard_state.h"
#include "transfert_fixture.h"

#include <QSignalSpy>

using docdb::Array;
using docdb::Map;
using docdb::Value;
using WizardState = TransfertCreateWizardState;

namespace {

// Takes the wizard's state through the moves a user makes: choose a destination at step 0, pick
// lines at step 1, create at step 2. Shops and products are written to the store first, then
// wizard() builds the state and waits for its shops. The product list loads on its own, so
// listed() has to answer before produitOf() can fetch a product to pass to addLine, editLine or
// toggle. Lines live in the state and not in the store, where nothing is written until create().
class TransfertWizardStateTest : public TransfertFixture {
protected:
    void SetUp() override {
        storeShop("B1");
        storeShop("B2");
        storeShop("B3");
        // A shop of another enterprise, there to show that it is neither offered nor accepted as a
        // destination.
        storeShop("X1", "E2");
    }
    void storeShop(const QString& id, const QString& entreprise = "E1") {
        Map m = shopMap(id, entreprise);
        m.insert("adresse", "Rue " + id);
        // Each stored shop carries a token, so that the creation test can tell whether one ends up
        // in the transfer.
        m.insert("token", "sms-secret-" + id);
        set("boutiques/" + id, m);
    }
    static Boutique sourceShop() {
        Map m = shopMap("B1");
        m.insert("token", "sms-secret-B1");
        return Boutique::fromJson("B1", m);
    }
    // A product of B1 that its name's prefixes find.
    Map stocked(const QString& id, const QString& nom, const Value& stock, const QString& categorie = "Boissons") {
        Map p = sourceProduct(id, nom, 0, categorie);
        Array terms;
        for (const QString& t : SearchTerms::setSearchParam(nom)) terms.push_back(Value(t));
        p.insert("search_terme", terms);
        // A null stock removes the field, which gives a product with no stock at all. Other
        // values, text and negatives included, are stored as they come.
        if (stock.isNull()) p.remove("stock");
        else p.insert("stock", stock);
        set("produits/" + id, p);
        return p;
    }
    std::unique_ptr<WizardState> wizard() {
        auto w = std::make_unique<WizardState>(controlSources(), sourceShop());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(waitUntil([&] { return w->shopsLoaded(); }, "the shops"));
        return w;
    }
    // The names the product list shows once it has answered.
    static QStringList listed(WizardState& w) {
        // Any status but loading ends the wait, a failed read included; the names are then
        // whatever rows the model holds.
        EXPECT_TRUE(waitUntil([&] { return w.produits()->status() != QueryListModel::Status::loading; }, "the products"));
        QStringList out;
        for (int i = 0; i < w.produits()->rowCount(); ++i) out << w.produits()->data(w.produits()->index(i)).toString();
        out.sort();
        return out;
    }
    static Produit produitOf(WizardState& w, const QString& nom) {
        for (int i = 0; i < w.produits()->rowCount(); ++i)
            if (const auto p = w.produitAt(i); p && p->nom == nom) return *p;
        // Records the failure and returns an empty product, so the test goes on and later checks
        // may fail for the same cause.
        ADD_FAILURE() << "not listed: " << nom.toStdString();
        return {};
    }
    static QStringList shopIds(const WizardState& w) {
        QStringList out;
        for (const Boutique& b : w.shops()) out << b.id;
        out.sort();
        return out;
    }
};

}  // namespace

TEST_F(TransfertWizardStateTest, OffersTheEnterprisesOtherShopsAndTheSourcesCategories) {
    set("categories/c1", categorieOf("Boissons"));
    set("categories/c2", categorieOf("Riz"));
    set("categories/c3", categorieOf("Sodas", "B2"));
    auto w = wizard();
    EXPECT_EQ(shopIds(*w), (QStringList{"B2", "B3"})) << "the source and another enterprise's shop are never offered";
    EXPECT_EQ(w->shopsMessage(), "");
    // The categories arrive separately from the shops that wizard() waited for, so they need a
    // wait of their own.
    ASSERT_TRUE(waitUntil([&] { return w->categories().size() == 2; }, "the source's categories"));
    QStringList noms;
    for (const Categorie& c : w->categories()) noms << c.nom;
    noms.sort();
    EXPECT_EQ(noms, (QStringList{"Boissons", "Riz"}));

    EXPECT_FALSE(w->canProceed());
    // B1 is the source and X1 belongs to E2. Choosing either is ignored without an error and
    // leaves the destination empty.
    w->chooseDestination("B1");
    w->chooseDestination("X1");
    EXPECT_FALSE(w->destination().has_value()) << "only an offered shop can be chosen";
    w->chooseDestination("B3");
    // Choosing the same shop twice keeps it, unlike products, where a second tap removes the line.
    w->chooseDestination("B3");
    ASSERT_TRUE(w->destination());
    EXPECT_EQ(w->destination()->id, "B3");
    EXPECT_EQ(w->destination()->adresse, std::optional<QString>("Rue B3"));
    EXPECT_TRUE(w->canProceed());
}

TEST_F(TransfertWizardStateTest, AnEnterpriseWithoutAnotherShopSaysSoInsteadOfSpinning) {
    // This leaves B1, the source, and X1 of another enterprise, neither of which can be offered.
    for (const char* id : {"B2", "B3"}) await(world.db().doc(QStringLiteral("boutiques/") + id).remove());
    auto w = wizard();
    EXPECT_TRUE(w->shops().empty());
    EXPECT_EQ(w->shopsMessage(), "Aucune autre boutique dans cette entreprise.");
    EXPECT_FALSE(w->canProceed());
    w->nextStep();
    EXPECT_EQ(w->step(), 0) << "Suivant stays disabled";
}

TEST_F(TransfertWizardStateTest, ShopsThatCannotBeReadAreToldInsteadOfSpinning) {
    // Set before the wizard exists, since building it starts the reading of the shops. wizard()
    // still returns normally because shopsLoaded() turns true after a failed read too.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("denied")), false, 1);
    auto w = wizard();
    EXPECT_TRUE(w->shops().empty());
    EXPECT_EQ(w->shopsMessage(), AppTranslations::tr("error_unknown"));
    EXPECT_FALSE(w->canProceed());
}

TEST_F(TransfertWizardStateTest, ListsOnlyTheProductsWhoseStockReadsAboveZero) {
    stocked("p1", "Fanta", 5);
    stocked("p2", "Coca", Value("4"));
    stocked("p3", "Sprite", 0);
    stocked("p4", "Malta", -3);
    stocked("p5", "Vimto", Value("beaucoup"));
    stocked("p6", "Youki", Value());
    set("produits/b2", Map{{"nom", "Orangina"}, {"stock", 9}, {"categorie", categorieOf("Boissons", "B2")}});
    auto w = wizard();
    // The text "4" counts as 4. Zero, a negative, a text that is no number and a missing stock all
    // keep a product out, and Orangina is left out because it belongs to B2.
    EXPECT_EQ(listed(*w), (QStringList{"Coca", "Fanta"}));
}

TEST_F(TransfertWizardStateTest, TakesAWholeQuantityFromOneToTheStockAndOtherTextAsOne) {
    stocked("p1", "Fanta", 5);
    auto w = wizard();
    ASSERT_EQ(listed(*w), QStringList{"Fanta"});
    const Produit fanta = produitOf(*w, "Fanta");
    struct Case {
        const char* typed;
        std::optional<qint64> stored;  // none: refused "Quantité invalide"
    };
    // With a stock of 5, text that is not a whole number falls back to 1, so "2,5" gives 1 and not
    // 2, and blanks around a number are ignored. A whole number outside 1 to 5 is refused instead
    // of being brought into range.
    const std::vector<Case> cases{{"", 1}, {"2,5", 1}, {"3 cartons", 1}, {"abc", 1}, {"5", 5}, {" 4 ", 4},
                                  {"6", std::nullopt}, {"0", std::nullopt}, {"-2", std::nullopt}};
    for (const Case& c : cases) {
        const WizardState::Outcome o = w->addLine(fanta, c.typed);
        if (c.stored) {
            EXPECT_TRUE(o.ok()) << c.typed << ": " << o.error.toStdString();
            EXPECT_EQ(w->quantityOf("p1"), c.stored) << c.typed;
            // Clears the line so that each case starts from none; otherwise the count of 0 after a
            // refusal would prove nothing.
            w->removeLine("p1");
        } else {
            EXPECT_EQ(o.error, "Quantité invalide") << c.typed;
            EXPECT_EQ(w->lineCount(), 0) << c.typed;
        }
    }
}

TEST_F(TransfertWizardStateTest, AnEditIsBoundedByTheStockNowAndKeepsTheLinesCopy) {
    stocked("p1", "Fanta", 5);
    auto w = wizard();
    ASSERT_EQ(listed(*w), QStringList{"Fanta"});
    ASSERT_TRUE(w->addLine(produitOf(*w, "Fanta"), "3").ok());
    // A sale meanwhile: the list follows the stock, the line's copy does not.
    await(world.db().doc("produits/p1").update(Map{{"stock", 2}}));
    ASSERT_TRUE(waitUntil([&] { return produitOf(*w, "Fanta").stock == 2; }, "the live stock"));
    // 3 is what the line already holds, but the stock is now 2, so confirming the same number is
    // refused. The line keeps its 3 until a valid edit replaces it.
    EXPECT_EQ(w->editLine(produitOf(*w, "Fanta"), "3").error, "Quantité invalide");
    EXPECT_EQ(w->quantityOf("p1"), 3);
    EXPECT_TRUE(w->editLine(produitOf(*w, "Fanta"), "2").ok());
    EXPECT_EQ(w->quantityOf("p1"), 2);
    const Map line = w->lignes().front().toMap();
    // Still 5, the stock when the line was added: the edit changed the quantity and not the
    // product copied into the line.
    EXPECT_EQ(line.value("produit").toMap().value("stock"), Value(5));
}

TEST_F(TransfertWizardStateTest, TappingAChosenProductRemovesItsLineAndTheStepNeedsALine) {
    stocked("p1", "Fanta", 5);
    stocked("p2", "Coca", 8);
    auto w = wizard();
    w->chooseDestination("B2");
    w->nextStep();
    ASSERT_EQ(w->step(), 1);
    EXPECT_FALSE(w->canProceed());
    ASSERT_EQ(listed(*w), (QStringList{"Coca", "Fanta"}));
    const Produit fanta = produitOf(*w, "Fanta");
    const Produit coca = produitOf(*w, "Coca");
    // For a product not yet chosen, toggle only says that a quantity is needed; the line appears
    // with addLine.
    EXPECT_EQ(w->toggle(fanta), WizardState::Toggle::askQuantity);
    ASSERT_TRUE(w->addLine(fanta, "2").ok());
    ASSERT_TRUE(w->addLine(coca, "1").ok());
    EXPECT_EQ(w->countText(), "2 sélectionnés");
    EXPECT_TRUE(w->canProceed());

    // Back to the destination and forward again: nothing is lost.
    w->previousStep();
    // Another destination is chosen on the way back to show that the lines do not depend on it.
    w->chooseDestination("B3");
    w->nextStep();
    EXPECT_EQ(w->lineCount(), 2);

    EXPECT_EQ(w->toggle(fanta), WizardState::Toggle::removed);
    EXPECT_EQ(w->quantityOf("p1"), std::nullopt);
    EXPECT_EQ(w->countText(), "1 sélectionné");
    EXPECT_EQ(w->toggle(fanta), WizardState::Toggle::askQuantity) << "asked again, from 1";
    EXPECT_EQ(w->toggle(coca), WizardState::Toggle::removed);
    EXPECT_EQ(w->lineCount(), 0);
    EXPECT_FALSE(w->canProceed()) << "Suivant disabled again with every line removed";
}

TEST_F(TransfertWizardStateTest, ASearchOrCategoryHidingAChosenProductKeepsItsLine) {
    set("categories/cat-Riz-B1", categorieOf("Riz"));
    stocked("p1", "Fanta", 5);
    stocked("p2", "Riz 25kg", 8, "Riz");
    stocked("p3", "Riz parfumé", 3, "Riz");
    auto w = wizard();
    ASSERT_EQ(listed(*w).size(), 3);
    ASSERT_TRUE(w->addLine(produitOf(*w, "Fanta"), "2").ok());

    // Upper case on purpose: the search has to find "Riz" whatever the case typed.
    w->setSearch("RIZ");
    EXPECT_EQ(listed(*w), (QStringList{"Riz 25kg", "Riz parfumé"}));
    EXPECT_EQ(w->quantityOf("p1"), 2);
    EXPECT_EQ(w->countText(), "1 sélectionné");

    w->setSearch("");
    // The filter needs the id of a category the wizard has loaded, hence the wait before front()
    // is used.
    ASSERT_TRUE(waitUntil([&] { return w->categories().size() == 1; }, "the categories"));
    w->setCategoryFilter(w->categories().front().id);
    EXPECT_EQ(listed(*w), (QStringList{"Riz 25kg", "Riz parfumé"}));
    // The search narrows the chosen category instead of replacing it, and "parf" matches the start
    // of a later word in the name.
    w->setSearch("parf");
    EXPECT_EQ(listed(*w), QStringList{"Riz parfumé"});
    EXPECT_EQ(w->lineCount(), 1);
    // Removing the filter and the text brings all three back, so neither leaves anything behind.
    w->setCategoryFilter(std::nullopt);
    w->setSearch("");
    EXPECT_EQ(listed(*w).size(), 3);
}

TEST_F(TransfertWizardStateTest, TheEightyFirstProductIsRefused) {
    auto w = wizard();
    // These products are built in memory and never stored, which is enough because addLine works
    // on the product it is given.
    const auto product = [](int i) {
        Produit p;
        p.id = QStringLiteral("p%1").arg(i);
        p.nom = QStringLiteral("Produit %1").arg(i);
        p.stock = 3;
        p.categorie = categorieOf("Boissons");
        return p;
    };
    for (int i = 0; i < TransfertBoutiqueService::kMaxProduits; ++i) ASSERT_TRUE(w->addLine(product(i), "1").ok()) << i;
    // Indexes 0 to 79 fill the 80 places, so product 80 is the 81st. toggle answers full before a
    // quantity is even asked, and addLine refuses it as well.
    EXPECT_EQ(w->toggle(product(80)), WizardState::Toggle::full);
    EXPECT_EQ(w->addLine(product(80), "1").error, "Un transfert compte au plus 80 produits.");
    EXPECT_EQ(w->lineCount(), 80);
    // A chosen one still goes, and its room is taken again.
    EXPECT_EQ(w->toggle(product(3)), WizardState::Toggle::removed);
    EXPECT_TRUE(w->addLine(product(80), "1").ok());
}

TEST_F(TransfertWizardStateTest, CreationStoresOnePendingTransferOfTheLinesAsChosen) {
    stocked("p1", "Fanta", 5);
    stocked("p2", "Coca", 8);
    auto w = wizard();
    w->chooseDestination("B2");
    w->nextStep();
    ASSERT_EQ(listed(*w).size(), 2);
    ASSERT_TRUE(w->addLine(produitOf(*w, "Coca"), "3").ok());
    // Left empty, the quantity is taken as 1, which is checked on the second stored line.
    ASSERT_TRUE(w->addLine(produitOf(*w, "Fanta"), "").ok());
    w->nextStep();
    ASSERT_EQ(w->step(), 2);
    // The spy has to be in place before create(), which emits the signal before it returns; the
    // count is checked straight after the call.
    QSignalSpy created(w.get(), &WizardState::created);

    const WizardState::Outcome o = w->create();
    ASSERT_TRUE(o.ok()) << o.error.toStdString();
    ASSERT_EQ(created.size(), 1);
    EXPECT_FALSE(w->busy());
    // The signal's first argument is the new document's id.
    const QString path = "transferts_boutiques/" + created.front().front().toString();
    pumpUntil([&] { return get(path).exists(); });
    const Map stored = get(path).data();
    QStringList keys;
    for (const auto& [k, v] : stored) keys << k;
    // The document holds neither its own id nor stock_applied; toJson of a record that was read
    // gives both.
    EXPECT_EQ(keys, (QStringList{"date", "boutiqueSrc", "boutiqueDest", "lignes", "status", "note"}));
    EXPECT_EQ(stored.value("status"), Value("en_attente"));
    EXPECT_TRUE(stored.value("note").isNull()) << "an empty note is stored null";
    EXPECT_EQ(stored.value("boutiqueSrc").toMap().value("id"), Value("B1"));
    EXPECT_EQ(stored.value("boutiqueDest").toMap().value("id"), Value("B2"));
    EXPECT_FALSE(stored.value("boutiqueSrc").toMap().contains("token"));
    const Array lignes = stored.value("lignes").toArray();
    ASSERT_EQ(lignes.size(), 2u);
    const Map first = lignes[0].toMap();
    QStringList lineKeys;
    for (const auto& [k, v] : first) lineKeys << k;
    EXPECT_EQ(lineKeys, (QStringList{"id", "produit", "quantite"}));
    // Coca was added first, so p2 comes before p1: the lines are sorted neither by id nor by name.
    EXPECT_EQ(first.value("id"), Value("p2")) << "in the order chosen";
    EXPECT_EQ(first.value("quantite"), Value(3));
    EXPECT_EQ(first.value("produit").toMap().value("nom"), Value("Coca"));
    EXPECT_EQ(lignes[1].toMap().value("quantite"), Value(1));
    EXPECT_EQ(stockOf("p1"), 5) << "a request moves no stock";

    // A note is kept as typed.
    w->setNote("Urgent, avant samedi ");
    // The lines and the destination are still there after a success, so a second create() stores
    // another transfer beside the first.
    ASSERT_TRUE(w->create().ok());
    ASSERT_EQ(created.size(), 2);
    const QString second = "transferts_boutiques/" + created.back().front().toString();
    pumpUntil([&] { return get(second).exists(); });
    EXPECT_EQ(field(second, "note"), Value("Urgent, avant samedi "));
}

TEST_F(TransfertWizardStateTest, WithoutTheTransferRightTheRefusalIsShownAndNothingStored) {
    stocked("p1", "Fanta", 5);
    // Signed in before the wizard is built. The missing right does not stop the user from reaching
    // the last step; the refusal comes from create().
    signInWith({"ajouterModifierDesProduits"});
    auto w = wizard();
    w->chooseDestination("B2");
    w->nextStep();
    ASSERT_EQ(listed(*w), QStringList{"Fanta"});
    ASSERT_TRUE(w->addLine(produitOf(*w, "Fanta"), "2").ok());
    w->nextStep();
    const WizardState::Outcome o = w->create();
    EXPECT_EQ(o.error, "Erreur lors de la création du transfert: " + AppTranslations::tr("access_denied"));
    // busy has to be cleared after a failure too, and the step and lines kept, so that the user
    // can try again without starting over.
    EXPECT_FALSE(w->busy());
    EXPECT_EQ(w->step(), 2);
    EXPECT_EQ(w->lineCount(), 1) << "the wizard keeps its data";
    EXPECT_EQ(count("transferts_boutiques"), 0);
}
