// The direct-delivery form without its widgets: what it hands the delivery record in either
// currency, when it refuses, how the amount follows the articles, and one real save.
#include "catalogue/fournisseur_taux_store.h"
#include "fake_internet_probe.h"
#include "foundation/app_translations.h"
#include "foundation/currencies.h"
#include "foundation/money.h"
#include "suppliers/livraison_fournisseur_form_state.h"
#include "suppliers/reception_destination_picker_state.h"
#include "suppliers_fixture.h"

using namespace docdb;
using K = PaiementFormIssue::Kind;

namespace {

class LivraisonForm : public SuppliersFixture {
protected:
    // Stands in for the connection check of save(): a test can make it fail, hold its answer back
    // or count how often it was asked.
    FakeInternetProbe probe;
    // One entry for each call of the upload callback, with the delivery's id and the files it was
    // given.
    std::vector<std::pair<QString, std::vector<PickedFile>>> uploads;

    static Fournisseur sowImport() {
        Fournisseur f;
        f.id = "f1";
        f.nom = "Sow Import";
        return f;
    }
    // The purchase price becomes the first price text of an added article, so tests that rely on
    // another price set it themselves.
    static Produit produit(const QString& id, qint64 prixAchat = 0) {
        Produit p;
        p.id = id;
        p.nom = "Produit " + id;
        p.prixAchat = prixAchat;
        return p;
    }
    // Builds an opened form for the fixture's shop. A remembered currency has to be stored before
    // this call, because the form picks it up while it is being set up. The callback captures the
    // fixture, so the form must not outlive it.
    std::unique_ptr<LivraisonFournisseurFormState> form(const QString& shopDevise = "GNF") {
        Boutique b = shop();
        b.devise = shopDevise;
        LivraisonFournisseurFormState::Recus recus;
        // The arguments are taken by value so that the coroutine's frame owns them and no
        // reference can dangle.
        recus.upload = [this](Boutique, QString id, std::vector<PickedFile> fichiers) -> QCoro::Task<void> {
            uploads.emplace_back(id, fichiers);
            co_return;
        };
        auto f = std::make_unique<LivraisonFournisseurFormState>(supplierSources(), probe, b, sowImport(), recus);
        f->open();
        return f;
    }
    static Map ligneAt(const Map& payload, int i) { return payload.value("lignes").toArray().at(size_t(i)).toMap(); }
};

}  // namespace

// Stored amounts are whole numbers of a currency's smallest unit: cents for dollars and euros,
// francs for GNF. 100 dollars are thus 10000, and at 9000 they give 900000 francs. The other way
// round, a million francs at 0.0001 are 100 dollars, stored as 10000.
TEST_F(LivraisonForm, ForeignAmountsAndLinesConvertToTheNearestStoredUnit) {
    struct Article {
        QString quantite;
        QString prix;
    };
    struct Case {
        const char* name;
        QString shopDevise, devise, taux, montant;
        std::vector<Article> articles;
        qint64 montantDevise, total;
        // A typed amount stays as typed, spaces included, while one worked out from the articles
        // is written with the currency's decimals, such as "25.00".
        QString montantText;  // the amount field afterwards
        // Read only for rows with articles; the others leave the loop before these are compared.
        qint64 prixUnitaire = 0, ligneTotal = 0, prixUnitaireDevise = 0;
    };
    // In the euro row, 3 × 1.99 = 5.97, and 5.97 × 655.957 = 3916.06, so the delivery stores 3916.
    // The unit is rounded first for the line: 1.99 × 655.957 = 1305.35 becomes 1305, and three of
    // them make 3915. The two totals may therefore differ by a franc, and neither may be derived
    // from the other.
    const std::vector<Case> cases = {
        {"100 dollars at 9000", "GNF", "USD", "9000", "100", {}, 10000, 900000, "100"},
        {"2 × 12.5 dollars at 9000", "GNF", "USD", "9000", "", {{"2", "12.5"}}, 2500, 225000, "25.00", 112500, 225000, 1250},
        {"a million francs at 0.0001 in a dollar shop", "USD", "GNF", "0.0001", "1 000 000", {}, 1000000, 10000, "1 000 000"},
        // The delivery's total comes from the unrounded sum, its line from the rounded unit.
        {"3 × 1.99 euros at 655.957", "GNF", "EUR", "655,957", "", {{"3", "1.99"}}, 597, 3916, "5.97", 1305, 3915, 199},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = form(c.shopDevise);
        // The currency comes first, since the rate and the prices typed after it are read in that
        // currency.
        f->choisirDevise(c.devise);
        f->setTauxText(c.taux);
        // An empty amount is not typed at all, which leaves the field to follow the articles.
        if (!c.montant.isEmpty()) f->setMontantText(c.montant);
        for (size_t i = 0; i < c.articles.size(); ++i) {
            const Produit p = produit("p" + QString::number(i + 1));
            f->articles().addProduit(p);
            f->articles().setQuantiteText(p.id, c.articles[i].quantite);
            f->articles().setPrixText(p.id, c.articles[i].prix);
        }
        EXPECT_EQ(f->verifier(), LivraisonFournisseurFormState::Verification::ok);
        const Map m = f->payload();
        EXPECT_EQ(m.value("devise"), Value(c.devise));
        EXPECT_EQ(m.value("montant_devise"), Value(c.montantDevise));
        EXPECT_TRUE(m.value("taux").isDouble());
        // Compared with the parsed text, because a rate may be typed with a decimal comma, as in
        // "655,957".
        EXPECT_DOUBLE_EQ(m.value("taux").toDouble(), Money::parseTaux(Value(c.taux))->toDouble());
        EXPECT_EQ(m.value("total"), Value(c.total));
        EXPECT_EQ(f->montantText(), c.montantText);
        if (c.articles.empty()) {
            // Without articles nothing enters the stock, so the lines are an empty array and the
            // destination key is absent, not null.
            EXPECT_TRUE(m.value("lignes").toArray().empty());
            EXPECT_FALSE(m.contains("reception_emplacement"));
            continue;
        }
        const Map l = ligneAt(m, 0);
        EXPECT_EQ(l.value("prix_unitaire"), Value(c.prixUnitaire));
        EXPECT_EQ(l.value("total"), Value(c.ligneTotal));
        EXPECT_EQ(l.value("prix_unitaire_devise"), Value(c.prixUnitaireDevise));
        EXPECT_EQ(l.value("devise"), Value(c.devise));
        // Every line repeats the rate of its delivery, so it can be converted without reading the
        // document around it.
        EXPECT_EQ(l.value("taux"), m.value("taux"));
        EXPECT_EQ(l.value("produit").toMap().value("id"), Value("p1"));
        // No destination was chosen here, and the floor is the default.
        EXPECT_EQ(m.value("reception_emplacement").toMap().value("type"), Value("rayon"));
    }
}

TEST_F(LivraisonForm, TheConversionLineAndTotalNameBothCurrencies) {
    auto f = form();
    f->choisirDevise("USD");
    // With no rate typed or remembered there is nothing to convert, so the line asks for the rate
    // instead of showing a zero.
    EXPECT_EQ(f->conversionLine(), AppTranslations::tr("enter_exchange_rate"));
    f->setTauxText("9000");
    f->setMontantText("100");
    EXPECT_EQ(f->conversionLine(), Money::moneyFormat(10000, "USD") + "  ≈  " + Money::moneyFormat(900000, "GNF"));
    EXPECT_EQ(f->totalText(), Money::moneyFormat(10000, "USD"));
    EXPECT_EQ(f->totalBoutiqueText(), "≈ " + Money::moneyFormat(900000, "GNF"));
    EXPECT_EQ(f->tauxHint(), "1 USD = ? GNF");
    // The rate is kept under the shop and the currency together, here B1 and USD.
    EXPECT_EQ(FournisseurTauxStore::lastTaux(TestWorld::kv(), "B1", "USD"), 9000.0) << "a typed rate is remembered before any save";
}

TEST_F(LivraisonForm, ChecksRefuseBeforeAskingTheInternet) {
    auto f = form();
    // Neither an amount nor an article has been entered, so the amount check refuses first.
    LivraisonFormIssue nothing = await(f->save());
    EXPECT_EQ(nothing.kind, K::refused);
    EXPECT_EQ(nothing.message, AppTranslations::tr("delivery_amount_required"));
    EXPECT_EQ(nothing.title, AppTranslations::tr("error"));

    f->choisirDevise("USD");
    // The amount is valid from here on, which leaves the missing rate as the only ground for
    // refusal.
    f->setTauxText("");
    f->setMontantText("100");
    LivraisonFormIssue sansTaux = await(f->save());
    EXPECT_EQ(sansTaux.kind, K::refused);
    EXPECT_EQ(sansTaux.message, AppTranslations::tr("invalid_exchange_rate"));

    f->setTauxText("9000");
    // A zero counts as no amount and gets the same message as an empty field.
    f->setMontantText("0");
    EXPECT_EQ(await(f->save()).message, AppTranslations::tr("delivery_amount_required"));
    // Three saves were refused and the probe was not asked once: the local checks run before the
    // connection check.
    EXPECT_EQ(probe.asked, 0);

    f->setMontantText("100");
    // With amount and rate in order the save reaches the probe. Its negative answer is a kind of
    // its own, with its own title, and nothing is written.
    probe.reachable = false;
    LivraisonFormIssue offline = await(f->save());
    EXPECT_EQ(offline.kind, K::connexionRequise);
    EXPECT_EQ(offline.message, AppTranslations::tr("internet_required"));
    EXPECT_EQ(offline.title, AppTranslations::tr("connection_required"));
    EXPECT_EQ(count("livraisons_fournisseur"), 0);
}

TEST_F(LivraisonForm, AHandTypedAmountStaysUntilEmptiedThenFollowsTheArticles) {
    auto f = form();
    const Produit a = produit("a", 1500);
    const Produit b = produit("b", 2000);
    f->articles().addProduit(a);
    // A newly added product counts once, so the amount is 1 × 1500.
    EXPECT_EQ(f->montantText(), "1500") << "the purchase price is the first price";
    // From here the amount is marked as typed by hand: adding 3 × 2000 of b and removing a must
    // not touch it.
    f->setMontantText("50000");
    f->articles().addProduit(b);
    f->articles().setQuantiteText("b", "3");
    f->articles().removeProduit("a");
    EXPECT_EQ(f->montantText(), "50000");
    EXPECT_EQ(f->montantFinal(), 50000);

    // Emptying the field drops that mark. Only b is left, so the total is 3 × 2000 = 6000, and the
    // next price change brings 3 × 2500 = 7500 into the field.
    f->setMontantText("");
    EXPECT_FALSE(f->montantManuel());
    EXPECT_EQ(f->montantFinal(), 6000) << "the totals follow the articles at once";
    f->articles().setPrixText("b", "2500");
    EXPECT_EQ(f->montantText(), "7500");

    // Chosen again, a product keeps its earlier texts.
    f->articles().setQuantiteText("b", "4");
    // Removing a product takes it out of the totals but keeps its texts under its id, so adding it
    // back restores 4 and 2500 rather than 1 and the purchase price.
    f->articles().removeProduit("b");
    EXPECT_EQ(f->montantText(), "") << "no product left, no amount from them";
    f->articles().addProduit(b);
    EXPECT_EQ(f->articles().quantiteText("b"), "4");
    EXPECT_EQ(f->articles().prixText("b"), "2500");
}

TEST_F(LivraisonForm, OnlyWholeQuantitiesOfAtLeastOneCount) {
    auto f = form();
    f->articles().addProduit(produit("a"));
    f->articles().addProduit(produit("b"));
    f->articles().addProduit(produit("c"));
    f->articles().setPrixText("a", "1000");
    f->articles().setPrixText("b", "1000");
    f->articles().setPrixText("c", "1000");
    // Only a has a usable quantity: 2 × 1000 = 2000. Counting b would bring the total down to zero
    // and counting c would add 1500, so the exact figure shows that both are left out.
    f->articles().setQuantiteText("a", "2");
    f->articles().setQuantiteText("b", "-2");
    f->articles().setQuantiteText("c", "1.5");
    EXPECT_DOUBLE_EQ(f->articles().totalProduitsMajeur(), 2000) << "a negative quantity adds nothing";
    // The lines must leave out the same articles as the total, or the stock would move for goods
    // the amount does not cover. The assertion also guards front() below.
    ASSERT_EQ(f->lignes().size(), 1u);
    EXPECT_EQ(f->lignes().front().toMap().value("produit").toMap().value("id"), Value("a"));
    // A negative price counts as nothing: the total is 0, not 2 × -500 = -1000.
    f->articles().setPrixText("a", "-500");
    EXPECT_DOUBLE_EQ(f->articles().totalProduitsMajeur(), 0) << "nor does a negative price";
}

TEST_F(LivraisonForm, TheShopsOwnCurrencyCarriesNoForeignFields) {
    // Stored before the form is built, so that it opens in dollars and the switch to francs really
    // has a foreign currency to leave.
    FournisseurTauxStore::rememberDevise(TestWorld::kv(), "B1", "USD");
    auto f = form();
    EXPECT_EQ(f->devise(), "USD");
    f->choisirDevise("GNF");
    EXPECT_EQ(f->tauxText(), "");
    f->articles().addProduit(produit("a", 1200));
    f->articles().setQuantiteText("a", "2");
    f->setNote("   ");
    const Map m = f->payload();
    // The keys must be missing altogether: a null or a rate of 1 would still mark the delivery as
    // foreign to a reader that tests for the key.
    for (const char* key : {"devise", "montant_devise", "taux"}) EXPECT_FALSE(m.contains(key)) << key;
    for (const char* key : {"devise", "prix_unitaire_devise", "taux"}) EXPECT_FALSE(ligneAt(m, 0).contains(key)) << key;
    EXPECT_EQ(m.value("total"), Value(2400));
    EXPECT_EQ(m.value("note"), Value("   ")) << "blanks are kept as typed";
    f->setNote("");
    // Only a truly empty note becomes null; the text is not trimmed before that test.
    EXPECT_TRUE(f->payload().value("note").isNull());
}

TEST_F(LivraisonForm, ACurrencyOutsideTheListIsOfferedFirstUnderItsCode) {
    // A code the list of currencies does not hold may still have been remembered. It has to be
    // offered, or the form would show a choice that is not among its own options.
    FournisseurTauxStore::rememberDevise(TestWorld::kv(), "B1", "XYZ");
    auto f = form();
    const auto list = f->devises();
    ASSERT_EQ(list.size(), Money::currencies().size() + 1);
    EXPECT_EQ(list.front().code, "XYZ");
    EXPECT_EQ(list.front().label, "XYZ");
    const auto gnf = std::find_if(list.begin(), list.end(), [](const auto& d) { return d.code == "GNF"; });
    ASSERT_NE(gnf, list.end());
    // The shop's own currency is recognised by the ending of its label, while its code stays
    // plain.
    EXPECT_TRUE(gnf->label.endsWith(" • " + AppTranslations::tr("shop_currency")));
}

TEST_F(LivraisonForm, TheSaveRecordsTheDeliveryRaisesTheFloorStockAndHandsOverTheFiles) {
    product("p1", 4, 9000);
    auto f = form();
    f->choisirDevise("USD");
    f->setTauxText("9000");
    f->articles().addProduit(produit("p1", 9000));
    f->articles().setQuantiteText("p1", "3");
    // Replaces the first price taken from the purchase price. Three at 1.5 dollars make 4.50,
    // stored as 450 cents, and at 9000 that is 40500 francs.
    f->articles().setPrixText("p1", "1.5");
    f->setNote("Livré au dépôt");
    // The two files share a name and differ by path, so they must not be merged by name.
    f->recus().ajouterFichiers({PickedFile{"/tmp/a/facture.pdf", "facture.pdf", 10}, PickedFile{"/tmp/b/facture.pdf", "facture.pdf", 12}});
    ASSERT_EQ(f->recus().fichiers().size(), 2u);

    const LivraisonFormIssue done = await(f->save());
    // The later reads need the id of the saved delivery, hence the assertion, which prints the
    // form's own message on failure.
    ASSERT_EQ(done.kind, K::enregistre) << done.message.toStdString();
    EXPECT_EQ(done.message, AppTranslations::tr("supplier_delivery_saved"));
    ASSERT_FALSE(done.livraisonId.isEmpty());
    const Map stored = get("livraisons_fournisseur/" + done.livraisonId).data();
    EXPECT_TRUE(stored.value("numero").toString().startsWith("LF"));
    EXPECT_EQ(stored.value("total"), Value(40500));
    EXPECT_EQ(stored.value("montant_devise"), Value(450));
    EXPECT_EQ(stored.value("note"), Value("Livré au dépôt"));
    EXPECT_EQ(stored.value("stock_applied"), Value(true));
    // The floor held 4 and the delivery brings 3.
    EXPECT_EQ(stockOf("p1"), 7);
    ASSERT_EQ(uploads.size(), 1u);
    // The upload gets the id of the stored delivery, so it can only start once that id is known,
    // and one call carries all the files.
    EXPECT_EQ(uploads.front().first, done.livraisonId);
    ASSERT_EQ(uploads.front().second.size(), 2u) << "two files of one name are both handed over";
    EXPECT_EQ(uploads.front().second[1].path, "/tmp/b/facture.pdf");
}

TEST_F(LivraisonForm, EveryProductLeftOutSavesTheAmountAloneWithoutStock) {
    product("p1", 4);
    auto f = form();
    f->articles().addProduit(produit("p1"));
    // The product stays selected, but a quantity of zero gives no line. The typed amount alone
    // makes the delivery valid.
    f->articles().setQuantiteText("p1", "0");
    f->setMontantText("25000");
    const LivraisonFormIssue done = await(f->save());
    ASSERT_EQ(done.kind, K::enregistre);
    const Map stored = get("livraisons_fournisseur/" + done.livraisonId).data();
    EXPECT_TRUE(stored.value("lignes").toArray().empty());
    EXPECT_FALSE(stored.contains("reception_emplacement"));
    // The flag says whether stock was moved, so that a later deletion knows there is nothing to
    // take back.
    EXPECT_EQ(stored.value("stock_applied"), Value(false));
    EXPECT_EQ(stored.value("total"), Value(25000));
    EXPECT_EQ(stockOf("p1"), 4);
    EXPECT_TRUE(uploads.empty()) << "no file, no upload";
}

TEST_F(LivraisonForm, ASecondTapWhileTheConnectionIsCheckedIsIgnored) {
    product("p1", 0);
    auto f = form();
    f->articles().addProduit(produit("p1"));
    f->articles().setPrixText("p1", "1000");
    // The held probe keeps the first save waiting in its connection check, the moment when a
    // second tap could record the delivery twice.
    probe.hold = true;
    // The task starts at the call and is kept without being awaited: waiting for it here would
    // block, since the probe is released further down.
    auto first = f->save();
    const LivraisonFormIssue second = await(f->save());
    EXPECT_EQ(second.kind, K::ignored);
    probe.release();
    EXPECT_EQ(await(std::move(first)).kind, K::enregistre);
    // The ignored save did not even reach the probe, and one delivery with its default quantity of
    // one raised the stock from 0 to 1.
    EXPECT_EQ(probe.asked, 1);
    EXPECT_EQ(count("livraisons_fournisseur"), 1);
    EXPECT_EQ(stockOf("p1"), 1);
}

// The connection the form asks for is the deployment's back end, whatever the device's settings.
TEST_F(LivraisonForm, SavesWhereTheDeploymentsBackEndAnswers) {
    DeploymentBackend backend(world.clock);
    int saved = 0;
    for (const DeploymentCase& c : kDeploymentCases) {
        auto f = form();
        f->setMontantText("100");
        // The probe now answers from the back end of this case, so the outcome depends on that
        // back end alone. A fresh form for each case keeps an earlier save from affecting the
        // next.
        probe.answeredBy = &backend.of(c);
        const LivraisonFormIssue issue = await(f->save());
        EXPECT_EQ(issue.kind, c.saves ? K::enregistre : K::connexionRequise) << c.what;
        if (c.saves) ++saved;
        // The running count catches a delivery written by a case that should have been refused.
        EXPECT_EQ(count("livraisons_fournisseur"), saved) << c.what;
    }
}

TEST_F(LivraisonForm, TheDestinationFallsBackToTheFloorWhenThePickerGoes) {
    warehouse("w1", "Dépôt Matoto", {Value(shopRef("B1", "Boutique Kaloum"))});
    auto f = form();
    f->articles().addProduit(produit("p1"));
    // The warehouses have to be loaded before one of them can be chosen.
    await(f->destination().load());
    f->destination().chooseWarehouse("w1");
    EXPECT_EQ(f->emplacement().entrepotId, std::optional<QString>("w1"));
    // Without its last product the form has no picker, and the chosen warehouse goes with it.
    // Otherwise the save could use a place the user no longer sees.
    f->articles().removeProduit("p1");
    EXPECT_TRUE(f->emplacement().isRayon());
    f->articles().addProduit(produit("p1"));
    // Unlike quantity and price texts, the destination is not restored when the product comes
    // back.
    EXPECT_FALSE(f->destination().toEntrepot()) << "the new picker shows what the save applies";
    EXPECT_EQ(f->payload().value("reception_emplacement").toMap().value("type"), Value("rayon"));
}

TEST_F(LivraisonForm, AUserWhoMayNotChangeSuppliersIsNotOfferedTheForm) {
    EXPECT_TRUE(LivraisonFournisseurFormState::offert(session));
    // Leaves the right to view suppliers but not to change them.
    signInWith({"voirFournisseur"});
    EXPECT_FALSE(LivraisonFournisseurFormState::offert(session));
    // Reached anyway, the record refuses and the form says so.
    auto f = form();
    f->setMontantText("1000");
    const LivraisonFormIssue refused = await(f->save());
    // The form's own checks pass, so this is a failure of the save and not a refusal by the form.
    // The record's reason follows the general error text.
    EXPECT_EQ(refused.kind, K::echec);
    EXPECT_TRUE(refused.message.startsWith(AppTranslations::tr("save_error") + ": ")) << refused.message.toStdString();
    EXPECT_EQ(count("livraisons_fournisseur"), 0);
}
