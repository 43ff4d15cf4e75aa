// The purchase-order creation form without a window: its steps and their checks, quantities by
// the unit and per packaging, prices typed in major units, the summary, and the save.
#include "purchase_orders/bon_commande_form_state.h"
#include "purchase_orders_fixture.h"

#include "foundation/app_translations.h"
#include "foundation/money_field.h"

using namespace docdb;

namespace {

QString trOf(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

// Opens the form on seeded suppliers and products and records what it reports through its
// callbacks, so a test can drive the steps by hand and then compare both the callbacks and the
// stored documents.
class BonCommandeFormStateTest : public PurchaseOrdersFixture {
protected:
    struct Toast {
        QString message, title;
    };
    // Kept in the order the form raised them and not cleared between steps; tests check the size
    // first, then each entry by index.
    std::vector<Toast> errors;
    std::vector<QString> savedIds;
    int internetDialogs = 0;

    // p1 is counted by the unit at 150000. p2 is counted by packaging at 20000 per base unit, a
    // carton being 12 of them. The totals expected below are built on these figures.
    BonCommandeFormStateTest() {
        supplier("f1", "Sow Import", "622000000");
        supplier("f2", "Kaba Frères");
        article("p1", "Riz 25 kg", 150000);
        article("p2", "Huile", 20000, Array{packaging("Carton", 12, "Unité"), packaging("Unité", 1)});
    }

    // Returns once suppliers and products are loaded, since choosing either reads those lists; a
    // test seeds its extra articles before the call. The callbacks capture the fixture, so a form
    // must not outlive it.
    std::unique_ptr<BonCommandeFormState> open(Boutique b = shop()) {
        auto s = std::make_unique<BonCommandeFormState>(orderSources(), b, internet);
        s->errorToast = [this](const QString& m, const QString& t) { errors.push_back({m, t}); };
        s->internetRequired = [this] { ++internetDialogs; };
        s->onSaved = [this](const QString& id) { savedIds.push_back(id); };
        BonCommandeFormState* raw = s.get();
        EXPECT_TRUE(waitUntil([raw] { return raw->loaded(); }, "the suppliers and products"));
        return s;
    }
    static Produit produit(const BonCommandeFormState& s, const QString& id) {
        for (const Produit& p : s.produits())
            if (p.id == id) return p;
        // An unknown id fails the test but still returns an empty product, so the remaining checks
        // run.
        ADD_FAILURE() << "no product " << id.toStdString();
        return {};
    }
    // Products are added in the order of ids, which is also the order of the summary. A supplier
    // name that matches nothing leaves the supplier unset.
    static void pick(BonCommandeFormState& s, const QString& supplierName, const QStringList& ids) {
        for (const Fournisseur& f : s.fournisseurs())
            if (f.nom == supplierName) s.chooseSupplier(f);
        for (const QString& id : ids) s.addProduit(produit(s, id));
    }
    // Saves and waits for the stored order; its id.
    QString saveAndRead(BonCommandeFormState& s) {
        await(s.save());
        // onSaved fills savedIds, so an empty list after the save means the form refused it.
        if (savedIds.empty()) {
            ADD_FAILURE() << "no order saved";
            return {};
        }
        const QString id = savedIds.back();
        // The document is waited for before its id is returned, because the callers read its
        // fields straight away.
        EXPECT_TRUE(waitUntil([&] { return get("bons_commande/" + id).exists(); }, "the stored order"));
        return id;
    }
    Array storedLines(const QString& id) { return field("bons_commande/" + id, "lignes").toArray(); }
};

}  // namespace

// The two kinds of product start differently: p1 counts 1 as soon as it is added, while p2 counts
// 0 until a packaging is typed. The order therefore has one line and a total of 1 x 150000.
TEST_F(BonCommandeFormStateTest, AProductByTheUnitSavesOneAtItsPurchasePriceAndAPackagedOneLeftAsItIsGivesNoLine) {
    auto s = open();
    pick(*s, "Sow Import", {"p1", "p2"});
    EXPECT_EQ(s->baseQuantity(produit(*s, "p2")), 0);
    EXPECT_EQ(s->total(), 150000);
    s->setStep(BonCommandeFormState::Summary);
    const QString id = saveAndRead(*s);

    const Array lines = storedLines(id);
    ASSERT_EQ(lines.size(), 1u);
    const Map line = lines[0].toMap();
    EXPECT_EQ(line.value("produit").toMap().value("id"), Value("p1"));
    EXPECT_EQ(line.value("produit").toMap().value("nom"), Value("Riz 25 kg"));
    EXPECT_EQ(line.value("quantite"), Value(1));
    EXPECT_EQ(line.value("prix_unitaire"), Value(150000));
    EXPECT_EQ(line.value("total"), Value(150000));
    // A product counted by the unit stores an empty map here, not a missing field.
    EXPECT_EQ(line.value("conditionnements"), Value(Map()));
    const Map stored = get("bons_commande/" + id).data();
    EXPECT_EQ(stored.value("total"), Value(150000));
    // Nothing is paid at creation, so the amount left equals the total.
    EXPECT_EQ(stored.value("montant_restant"), Value(150000));
    EXPECT_EQ(stored.value("montant_paye"), Value(0));
    EXPECT_EQ(stored.value("paiements"), Value(Array()));
    EXPECT_EQ(stored.value("statut"), Value("enAttente"));
    EXPECT_EQ(stored.value("fournisseur").toMap().value("id"), Value("f1"));
    // The shop goes in as its embedded copy: no service secret.
    EXPECT_EQ(stored.value("boutique").toMap().value("id"), Value("B1"));
    EXPECT_FALSE(stored.value("boutique").toMap().contains("token"));
    EXPECT_EQ(savedIds.size(), 1u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BonCommandeFormStateTest, PackagingsCountTheirBaseUnitsAndTheLineKeepsTheCounts) {
    // counts holds the text typed for each packaging name, base the units it should come to, and
    // conditionnements the counts the line should keep.
    struct Case {
        const char* what;
        Array packagings;
        std::vector<std::pair<QString, QString>> counts;
        qint64 base;
        Map conditionnements;
    };
    // A count is multiplied by the units its packaging holds: 2 x 12 + 3 x 1 = 27 in the first
    // row. The pallet's size is 10, in cartons, but it carries its own figure of 120 units and
    // that one is used. The sack names no base unit, so four sacks stay 4 and do not become 200.
    // In the fourth row 1,5 is dropped, not rounded, which leaves nothing to order.
    const std::vector<Case> cases{
        {"a carton of 12 twice and three loose units",
         {packaging("Carton", 12, "Unité"), packaging("Unité", 1)},
         {{"Carton", "2"}, {"Unité", "3"}},
         27,
         Map{{"Carton", 2}, {"Unité", 3}}},
        {"a pallet of ten cartons of twelve counts its 120 units",
         {packaging("Palette", 10, "Carton", 120)},
         {{"Palette", "1"}},
         120,
         Map{{"Palette", 1}}},
        {"a packaging without base unit counts one whatever its size",
         {packaging("Sac", 50)},
         {{"Sac", "4"}},
         4,
         Map{{"Sac", 4}}},
        {"counts at 0, negative or not whole are left out",
         {packaging("Carton", 12, "Unité"), packaging("Unité", 1), packaging("Lot", 6, "Unité")},
         {{"Carton", "0"}, {"Unité", "1,5"}, {"Lot", "-2"}},
         0,
         Map()},
        {"a size stored as text is read as a whole number",
         {packaging("Carton", Value("24"), "Unité")},
         {{"Carton", "2"}},
         48,
         Map{{"Carton", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same article, so a new form is opened afterwards to load the
        // new packagings.
        article("px", "Article emballé", 100, c.packagings);
        auto s = open();
        pick(*s, "Sow Import", {"px"});
        for (const auto& [nom, text] : c.counts) s->setPackagingText("px", nom, text);
        const Produit px = produit(*s, "px");
        EXPECT_EQ(s->baseQuantity(px), c.base);
        // At a price of 100 per base unit, 27 units cost 2700; the price applies to base units,
        // not to cartons.
        EXPECT_EQ(s->total(), c.base * 100);
        const Array lines = s->lignes();
        // With no unit counted there is no line at all, so the checks on the first line must be
        // skipped.
        if (c.base < 1) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].toMap().value("quantite"), Value(c.base));
        EXPECT_EQ(lines[0].toMap().value("conditionnements"), Value(c.conditionnements));
        // The product's own quantity entry plays no part for a packaged product.
        s->setQuantityText("px", "40");
        EXPECT_EQ(s->baseQuantity(px), c.base);
    }
}

TEST_F(BonCommandeFormStateTest, NextChecksEachStepAndStepThreePassesWithOneArticleCounted) {
    auto s = open();
    // A refused next() reports one error and leaves the form on its step, so the same call can be
    // repeated once the missing choice is made.
    EXPECT_FALSE(s->next());
    s->chooseSupplier(s->fournisseurs()[0]);  // by name: Kaba first
    EXPECT_TRUE(s->next());
    EXPECT_FALSE(s->next());
    s->addProduit(produit(*s, "p1"));
    s->addProduit(produit(*s, "p2"));
    EXPECT_TRUE(s->next());
    ASSERT_EQ(s->step(), BonCommandeFormState::Quantities);

    // p1 is now 0 and p2 has no carton yet, so nothing is counted and the step refuses. Two
    // cartons of p2 are then enough, although p1 still stands at 0.
    s->setQuantityText("p1", "0");
    EXPECT_FALSE(s->next());
    s->setPackagingText("p2", "Carton", "2");
    EXPECT_TRUE(s->next());
    EXPECT_EQ(s->step(), BonCommandeFormState::Summary);
    EXPECT_FALSE(s->next());  // no step after the summary

    // Four refusals were seen but three errors are expected: calling next() on the summary returns
    // false without a message.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].message, trOf("select_supplier_error"));
    EXPECT_EQ(errors[0].title, trOf("supplier_required"));
    EXPECT_EQ(errors[1].message, trOf("add_article_error"));
    EXPECT_EQ(errors[1].title, trOf("articles_required"));
    EXPECT_EQ(errors[2].message, trOf("add_quantity_error"));
    EXPECT_EQ(errors[2].title, trOf("quantity_required"));

    const QString id = saveAndRead(*s);
    const Array lines = storedLines(id);
    // p1 was selected with quantity 0 and leaves no line; p2 gives 2 x 12 = 24 units.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].toMap().value("produit").toMap().value("id"), Value("p2"));
    EXPECT_EQ(lines[0].toMap().value("quantite"), Value(24));
    EXPECT_EQ(field("bons_commande/" + id, "total"), Value(24 * 20000));
    EXPECT_EQ(field("bons_commande/" + id, "fournisseur").toMap().value("nom"), Value("Kaba Frères"));

    // Saving does not lock the steps: the form can still go back from the summary.
    s->previous();
    EXPECT_EQ(s->step(), BonCommandeFormState::Quantities);
}

// Typed values are remembered by product after it leaves the selection. Once both are back the
// total is 7 x 140000 + 3 x 12 x 20000 = 1700000.
TEST_F(BonCommandeFormStateTest, AnArticleRemovedAndChosenAgainGetsItsQuantitiesAndPriceBack) {
    auto s = open();
    pick(*s, "Sow Import", {"p1", "p2"});
    s->setQuantityText("p1", "7");
    s->setPriceText("p1", "140000");
    s->setPackagingText("p2", "Carton", "3");
    s->removeProduit("p1");
    s->removeProduit("p2");
    // Remembered quantities of removed articles must not count in the total.
    EXPECT_EQ(s->total(), 0);
    EXPECT_TRUE(s->selection().empty());

    s->addProduit(produit(*s, "p2"));
    s->addProduit(produit(*s, "p1"));
    s->addProduit(produit(*s, "p1"));  // never twice
    // The second add of p1 is ignored, so the selection holds two entries and p1 is counted once.
    ASSERT_EQ(s->selection().size(), 2u);
    EXPECT_EQ(s->quantityText("p1"), "7");
    EXPECT_EQ(s->price("p1"), 140000);
    EXPECT_EQ(s->packagingText("p2", "Carton"), "3");
    EXPECT_EQ(s->total(), 7 * 140000 + 36 * 20000);
}

TEST_F(BonCommandeFormStateTest, SuggestionsFollowTheTypedNameAndNeverOfferAChosenArticle) {
    // Twelve matching articles, two more than the suggestions show, so that the limit of ten is
    // really reached. The ids are padded to two digits, s00 to s11.
    for (int i = 0; i < 12; ++i) article(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Savon %1").arg(i), 500);
    auto s = open();
    // An empty search offers all the suppliers, but no article, as checked further down. Matching
    // ignores case in both lists.
    EXPECT_EQ(s->supplierSuggestions("").size(), 2u);
    const std::vector<Fournisseur> ka = s->supplierSuggestions("KA");
    ASSERT_EQ(ka.size(), 1u);
    EXPECT_EQ(ka[0].nom, "Kaba Frères");

    EXPECT_TRUE(s->articleSuggestions("").empty());
    EXPECT_EQ(s->articleSuggestions("savon").size(), 10u);
    s->setArticleSearch("riz");
    s->addProduit(produit(*s, "p1"));
    // Adding an article clears the search text, ready for the next one; the chosen article then no
    // longer turns up under its own name.
    EXPECT_TRUE(s->articleSearch().isEmpty());
    EXPECT_TRUE(s->articleSuggestions("RIZ").empty());

    s->chooseSupplier(ka[0]);
    EXPECT_EQ(s->supplierSearch(), "Kaba Frères");
    // Typing in the supplier field again does not undo the choice; the chosen supplier stays until
    // another is picked.
    s->setSupplierSearch("So");
    EXPECT_EQ(s->supplier()->nom, "Kaba Frères");
}

// Rows follow the order in which articles were chosen, so p2 comes first here. Five articles make
// three rows and "2 autres"; with three left, the text about the others is empty.
TEST_F(BonCommandeFormStateTest, TheSummaryListsThreeArticlesAndCountsTheOthers) {
    for (const char* id : {"a3", "a4", "a5"}) article(id, QStringLiteral("Article %1").arg(id), 1000);
    auto s = open();
    pick(*s, "Sow Import", {"p2", "p1", "a3", "a4", "a5"});
    s->setPackagingText("p2", "Carton", "2");
    s->setPackagingText("p2", "Unité", "3");
    const std::vector<BonCommandeFormState::SummaryRow> rows = s->summaryRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].nom, "Huile");
    EXPECT_EQ(rows[0].amount, s->money(27 * 20000));
    // The detail gives base units first and the packagings in brackets: 2 x 12 + 3 = 27. A product
    // counted by the unit has no brackets, and a quantity of 1 takes the singular.
    EXPECT_EQ(rows[0].detail, "27 unités (2 Carton, 3 Unité) × " + s->money(20000));
    EXPECT_EQ(rows[1].detail, "1 unité × " + s->money(150000));
    EXPECT_EQ(s->othersText(), "... et 2 autres");
    EXPECT_TRUE(s->othersText().contains("2"));

    s->removeProduit("a4");
    s->removeProduit("a5");
    EXPECT_TRUE(s->othersText().isEmpty());
}

// Text is not trimmed: no note is stored as null, while three blanks count as a note and are
// stored unchanged.
TEST_F(BonCommandeFormStateTest, AnEmptyNoteIsNullAndANoteOfBlanksIsKept) {
    auto s = open();
    pick(*s, "Sow Import", {"p1"});
    EXPECT_TRUE(s->payload().value("note").isNull());
    s->setNote("   ");
    EXPECT_EQ(s->payload().value("note"), Value("   "));
    const QString id = saveAndRead(*s);
    EXPECT_EQ(field("bons_commande/" + id, "note"), Value("   "));
}

TEST_F(BonCommandeFormStateTest, TheSummaryReachedByItsHeaderStillRefusesASaveWithoutSupplierOrArticles) {
    auto s = open();
    // setStep jumps without the checks next() makes, so save() has to repeat them, and it does so
    // with messages of its own.
    s->setStep(BonCommandeFormState::Summary);
    EXPECT_EQ(s->step(), BonCommandeFormState::Summary);
    await(s->save());
    s->chooseSupplier(s->fournisseurs()[0]);
    await(s->save());
    s->addProduit(produit(*s, "p2"));  // by the carton, nothing counted
    // p2 is in the selection but has no units, so this save gets past the first two checks and is
    // refused for want of a line.
    await(s->save());

    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].message, trOf("must_select_supplier"));
    EXPECT_EQ(errors[0].title, trOf("supplier_required"));
    EXPECT_EQ(errors[1].message, trOf("must_add_article"));
    EXPECT_EQ(errors[1].title, trOf("articles_required"));
    EXPECT_EQ(errors[2].message, trOf("add_article_with_quantity"));
    EXPECT_EQ(errors[2].title, trOf("articles_required"));
    // The first two never asked the internet.
    EXPECT_EQ(internet.answers.checksStarted(), 1);
    EXPECT_TRUE(savedIds.empty());
    EXPECT_EQ(count("bons_commande"), 0);
}

// The form shows and reads major units but keeps stored ones, so in USD 12,50 typed is 1250
// stored. Prices come back from price() as stored integers, whatever the text looked like.
TEST_F(BonCommandeFormStateTest, PricesAreTypedInMajorUnitsOfTheShopsCurrency) {
    Boutique usd = shop();
    usd.devise = "USD";
    article("p3", "Câble", 1250);
    auto s = open(usd);
    pick(*s, "Sow Import", {"p1", "p3"});
    EXPECT_EQ(s->priceText("p3"), "12,50");
    EXPECT_EQ(s->price("p3"), 1250);

    struct Case {
        const char* typed;
        qint64 stored;
    };
    // Comma and point both mark decimals and spaces between digits are skipped. A third decimal is
    // rounded, 0,125 giving 12.5 and so 13 cents. Text that is no number, an empty field and a
    // negative amount come to 0.
    for (const Case& c : std::vector<Case>{{"15,00", 1500}, {"15", 1500}, {"15.5", 1550}, {"1 234,56", 123456}, {"0,125", 13},
                                           {"abc", 0}, {"", 0}, {"-4", 0}}) {
        SCOPED_TRACE(c.typed);
        s->setPriceText("p3", c.typed);
        EXPECT_EQ(s->price("p3"), c.stored);
    }
    // The phone's keypad answers stored units.
    s->setPriceStored("p3", 999);
    EXPECT_EQ(s->priceText("p3"), "9,99");

    // p1 is brought to 0 so that the total rests on p3 alone: 2 x 1500 = 3000.
    s->setQuantityText("p1", "0");
    s->setPriceText("p3", "15,00");
    s->setQuantityText("p3", "2");
    EXPECT_EQ(s->total(), 3000);
    const QString id = saveAndRead(*s);
    const Array lines = storedLines(id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].toMap().value("prix_unitaire"), Value(1500));
    EXPECT_EQ(lines[0].toMap().value("total"), Value(3000));
    EXPECT_EQ(field("bons_commande/" + id, "total"), Value(3000));

    // A whole-number currency reads the same text as whole units.
    auto gnf = open();
    gnf->addProduit(produit(*gnf, "p1"));
    // GNF has no decimals, so the number of digits passed is 0 and the typed 15 is stored as 15,
    // where USD would store 1500.
    EXPECT_EQ(gnf->priceText("p1"), MoneyField::textOfStored(150000, 0));
    gnf->setPriceText("p1", "15");
    EXPECT_EQ(gnf->price("p1"), 15);
}

// A missing connection opens its own dialog and adds no error. The saving flag is cleared too,
// otherwise the second attempt on the same form would be ignored.
TEST_F(BonCommandeFormStateTest, OfflineTheFormSaysSoAndWritesNothing) {
    auto s = open();
    pick(*s, "Sow Import", {"p1"});
    internet.answers.setReachable(false);
    await(s->save());
    EXPECT_EQ(internetDialogs, 1);
    EXPECT_TRUE(savedIds.empty());
    EXPECT_EQ(count("bons_commande"), 0);
    EXPECT_FALSE(s->saving());

    internet.answers.setReachable(true);
    saveAndRead(*s);
    EXPECT_EQ(savedIds.size(), 1u);
}

// The connection the form asks for is the deployment's back end, whatever the device's settings.
TEST_F(BonCommandeFormStateTest, SavesWhereTheDeploymentsBackEndAnswers) {
    DeploymentBackend backend(world.clock);
    int dialogs = 0;
    // internetDialogs and savedIds keep growing from case to case, so the expected dialogs are
    // summed in dialogs and the saves compared with the size taken just before.
    for (const DeploymentCase& c : kDeploymentCases) {
        auto s = open();
        pick(*s, "Sow Import", {"p1"});
        internet.answeredBy = &backend.of(c);
        const size_t before = savedIds.size();
        await(s->save());
        if (!c.saves) ++dialogs;
        EXPECT_EQ(internetDialogs, dialogs) << c.what;
        EXPECT_EQ(savedIds.size(), before + (c.saves ? 1 : 0)) << c.what;
    }
    // The number is tied to kDeploymentCases: two of its cases are expected to save, so adding
    // another that saves changes it.
    EXPECT_TRUE(waitUntil([&] { return count("bons_commande") == 2; }, "the two orders saved"));
}

TEST_F(BonCommandeFormStateTest, ASecondTapWhileTheProbeRunsIsIgnored) {
    auto s = open();
    pick(*s, "Sow Import", {"p1"});
    // Holding the answer keeps the first save suspended in its connection check, which is the
    // moment the second tap has to be tested.
    internet.answers.setHoldAnswers(true);
    auto first = s->save();
    auto second = s->save();
    // The ignored save is finished at once, without waiting for the first; just one check is
    // pending.
    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(s->saving());
    EXPECT_EQ(internet.answers.checksWaiting(), 1);
    internet.answers.setHoldAnswers(false);
    internet.answers.release();
    ASSERT_TRUE(waitUntil([&] { return first.isReady(); }, "the first save"));
    await(s->save());  // the order is made: another tap makes no second one
    ASSERT_EQ(savedIds.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return count("bons_commande") == 1; }, "the one order"));
    // Still one check after three taps, so neither the tap during the save nor the one after it
    // got as far as asking for the connection.
    EXPECT_EQ(internet.answers.checksStarted(), 1);
}

TEST_F(BonCommandeFormStateTest, ARefusedCreationKeepsTheFormAsItWas) {
    // The user may view purchase orders but not create them, so the save passes the form's own
    // checks and is refused when the order is created.
    signInWith({"voirBonCommande"});
    auto s = open();
    pick(*s, "Sow Import", {"p1"});
    std::vector<bool> busy;
    QObject::connect(s.get(), &BonCommandeFormState::busyChanged, [&](bool on) { busy.push_back(on); });
    await(s->save());
    ASSERT_EQ(errors.size(), 1u);
    // The translated prefix is followed by the reason, which the test leaves open.
    EXPECT_TRUE(errors[0].message.startsWith(trOf("save_error") + ": "));
    EXPECT_EQ(errors[0].title, trOf("error"));
    // The busy signal must go off again after a refusal, or the form would stay blocked with the
    // user's selection in it.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(savedIds.empty());
    EXPECT_EQ(s->selection().size(), 1u);
    EXPECT_EQ(count("bons_commande"), 0);
}
