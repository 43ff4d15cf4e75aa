// The supplier directory without a window: balances in the chosen currency, the list under
// the search with the shop's totals, the sheet's name rule, the delete guard, and what is
// computed again after a supplier's page closes.
#include "suppliers/fournisseur_page_state.h"

#include "catalogue/fournisseur_taux_store.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/query_list_model.h"
#include "fournisseur_directory_fixture.h"
#include "session/session_user.h"
#include "shell/shell_routes.h"
#include "suppliers/fournisseur_form_state.h"
#include "suppliers/livraison_fournisseur_data.h"

using namespace docdb;

namespace {

// Drives the supplier directory's state object against the fixture's document store and compares
// its getters, its signals and the stored documents. page() returns only once both the list and
// the totals have left loading, and run() pumps the event loop until a task is ready before taking
// its result. Writes may land after the call that made them, so tests pump until a document has
// changed before reading it back. The rate memory, the currency display and the session user all
// read TestWorld::kv(), so values put there by one object are seen by the next one in the same
// test.
class FournisseurPageStateTest : public FournisseurDirectoryFixture {
protected:
    std::unique_ptr<FournisseurPageState> page(const Boutique& b = shop()) {
        auto s = std::make_unique<FournisseurPageState>(supplierSources(), b);
        // The list and the totals finish loading separately, so waiting for one alone would let a
        // test read a half-loaded page.
        waitOrFail([&] { return s->list()->status() != QueryListModel::Status::loading && !s->statistiques().loading; }, "the first page");
        return s;
    }
    QStringList names(FournisseurPageState& s) {
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.fournisseurAt(r)->nom;
        return out;
    }
    template <class T>
    T run(QCoro::Task<T> task) {
        // The task is a by-value parameter, so it stays alive here while the loop is pumped. The
        // await after it only collects the result.
        waitOrFail([&] { return task.isReady(); }, "the task");
        return await(std::move(task));
    }
};

}  // namespace

// ---- Balances

TEST_F(FournisseurPageStateTest, AGnfShopWithADollarRateOffersGnfAndUsdAndShowsDollarsWithCents) {
    const Boutique b = gnfShopWithDollar(8600);
    FournisseurDeviseAffichage d(TestWorld::kv(), b);
    EXPECT_EQ(d.devise(), "GNF");
    const std::vector<FournisseurDeviseAffichage::Choix> choix = d.choix();
    // This has to be an ASSERT because the entries are indexed right after it.
    ASSERT_EQ(choix.size(), 2u);
    EXPECT_EQ(choix[0].code, "GNF");
    EXPECT_TRUE(choix[0].label.endsWith(" • " + AppTranslations::tr("shop_currency")));
    EXPECT_TRUE(choix[0].courant);
    EXPECT_EQ(choix[1].code, "USD");
    d.choisir("USD");
    // 8 600 000 GNF at 8 600 is 1 000 dollars, passed to moneyFormat as 100 000 because dollar
    // amounts are held in cents while GNF has no smaller unit.
    EXPECT_EQ(d.montant(8600000), Money::moneyFormat(Value(100000), "USD"));
    EXPECT_TRUE(d.montant(8600000).contains("000,00")) << d.montant(8600000).toStdString();
}

TEST_F(FournisseurPageStateTest, ARateRememberedByAFormOffersItsCurrencyAndWinsOverTheShops) {
    Boutique b = gnfShopWithDollar(0);
    b.tauxDevises = Map{{"EUR", 9000}};
    // Rates are remembered per shop id and currency, so "B1" must be the id of the shop under
    // test. The shop's own euro rate stays at 9 000, which lets the amount below show which of the
    // two was used.
    FournisseurTauxStore::rememberTaux(TestWorld::kv(), "B1", "EUR", 10000);
    FournisseurDeviseAffichage d(TestWorld::kv(), b);
    const std::vector<FournisseurDeviseAffichage::Choix> choix = d.choix();
    ASSERT_EQ(choix.size(), 2u);
    EXPECT_EQ(choix[1].code, "EUR");
    d.choisir("EUR");
    EXPECT_EQ(d.montant(1000000), Money::moneyFormat(Value(10000), "EUR")) << "100 € at the remembered 10 000, not 111,11 €";
}

TEST_F(FournisseurPageStateTest, AChosenCurrencyStaysWithItsScreenAndAnUnusableOneShowsTheShopsCurrency) {
    Boutique b = gnfShopWithDollar(8600);
    FournisseurDeviseAffichage directory(TestWorld::kv(), b);
    directory.choisir("USD");
    // Built from the same store and shop as the first object, so a choice saved by choisir() would
    // surface here.
    FournisseurDeviseAffichage detail(TestWorld::kv(), b);
    EXPECT_EQ(detail.devise(), "GNF") << "the supplier's page starts again from the supplier currency";

    b.deviseFournisseur = "CHF";
    FournisseurDeviseAffichage chf(TestWorld::kv(), b);
    EXPECT_EQ(chf.devise(), "CHF");
    // With no rate for CHF, devise() still reports it but the amount is neither converted nor
    // relabelled: 50 000 stays 50 000 GNF. No entry of choix() is marked current, since CHF is not
    // among them.
    EXPECT_EQ(chf.montant(50000), Money::moneyFormat(Value(50000), "GNF"));
    for (const auto& c : chf.choix()) EXPECT_FALSE(c.courant) << c.code.toStdString();
}

TEST_F(FournisseurPageStateTest, NothingOwedIsFullyPaidAndAMissingSummaryCountsAsNothingOwed) {
    struct Case {
        std::optional<FournisseurSolde> solde;
        bool paye;
        int documents;
        bool charge;
    };
    // The figures are bought, paid, due, unpaid deliveries and unpaid orders. Paying 1 200 on 1
    // 000 leaves nothing due and so counts as paid, the third case adds 1 and 2 into 3 documents,
    // and a missing balance looks paid but keeps charge false, which tells it apart from a real
    // zero.
    for (const Case& c : std::vector<Case>{{FournisseurSolde{1000, 1000, 0, 0, 0}, true, 0, true},
                                           {FournisseurSolde{1000, 1200, 0, 0, 0}, true, 0, true},
                                           {FournisseurSolde{1000, 0, 1000, 1, 2}, false, 3, true},
                                           {std::nullopt, true, 0, false}}) {
        const FournisseurSoldeVue v = FournisseurSoldeVue::of(c.solde);
        EXPECT_EQ(v.entierementPaye, c.paye);
        EXPECT_EQ(v.statutKey(), c.paye ? "supplier_fully_paid" : "supplier_amount_owed");
        EXPECT_EQ(v.documentsImpayes, c.documents);
        EXPECT_EQ(v.charge, c.charge);
    }
    // The count in its number, in each language.
    struct Said {
        const char* locale;
        FournisseurSolde solde;
        const char* text;
    };
    // Zero is the telling case: French puts it in the singular and English in the plural, so a
    // single "more than one" rule would fail one of them.
    for (const Said& s : {Said{"fr_FR", FournisseurSolde{}, "0 document impayé"}, Said{"fr_FR", FournisseurSolde{1000, 0, 1000, 1, 0}, "1 document impayé"},
                          Said{"fr_FR", FournisseurSolde{1000, 0, 1000, 1, 2}, "3 documents impayés"},
                          Said{"en_US", FournisseurSolde{}, "0 unpaid documents"}, Said{"en_US", FournisseurSolde{1000, 0, 1000, 0, 1}, "1 unpaid document"}}) {
        AppTranslations::setLocale(s.locale);
        EXPECT_EQ(FournisseurSoldeVue::of(s.solde).documentsText(), QString::fromUtf8(s.text)) << s.locale;
    }
    // The locale belongs to AppTranslations and not to this test, so left on en_US it could change
    // the texts later tests compare.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

// ---- Directory

TEST_F(FournisseurPageStateTest, ASearchWithoutMatchIsEmptyWhileTheTotalsCoverTheWholeShop) {
    supplier("f1", "Sow Import");
    supplier("f2", "Barry Frères");
    // The last number is what remains to pay, not what was paid. The amount due below is therefore
    // 40 000 from this delivery plus 50 000 from the order, 90 000 in all.
    livraison("l1", "f1", 100000, 40000);
    bon("b1", "f2", 50000);
    auto s = page();
    EXPECT_EQ(names(*s), (QStringList{"Barry Frères", "Sow Import"}));
    EXPECT_EQ(s->statistiques().count, 2);
    const QString first = s->refreshToken();

    s->setSearchText("zzz");
    // Checked before any waiting: the token changes within setSearchText() itself, not when the
    // new results arrive.
    EXPECT_NE(s->refreshToken(), first);
    waitOrFail([&] { return s->list()->status() == QueryListModel::Status::empty && !s->statistiques().loading; }, "no match");
    // Only the count follows the search. The money figures keep covering both suppliers, 100 000 +
    // 50 000 bought.
    EXPECT_EQ(s->statistiques().count, 0);
    EXPECT_EQ(s->statistiques().solde.totalAchats, 150000);
    EXPECT_EQ(s->statistiques().solde.montantDu, 90000);

    s->clearSearch();
    EXPECT_FALSE(s->searchTerm());
    waitOrFail([&] { return s->list()->rowCount() == 2; }, "every supplier again");
}

TEST_F(FournisseurPageStateTest, TheDeleteGuardNamesWhatTiesTheSupplierDeliveriesFirst) {
    supplier("f1", "Sow Import");
    supplier("f2", "Barry Frères");
    supplier("f3", "Camara");
    // A cancelled order still ties its supplier, which is why f1 is refused below.
    bon("b1", "f1", 5000, "annule");
    livraison("l1", "f2", 1000, 0);
    livraison("l2", "f2", 1000, 0);
    // The trailing true marks the delivery as deleted. It is left out of the guard, so f2 is
    // reported with two deliveries and f3, whose only delivery is deleted, may go.
    livraison("l3", "f2", 1000, 0, true);
    bon("b2", "f2", 5000, "enAttente");
    livraison("l4", "f3", 1000, 0, true);
    auto s = page();
    QList<bool> busy;
    QObject::connect(s.get(), &FournisseurPageState::busyChanged, [&](bool b) { busy << b; });

    const auto ask = [&](const QString& id) { return run(s->demanderSuppression(Fournisseur::fromJson(id, get("fournisseurs/" + id).data()))); };
    const FournisseurPageState::Suppression cancelled = ask("f1");
    EXPECT_EQ(cancelled.issue, FournisseurPageState::Suppression::Issue::refusee);
    EXPECT_EQ(cancelled.message, (FournisseurDonneesLiees{0, 1}.refusMessage("Sow Import")));
    EXPECT_TRUE(cancelled.message.contains("Sow Import") && cancelled.message.contains("1 bon(s) de commande")) << cancelled.message.toStdString();
    // A kind with a count of zero is dropped from the sentence instead of being shown as 0.
    EXPECT_FALSE(cancelled.message.contains("livraison"));

    const FournisseurPageState::Suppression both = ask("f2");
    EXPECT_TRUE(both.message.contains("2 livraison(s), 1 bon(s) de commande")) << both.message.toStdString();

    const FournisseurPageState::Suppression free = ask("f3");
    EXPECT_EQ(free.issue, FournisseurPageState::Suppression::Issue::confirmer);
    EXPECT_TRUE(free.message.contains("Camara"));
    EXPECT_TRUE(run(s->supprimer(Fournisseur::fromJson("f3", get("fournisseurs/f3").data()))));
    pumpUntil([&] { return !get("fournisseurs/f3").exists(); });
    // Three questions and one deletion, each opening and closing the wait once. The refused ones
    // close it too.
    EXPECT_EQ(busy, (QList<bool>{true, false, true, false, true, false, true, false}));
}

TEST_F(FournisseurPageStateTest, TheSheetRefusesABlankNameAndWritesTheOthersAsTyped) {
    auto s = page();
    FournisseurFormState blank;
    blank.setNom("   ");
    // The malformed number is there to show that the name alone decides the refusal.
    blank.setTelephone("not a phone");
    EXPECT_FALSE(s->enregistrer(blank));
    EXPECT_EQ(blank.erreurNom(), "Le nom est obligatoire");
    EXPECT_EQ(count("fournisseurs"), 0);
    FournisseurFormState never;
    // The sheet can be saved without a keystroke, so the name rule must also hold for a form whose
    // setters were never called.
    EXPECT_FALSE(s->enregistrer(never));

    FournisseurFormState ok;
    ok.setNom(" Diallo ");
    ok.setEmail("pas-un-email");
    EXPECT_TRUE(ok.erreurNom().isEmpty());
    const QString token = s->refreshToken();
    EXPECT_TRUE(s->enregistrer(ok));
    EXPECT_NE(s->refreshToken(), token);
    // front() below needs a document, so the write must have landed first.
    pumpUntil([&] { return count("fournisseurs") == 1; });
    const DocumentSnapshot doc = await(world.db().collection("fournisseurs").get()).docs().front();
    // Blankness is judged without the surrounding spaces, but the name is stored with them.
    EXPECT_EQ(doc.data().value("nom"), Value(" Diallo "));
    EXPECT_EQ(doc.data().value("email"), Value("pas-un-email"));
    EXPECT_TRUE(doc.data().value("telephone").isNull()) << "a field never filled is null";
    EXPECT_EQ(doc.data().value("boutique").toMap().value("id"), Value("B1"));
    EXPECT_FALSE(doc.data().value("boutique").toMap().contains("token")) << "the embedded copy carries no secret";

    FournisseurFormState edit(Fournisseur::fromJson(doc.id(), doc.data()));
    edit.setTelephone("620 00 01 03");
    // The spaces go and the +224 prefix is added in values(), before anything is saved.
    EXPECT_EQ(edit.values().value("telephone"), Value("+224620000103")) << "stored with its country code";
    EXPECT_EQ(edit.titreKey(), "permission_modifierFournisseur");
    edit.setNom("");
    EXPECT_FALSE(s->enregistrer(edit)) << "an emptied name is refused like a new one";
}

TEST_F(FournisseurPageStateTest, AWriteRefusedByItsRightShowsTheToastWithTheWaitClosed) {
    // The user may only view. The test still calls enregistrer() directly, because the right has
    // to be enforced on the write and not just through the canCreate() flag.
    signInWith({"voirFournisseur"});
    auto s = page();
    EXPECT_FALSE(s->canCreate());
    EXPECT_FALSE(s->canEdit());
    EXPECT_FALSE(s->canDelete());
    QList<bool> busy;
    QStringList toasts;
    QObject::connect(s.get(), &FournisseurPageState::busyChanged, [&](bool b) { busy << b; });
    QObject::connect(s.get(), &FournisseurPageState::toast, [&](bool, const QString& m, const QString&) { toasts << m; });
    FournisseurFormState form;
    form.setNom("Diallo");
    EXPECT_FALSE(s->enregistrer(form));
    EXPECT_EQ(toasts, QStringList{AppTranslations::tr("access_denied")});
    // The wait opens before the refusal is known, so it must be closed on that path as well or the
    // page would stay blocked.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(count("fournisseurs"), 0);
}

TEST_F(FournisseurPageStateTest, BalancesAreComputedOnceAndAfterTheDetailOnlyThatSuppliersAgain) {
    supplier("f1", "Sow Import");
    supplier("f2", "Barry Frères");
    livraison("l1", "f1", 100000, 40000);
    auto s = page();
    s->requestSolde("f1");
    s->requestSolde("f2");
    // A repeated request must not start a second computation, whether the first is still pending
    // or already done: three requests, two computations.
    s->requestSolde("f1");
    waitOrFail([&] { return !s->soldePending("f1") && !s->soldePending("f2"); }, "both balances");
    EXPECT_EQ(s->soldeComputations(), 2);
    EXPECT_EQ(s->solde("f1")->montantDu, 40000);

    PageNavigator nav;
    nav.keepPages = true;
    // The task runs at once as far as the pushed page and then stays suspended until that page
    // closes. It is kept in a variable so that its progress can be checked along the way.
    auto opening = s->ouvrirDetail(nav, Fournisseur::fromJson("f1", get("fournisseurs/f1").data()));
    EXPECT_EQ(nav.pushed, QStringList{FournisseurDetailArgs::route});
    ASSERT_TRUE(nav.lastPage);
    EXPECT_EQ(nav.lastPage->fournisseur.id, "f1");
    EXPECT_EQ(nav.lastPage->boutique.id, "B1");
    // A payment on the supplier's page meanwhile.
    await(LivraisonFournisseurData(supplierSources())
              .ajouterPaiement(LivraisonFournisseur::fromJson("l1", get("livraisons_fournisseur/l1").data()),
                               NouveauPaiement{.montant = 100000, .methode = "Espèces"}));
    // The payment must be stored before the page closes, otherwise the recomputation could still
    // read the old 40 000.
    waitForField("livraisons_fournisseur/l1", "montant_restant", Value(0));
    // Gives the task time to finish too early, so that the next check means something.
    settleFor(50);
    EXPECT_FALSE(opening.isReady()) << "the directory waits for the page to close";
    const QString token = s->refreshToken();
    // Destroying the page is what counts as closing it, and this resumes ouvrirDetail().
    delete nav.top.data();
    waitOrFail([&] { return opening.isReady(); }, "the page closed");
    EXPECT_NE(s->refreshToken(), token);
    s->requestSolde("f1");
    s->requestSolde("f2");
    // Only f1 is waited for: f2 keeps the balance it had, so the counter goes from 2 to 3 and not
    // to 4.
    waitOrFail([&] { return !s->soldePending("f1"); }, "the new balance");
    EXPECT_EQ(s->soldeComputations(), 3) << "only the supplier whose page closed";
    EXPECT_EQ(s->solde("f1")->montantDu, 0);
}

TEST_F(FournisseurPageStateTest, AMissingViewTypeStartsWithTheTableAndTheToggleStoresGrid) {
    set("utilisateurs/" + owner().id, Map{{"nom", owner().nom}});
    auto s = page();
    EXPECT_TRUE(s->tableView());
    EXPECT_TRUE(s->showTable(false));
    s->toggleLayout();
    EXPECT_FALSE(s->tableView());
    // The toggle shows at once in tableView(), while the stored user document follows later. The
    // local session has to hold the new value too.
    waitForField("utilisateurs/" + owner().id, "viewType", Value("grid"));
    EXPECT_EQ(LocalSession::sessionUser(TestWorld::kv())->viewType, "grid");
    auto again = page();
    EXPECT_FALSE(again->tableView());
    again->toggleLayout();
    // The argument says whether the screen is a phone. The call also changes state: it turns the
    // table choice off, so the check on tableView() must come after it.
    EXPECT_FALSE(again->showTable(true)) << "a phone shows cards";
    EXPECT_FALSE(again->tableView()) << "and drops the table choice";
}
