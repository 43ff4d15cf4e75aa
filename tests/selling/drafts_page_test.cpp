/*
 * Drives the drafts page state against the fixture's store: drafts are created under the signed-in
 * user, then a page is built, loaded and asked to filter, resume, delete or open a checkout.
 * Navigation ends in the fixture's records, w.selling->asked and w.checkouts, so a test reads what
 * was requested instead of a screen. The page shows what its last load fetched; a draft written
 * later stays unseen until a load is awaited or the page starts one itself.
 */
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "selling/commandes_brouillon_page_state.h"
#include "selling_world.h"
#include "session/session_user.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QSignalSpy>

using namespace selling_fixture;

namespace {

class DraftsPageTest : public ::testing::Test {
protected:
    void SetUp() override { signIn("U1", {}); }
    // An empty role leaves out both the code and the role, as SetUp does. A page already built
    // follows the change of user at its next load, which lets one page be read through two pairs
    // of eyes.
    void signIn(const QString& id, const QString& role) {
        Map user{{"nom", "User " + id}};
        if (!role.isEmpty()) user.insert("code", "1234"), user.insert("role", role);
        LocalSession::setSessionUser(w.world.kv(), Utilisateur::fromJson(id, user));
    }
    Map shopCopy() const { return Map{{"id", w.shop.id}, {"nom", w.shop.nom}}; }
    // The draft is created for whoever is signed in and at the clock's present time, so sign in
    // and move the clock before calling this.
    QString addDraft(const QString& numero, const Map& extra = {}) {
        Map m{{"numero_commande", numero},
              {"montant_total", 3000},
              {"lignes", Array{Map{{"produit", Map{{"id", "p1"}, {"nom", "Riz"}, {"prix_vente", 1000}}}, {"quantite", 3}}}},
              {"boutique", shopCopy()},
              {"caissier", Map{{"nom", "Awa"}}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        const QString id = CommandeBrouillon::create(w.world.db(), w.world.guard(), w.session, w.world.clock, m).id();
        spin();
        return id;
    }
    QStringList numbers(const CommandesBrouillonPageState& s) {
        QStringList out;
        for (const auto& d : s.drafts()) out << d.numeroCommande;
        return out;
    }
    // The default argument is evaluated where spin is called, so settlePosted receives the
    // caller's position and not this line.
    static void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }
    World w;
};

TEST_F(DraftsPageTest, CommercialSeesOnlyOwnDraftsAndAnEndDayAloneFiltersNothing) {
    signIn("U1", "Commerciale");
    addDraft("BR1");
    signIn("U2", "Caissier");
    // Without this step both drafts would carry the same time and the newest-first order expected
    // below would have nothing to rest on.
    w.world.clock.advance(1000);
    addDraft("BR2");

    CommandesBrouillonPageState page(w.shop, w.world.db(), w.world.guard(), w.world.clock, w.world.http(), w.session, *w.selling);
    await(page.load());
    EXPECT_EQ(numbers(page), (QStringList{"BR2", "BR1"}));  // newest first

    // The same page and store now give one draft instead of two: the role and the user are read at
    // load time, not when the page is built.
    signIn("U1", "Commerciale");
    await(page.load());
    EXPECT_EQ(numbers(page), (QStringList{"BR1"}));

    signIn("U2", "Caissier");
    page.setEndDay(QDate(2020, 1, 2));
    // The list held BR1 alone from the load before. Two drafts here show that setting the day
    // loads again, this time as U2, and that an end day without a start day hides neither.
    spin();
    EXPECT_EQ(page.drafts().size(), 2u);
    EXPECT_EQ(page.endLabel(), "Au: 2/1/2020");
    // With no start day chosen, the end picker reaches back to the first day of 2020.
    EXPECT_EQ(page.endPickerFirstDay(), QDate(2020, 1, 1));
}

TEST_F(DraftsPageTest, AFailedLoadKeepsTheListAndSaysWhy) {
    addDraft("BR1");
    CommandesBrouillonPageState page(w.shop, w.world.db(), w.world.guard(), w.world.clock, w.world.http(), w.session, *w.selling);
    await(page.load());
    ASSERT_EQ(page.drafts().size(), 1u);
    // A mistyped amount makes the whole load fail.
    await(w.world.db().collection("commandes_brouillon").doc("bad").set(
        Map{{"numero_commande", "BR9"}, {"montant_total", "beaucoup"}, {"boutique", shopCopy()},
            {"date_creation", docdb::Value(QDateTime::currentDateTimeUtc())}}));
    // Attached after the good load, so the count of one belongs to the failing load alone.
    QSignalSpy failed(&page, &CommandesBrouillonPageState::loadFailed);
    await(page.load());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.at(0).at(1).toString().startsWith(tr("load_draft_error") + ": "));
    // The readable BR1 is still in the store beside the bad document, but the list is not rebuilt
    // from the readable part: it is the one from the first load.
    EXPECT_EQ(numbers(page), (QStringList{"BR1"}));
    EXPECT_FALSE(page.loading());
}

TEST_F(DraftsPageTest, PricesAndStatusesFollowTheirFallbacks) {
    const Map product{{"prix_vente", 900}};
    const Map pack{{"prix_vente", 1200}};
    // The price of a draft's line comes from the line itself, then the packaging, then the
    // product, then 0. With all three present 1500 wins; taking them away one by one gives 1200,
    // 900 and 0.
    EXPECT_EQ(CommandesBrouillonPageState::prixUnitaire(Map{{"prix_vente", 1500}, {"conditionnement", pack}, {"produit", product}}), 1500);
    EXPECT_EQ(CommandesBrouillonPageState::prixUnitaire(Map{{"conditionnement", pack}, {"produit", product}}), 1200);
    EXPECT_EQ(CommandesBrouillonPageState::prixUnitaire(Map{{"produit", product}}), 900);
    EXPECT_EQ(CommandesBrouillonPageState::prixUnitaire(Map{}), 0);
    // The price of an order's line skips the line's own field: 1500 is present, yet the product's
    // 900 is returned.
    EXPECT_EQ(CommandesBrouillonPageState::prixUnitaireCommande(Map{{"prix_vente", 1500}, {"produit", product}}), 900);

    // The pro-forma flag is looked at before the credit, so the 5000 owed does not show. Without
    // credit, status separates "Livrée" from "Payée"; in the last case status is still false and
    // the 2500 owed replaces "Payée".
    Commande order;
    order.proFormat = true;
    order.credit = 5000;
    EXPECT_EQ(CommandesBrouillonPageState::commandeStatus(order, "GNF"), "Pro-Format");
    order.proFormat = false;
    order.credit = 0;
    order.status = true;
    EXPECT_EQ(CommandesBrouillonPageState::commandeStatus(order, "GNF"), "Livrée");
    order.status = false;
    EXPECT_EQ(CommandesBrouillonPageState::commandeStatus(order, "GNF"), "Payée");
    order.credit = 2500;
    EXPECT_EQ(CommandesBrouillonPageState::commandeStatus(order, "GNF"), "Crédit (" + Money::moneyFormat(2500, "GNF") + ")");
}

TEST_F(DraftsPageTest, AFinalisedDraftIsNeitherResumedNorDeleted) {
    const QString id = addDraft("BR1");
    await(w.world.db().collection("commandes_brouillon").doc(id).update(Map{{"statut", "finalisee"}}));
    CommandesBrouillonPageState page(w.shop, w.world.db(), w.world.guard(), w.world.clock, w.world.http(), w.session, *w.selling);
    await(page.load());
    ASSERT_EQ(page.drafts().size(), 1u);
    const CommandeBrouillon draft = page.drafts().front();
    ASSERT_TRUE(draft.isFinalisee());
    // A refusal comes back as an answer with its message, not as an exception, and the empty list
    // of requests below shows that no selling screen was asked for.
    const auto resumed = await(page.reprendre(w.nav, draft));
    EXPECT_FALSE(resumed.ok);
    EXPECT_EQ(resumed.message, tr("cannot_resume_finalized"));
    const auto deleted = await(page.supprimer(draft));
    EXPECT_EQ(deleted.title, tr("delete_forbidden"));
    EXPECT_TRUE(w.selling->asked.empty());
    // Reads the store again, since a list left unchanged in memory would not prove that the
    // document is still there.
    await(page.load());
    EXPECT_EQ(page.drafts().size(), 1u);
}

TEST_F(DraftsPageTest, ResumeReplacesTheStackWithTheDraftAndDeleteReloads) {
    const QString id = addDraft("BR1");
    CommandesBrouillonPageState page(w.shop, w.world.db(), w.world.guard(), w.world.clock, w.world.http(), w.session, *w.selling);
    await(page.load());
    EXPECT_TRUE(await(page.reprendre(w.nav, page.drafts().front())).ok);
    ASSERT_EQ(w.selling->asked.size(), 1u);
    const std::optional<SellingEntry::Options> seen = w.selling->asked.front();
    ASSERT_TRUE(seen && seen->commandeBrouillon);
    EXPECT_TRUE(seen->replaceAll);
    EXPECT_TRUE(seen->fromBottom);
    // The draft travels as a map that holds its document id beside its own fields, so the selling
    // screen can tell which stored draft it resumes.
    EXPECT_EQ(seen->commandeBrouillon->value("id"), Value(id));
    EXPECT_EQ(seen->commandeBrouillon->value("numero_commande"), Value("BR1"));

    // Resuming left the draft in the list, so the same one can be deleted. No load is awaited
    // afterwards: the empty list comes from the page's own reload.
    const auto deleted = await(page.supprimer(page.drafts().front()));
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.message, tr("draft_deleted_success"));
    EXPECT_TRUE(page.drafts().empty());
}

TEST_F(DraftsPageTest, OnlyACheckoutWithAResultReloads) {
    CommandesBrouillonPageState page(w.shop, w.world.db(), w.world.guard(), w.world.clock, w.world.http(), w.session, *w.selling);
    await(page.load());
    // Written after the load, so the page does not know BR1. Whether it appears later tells if the
    // page has loaded again.
    addDraft("BR1");
    await(page.createDraft(w.nav));
    ASSERT_EQ(w.checkouts.size(), 1u);
    EXPECT_FALSE(w.checkouts[0].proformat);
    EXPECT_FALSE(w.checkouts[0].historique);
    EXPECT_FALSE(w.checkouts[0].brouillon);
    EXPECT_TRUE(page.drafts().empty());  // closed without a result: the list is as it was
    // The number 42 has no link with BR1; the presence of a result is what makes the page reload.
    w.checkoutAnswer = CheckoutResult{{"number", "42"}};
    await(page.createDraft(w.nav));
    EXPECT_EQ(page.drafts().size(), 1u);
}

TEST_F(DraftsPageTest, ADraftWhoseOrderIsGoneHasNoLinkedOrder) {
    // The draft embeds a copy of order 999 that is not written to the orders collection. The copy
    // is parsed with the draft, but linkedOrder does not fall back on it when the order itself
    // cannot be found.
    addDraft("BR1", Map{{"commande", Map{{"numero_commande", "999"}, {"montant_total", 1000}, {"boutique", shopCopy()}}}});
    CommandesBrouillonPageState page(w.shop, w.world.db(), w.world.guard(), w.world.clock, w.world.http(), w.session, *w.selling);
    await(page.load());
    ASSERT_EQ(page.drafts().size(), 1u);
    ASSERT_TRUE(page.drafts().front().commande);
    EXPECT_FALSE(await(page.linkedOrder(page.drafts().front())));
}

}  // namespace
