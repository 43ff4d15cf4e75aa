/*
 * Checks how order drafts are numbered, stored, listed, finalised and read back, using a document
 * store and a clock that belong to the test. Tests that store a draft sign a user in, create it,
 * call spin() and then query or read the document. The tests of totals and of stored values build
 * drafts straight from maps instead. Expected amounts start from draft(): 2 x 1500 makes 3000
 * before VAT, and 270 of VAT makes 3270.
 */
#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/record_fields.h"
#include "orders/commande_brouillon.h"
#include "orders_fixture.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace orders_fixture;

namespace {

class BrouillonTest : public ::testing::Test {
protected:
    void SetUp() override {
        useSession(world);
        declareApplicationIndexes(*world.local);
    }
    // An empty role leaves out the code too, which makes the user an owner without a role's
    // limits. The comma keeps both inserts under the one if.
    void signIn(const QString& id, const QString& role) {
        Map user{{"nom", "U " + id}};
        if (!role.isEmpty()) user.insert("code", "1234"), user.insert("role", role);
        LocalSession::setSessionUser(world.kv(), Utilisateur::fromJson(id, user));
    }
    // The map the checkout's draft save builds.
    static Map draft(const QString& numero, const std::optional<QString>& client = std::nullopt) {
        Map m{{"numero_commande", numero},
              {"montant_total", 3270},
              {"lignes", Array{line("p1", 2, 1500, 1000)}},
              {"boutique", shopCopy()},
              {"reduction", 0},
              {"montant_tva", 270},
              {"montant_ht", 3000},
              {"montant_ttc", 3270}};
        if (client) m.insert("client", Map{{"id", "k1"}, {"nom", *client}});
        return m;
    }
    QStringList ids(const docdb::Query& q) {
        const docdb::QuerySnapshot snap = await(q.get());
        QStringList out;
        for (const auto& doc : snap.docs()) out << doc.id();
        return out;
    }
    // The default argument is evaluated at the call, so the test's own line is passed on. create()
    // returns without an await, hence the call to this before anything stored is read.
    static void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }
    TestWorld world;
    // Must stay below world, from which it is initialised.
    const LocalSessionUserSource& session = world.session();
};

TEST_F(BrouillonTest, NumberComesFromTheClocksMilliseconds) {
    world.clock.setNow(QDateTime::fromMSecsSinceEpoch(1765620000123));
    // The last five digits of 1765620000123 are 00123; adding 100000 leaves them as they are, so
    // two drafts can carry the same number.
    EXPECT_EQ(CommandeBrouillon::generateNumeroCommande(world.clock), "BR00123");
    world.clock.advance(100000);
    EXPECT_EQ(CommandeBrouillon::generateNumeroCommande(world.clock), "BR00123");
}

TEST_F(BrouillonTest, CreatedDraftIsFoundByItsFoldedTerms) {
    signIn("u1", "");
    const docdb::DocumentReference ref = CommandeBrouillon::create(world.db(), world.guard(), session, world.clock, draft("BR01234", QString("Épicerie Nord")));
    spin();
    const Map stored = await(ref.get()).data();
    const Array terms = stored.value("search_terme").toArray();
    // The folded text br01234 epicerie nord has 21 characters and gives one term per prefix, from
    // its first letter to the whole.
    ASSERT_EQ(terms.size(), 21u);
    EXPECT_EQ(terms.front(), Value("b"));
    EXPECT_EQ(terms.back(), Value("br01234 epicerie nord"));
    // create() adds the status and the user; the draft map has neither.
    EXPECT_EQ(stored.value("statut"), Value("brouillon"));
    EXPECT_EQ(stored.value("utilisateur").toMap().value("id"), Value("u1"));

    const auto found = [&](const QString& search) {
        return ids(CommandeBrouillon::getBrouillonsUtilisateur(world.db(), session, "b1", std::nullopt, std::nullopt, search, "u1"));
    };
    EXPECT_EQ(found("BR012"), QStringList({ref.id()}));
    EXPECT_EQ(found("br01234 épicerie"), QStringList({ref.id()}));
    // The name is inside the text but does not begin it, so no prefix matches.
    EXPECT_TRUE(found("epicerie").isEmpty());
    // Only a start day: no day filter.
    const QDate yesterday = world.clock.now().date().addDays(-1);
    EXPECT_EQ(ids(CommandeBrouillon::getBrouillonsUtilisateur(world.db(), session, "b1", std::nullopt, yesterday, {}, "u1")).size(), 1);
    // With both days given the filter applies, and the draft is dated today.
    EXPECT_TRUE(ids(CommandeBrouillon::getBrouillonsUtilisateur(world.db(), session, "b1", yesterday, yesterday, {}, "u1")).isEmpty());

    // Finalised with the order of the resumed sale.
    const Commande sold = Commande::fromJson("c9", order({line("p1", 2, 1500, 1000)}), world.clock);
    await(CommandeBrouillon::finaliser(world.db(), world.guard(), world.clock, sold, ref.id()));
    spin();
    const CommandeBrouillon done = CommandeBrouillon::fromJson(ref.id(), await(ref.get()).data(), world.clock);
    EXPECT_TRUE(done.isFinalisee());
    ASSERT_TRUE(done.commande);
    EXPECT_EQ(done.commande->id, "c9");
}

TEST_F(BrouillonTest, ACommercialeSeesOnlyTheirOwnDrafts) {
    signIn("u1", "Commerciale");
    const QString mine = CommandeBrouillon::create(world.db(), world.guard(), session, world.clock, draft("BR1")).id();
    // A user without a role lists both drafts, a Commerciale the first alone.
    signIn("u2", "");
    const QString theirs = CommandeBrouillon::create(world.db(), world.guard(), session, world.clock, draft("BR2")).id();
    spin();
    EXPECT_EQ(ids(CommandeBrouillon::getBrouillonsUtilisateur(world.db(), session, "b1", std::nullopt, std::nullopt, {}, "u2")).size(), 2);
    signIn("u1", "Commerciale");
    EXPECT_EQ(ids(CommandeBrouillon::getBrouillonsUtilisateur(world.db(), session, "b1", std::nullopt, std::nullopt, {}, "u1")),
              QStringList({mine}));
    (void)theirs;
}

TEST_F(BrouillonTest, TotalsReadWhatTheCheckoutStored) {
    Map stored = draft("BR3");
    stored.insert("montant_tva", 1620);
    const CommandeBrouillon d = CommandeBrouillon::fromJson("d1", stored, world.clock);
    EXPECT_EQ(d.calculateTotalTVA(), 1620);
    EXPECT_EQ(d.totalHt, 3000);
    EXPECT_EQ(d.calculateTotalHT(), 3000);
    // Computed from the parts, 3000 + 1620, and not read from montant_ttc, which still says 3270.
    EXPECT_EQ(d.calculateTotalTTC(), 4620);
    // total_tva wins over the montant_tva still in the map: 3000 + 10 - 500 = 2510.
    stored.insert("total_tva", 10);
    stored.insert("reduction", 500);
    stored.insert("reduction_source", "remise");
    EXPECT_EQ(CommandeBrouillon::fromJson("d1", stored, world.clock).calculateTotalTTC(), 2510);
    // A coupon or a voucher comes off as the checkout's own discount does; a cut inside the prices does not.
    for (const char* source : {"coupon", "bon_achat"}) {
        stored.insert("reduction_source", source);
        EXPECT_EQ(CommandeBrouillon::fromJson("d1", stored, world.clock).calculateTotalTTC(), 2510) << source;
    }
    stored.insert("reduction_source", "prix_modifie");
    // The prices already contain the cut: 3000 + 10 = 3010.
    EXPECT_EQ(CommandeBrouillon::fromJson("d1", stored, world.clock).calculateTotalTTC(), 3010);
    // A quantity stored as a text of a whole number counts; another text adds nothing.
    Map textQty = line("p2", 0, 100, 0);
    textQty.insert("quantite", "3");
    Map badQty = line("p3", 0, 100, 0);
    badQty.insert("quantite", "3.5");
    // Only the text 3 counts, as 3 x 100. The last line has a quantity without product or price
    // and adds 0 instead of failing.
    stored.insert("lignes", Array{textQty, badQty, Map{{"quantite", 2}}});
    EXPECT_EQ(CommandeBrouillon::fromJson("d1", stored, world.clock).calculateTotalHT(), 300);
}

TEST_F(BrouillonTest, ValuesAreTakenAsStored) {
    const CommandeBrouillon d = CommandeBrouillon::fromJson("d1", draft("BR4"), world.clock);
    EXPECT_EQ(d.toJson().keys().size(), 28);
    EXPECT_EQ(d.toJson().keys().last(), "commande");
    EXPECT_EQ(d.statut, "brouillon");
    EXPECT_FALSE(d.commande);
    Map real = draft("BR4");
    // A floating total is refused even when it is whole, so this amount must be stored as an
    // integer.
    real.insert("montant_total", 3270.0);
    EXPECT_THROW(CommandeBrouillon::fromJson("d1", real, world.clock), records::RecordError);
    Map noShop = draft("BR4");
    noShop.remove("boutique");
    EXPECT_THROW(CommandeBrouillon::fromJson("d1", noShop, world.clock), records::RecordError);
}

}  // namespace
