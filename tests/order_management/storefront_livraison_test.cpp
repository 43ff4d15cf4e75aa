// Handing an online delivery to one delivery person or offering it to all: the refusals read on
// the stored order, the writes, the texts with their links, and two people assigned at once.
#include "order_management/storefront_livraison_admin.h"
#include "order_management/storefront_livraison_actions.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "order_management_fixture.h"
#include "orders/boutique_livreur.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace order_screen_fixture;
namespace A = StorefrontLivraisonAdmin;

// Checks how an online delivery is handed to one person or offered to all, first through the
// StorefrontLivraisonAdmin functions and then through StorefrontLivraisonActions, which turns
// their results into messages. The fixture keeps a shop both in memory and in the database, stores
// people and orders, and replaces the gateway by a texter that records what it is given. A test
// arranges documents, runs a call, then compares the result, the stored order, the offers and the
// recorded texts. This map holds the three settings that make a shop able to text.
const Map gateway{{"sid", "AC1"}, {"token", "t0k"}, {"sender_name", "BOUTIQUE"}};

// Every test starts with a shop that has its gateway; one that needs a shop without it calls
// useShop with an empty map. The default people and orders belong to shop "S", so they match b
// unless a test says otherwise.
class StorefrontLivraisonTest : public OrderScreenTest {
protected:
    struct Text {
        QString phone, message;
    };
    std::vector<Text> texts;
    // Read each time the texter runs, so it can be switched between two calls of one test.
    bool accepts = true;
    Boutique b;

    const A::Links links{"shops.example.test"};

    void SetUp() override {
        OrderScreenTest::SetUp();
        useShop(gateway);
    }

    // Changes the object and the stored document together, so a call sees the same shop whether it
    // uses the one or the other. The settings given replace the earlier ones and are not added to
    // them.
    void useShop(const Map& extra) {
        b = shop("S", {}, extra);
        await(world.db().collection("boutiques").doc("S").set(shopMap("S", {}, extra)));
    }
    A::Texter texter() {
        return [this](QString phone, QString message, Boutique) -> QCoro::Task<SmsSendResult> {
            // Kept even when the answer is a refusal, so an empty list means that no text was
            // attempted.
            texts.push_back({phone, message});
            SmsSendResult r;
            r.sent = accepts;
            co_return r;
        };
    }
    // By default an active person of shop "S". Putting the same id again replaces the whole
    // document.
    void putLivreur(const QString& id, const QString& nom, const QString& phone, bool actif = true, const QString& shopId = "S") {
        await(world.db().collection("boutique_livreurs").doc(id).set(
            Map{{"nom", nom}, {"telephone", phone}, {"boutique_id", shopId}, {"entreprise_id", "E1"}, {"actif", actif}}));
    }
    BoutiqueLivreur livreur(const QString& id) {
        return BoutiqueLivreur::fromJson(id, await(world.db().collection("boutique_livreurs").doc(id).get()).data());
    }
    // An online order of the shop, a delivery unless the customer collects it.
    Commande putOnline(const QString& id, const QString& mode = "livraison", Map extra = {}) {
        Map m = orderMap(b, "N1", world.clock.now(),
                         {{"vitrine", true}, {"client", Map{{"nom", "Awa"}, {"telephone", "+224620000001"}, {"mode_retrait", mode}}}});
        // Runs after the defaults, so a test can set the state an order is already in, such as its
        // holder or its status.
        for (const auto& [k, v] : extra) m.insert(k, v);
        put(id, m);
        return Commande::fromJson(id, m, world.clock);
    }
    // The application's bounded offline-safe commit through the world's write guard.
    LedgerCommitter committer() { return LedgerCommitter(worldTill(world, session).guard.get()); }
    Map stored(const QString& col, const QString& id) { return await(world.db().collection(col).doc(id).get()).data(); }
    // Returns expired offers as well as pending ones; a test that wants the pending ones filters
    // by statut.
    std::vector<Map> offersOf(const QString& orderId) {
        std::vector<Map> out;
        const docdb::QuerySnapshot snap = await(world.db().collection("livraison_offres").whereEqualTo("commande_id", orderId).get());
        for (const auto& d : snap.docs()) out.push_back(d.data());
        return out;
    }
    QString slug() const { return b.siteWeb.slugParDefaut(b.nom); }
    // The fixed French text of an assignment without a storefront template.
    QString courseText(const QString& nom, const QString& token, const QString& montant) {
        // Fits orders from putOnline alone: their number is N1 and they have no address, hence the
        // dash.
        return "Bonjour " + nom + ", livraison assignée chez " + b.nom.trimmed() + " — Commande n°N1 (" + montant +
               "). Adresse : —. Voir la course : https://shops.example.test/b/" + slug() + "/livraison/course/" + token;
    }
};

}  // namespace

TEST(StorefrontLivraisonLinks, OnTheShopsLiveDomainElseUnderItsSlugOnTheHostAndNoneWithoutEither) {
    const auto shopWith = [](Map site) {
        Map m = shopMap("S", {}, {{"site_web", site}});
        return Boutique::fromJson("S", m);
    };
    // The capitals are deliberate: the slug "Chez-Awa" and the token "0A1B" must both come out in
    // lower case.
    const Boutique plain = shopWith(Map{{"slug", "Chez-Awa"}});
    EXPECT_EQ(A::Links{"shops.example.test"}.course(plain, "0A1B"), "https://shops.example.test/b/chez-awa/livraison/course/0a1b");
    EXPECT_EQ(A::Links{"shops.example.test"}.accept(plain, "0a1b"), "https://shops.example.test/b/chez-awa/livraison/accepter/0a1b");
    // Without a token there is no page to open, so the link is empty and not a path with its end
    // missing.
    EXPECT_EQ(A::Links{"shops.example.test"}.accept(plain, ""), "");
    EXPECT_EQ(A::Links{"  "}.course(plain, "0a1b"), "") << "no host and no domain: no page to link to";
    const Boutique live = shopWith(Map{{"slug", "chez-awa"}, {"domaine_personnalise", "Boutique.Awa.GN"}, {"domaine_statut", "active"}});
    // An active domain needs no host. The link drops the /b/ and slug part, because the domain
    // already names the shop.
    EXPECT_EQ(A::Links{}.course(live, "0a1b"), "https://boutique.awa.gn/livraison/course/0a1b");
    // With both at hand the shop's own domain is taken before the host.
    EXPECT_EQ(A::Links{"shops.example.test"}.accept(live, "0a1b"), "https://boutique.awa.gn/livraison/accepter/0a1b");
    // A domain that is still pending is not used yet, so the link falls back on the host and the
    // slug.
    const Boutique pending =
        shopWith(Map{{"slug", "chez-awa"}, {"domaine_personnalise", "boutique.awa.gn"}, {"domaine_statut", "pending"}});
    EXPECT_EQ(A::Links{"shops.example.test"}.course(pending, "0a1b"), "https://shops.example.test/b/chez-awa/livraison/course/0a1b");
}

TEST_F(StorefrontLivraisonTest, OnlyTheShopsActiveDeliveryPeopleAreListedByName) {
    putLivreur("L1", "Sory", "+224620000011");
    putLivreur("L2", "Alpha", "+224620000012");
    putLivreur("L3", "Binta", "+224620000013", false);
    putLivreur("L4", "Aissata", "+224620000014", true, "OTHER");
    // Written by hand because putLivreur always sets actif, and this person must lack the key.
    await(world.db().collection("boutique_livreurs").doc("L5").set(Map{{"nom", "Mamadou"}, {"boutique_id", "S"}}));
    QStringList names;
    const std::vector<BoutiqueLivreur> people = await(BoutiqueLivreur::activeOf(world.db(), "S"));
    for (const BoutiqueLivreur& l : people) names << l.nom;
    // The order by name differs from the order by id, which would give Sory, Alpha, Mamadou.
    EXPECT_EQ(names, (QStringList{"Alpha", "Mamadou", "Sory"})) << "inactive people and other shops' are never listed; unset actif is active";
}

TEST_F(StorefrontLivraisonTest, TheAssignmentRefusalsAndTheirMessages) {
    putLivreur("L1", "Sory", "+224620000011");
    putLivreur("L2", "Alpha", "+224620000012");
    putLivreur("OFF", "Binta", "+224620000013", false);
    putLivreur("ELSE", "Aissata", "+224620000014", true, "OTHER");
    struct Case {
        const char* name;
        QString livreur;
        QString mode;
        Map extra;
        QString code;
        const char* message;
    };
    // Two different codes share the message about the person, and already_delivered has none of
    // its own, so it falls to the generic one.
    const std::vector<Case> cases = {
        {"Missing", "GONE", "livraison", {}, "livreur_not_found", "storefront_livraison_error_livreur"},
        {"Inactive", "OFF", "livraison", {}, "livreur_invalid", "storefront_livraison_error_livreur"},
        {"OtherShop", "ELSE", "livraison", {}, "livreur_invalid", "storefront_livraison_error_livreur"},
        {"Pickup", "L1", "retrait", {}, "not_delivery", "storefront_livraison_error_not_delivery"},
        {"Delivered", "L1", "livraison", {{"statut_fulfillment", "livre"}}, "already_delivered", "storefront_livraison_error_generic"},
        {"HeldByAnother", "L1", "livraison", {{"livreur_id", "L2"}, {"livreur_nom", "Alpha"}}, "already_assigned",
         "storefront_livraison_error_already_assigned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texts.clear();
        // Each case puts c1 again, so the state given in extra is not mixed with that of the case
        // before.
        const Commande o = putOnline("c1", c.mode, c.extra);
        // No document exists for GONE, so the object is made by hand. It claims to be active and
        // in the right shop, yet must be refused, which shows that the stored person decides.
        BoutiqueLivreur l = c.livreur == "GONE" ? BoutiqueLivreur{"GONE", "X", "", "S", "E1", true} : livreur(c.livreur);
        const A::AssignResult r = await(A::assign(world.db(), world.guard(), world.clock, b, o, l, admin, links, texter()));
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.error, c.code);
        EXPECT_EQ(A::errorMessage(r.error), T(c.message));
        EXPECT_TRUE(texts.empty());
        // A refusal must leave the status as it was put: "livre" in the delivered case, no value
        // in the others.
        EXPECT_EQ(stored("commandes", "c1").value("statut_fulfillment"), c.extra.value("statut_fulfillment"));
    }
    // These two codes do not arise in the table above, so their messages are checked directly.
    EXPECT_EQ(A::errorMessage("sms_not_configured"), T("storefront_livraison_error_sms"));
    EXPECT_EQ(A::errorMessage("no_livreurs"), T("public_website_livreurs_empty"));
}

TEST_F(StorefrontLivraisonTest, AnAssignmentExpiresTheOffersHandsTheOrderAndTextsTheCourseLink) {
    // Typed with spaces and dashes on purpose. The order keeps the phone as typed, while the text
    // goes to +224620000011.
    putLivreur("L1", "Sory", "224 620-00-00-11");
    // Starts as an order already offered to all, so the assignment has both marks of that offer to
    // clear.
    const Commande o = putOnline("c1", "livraison", {{"livraison_en_attente_livreur", true}, {"livraison_dispatch_at", 5}});
    // A pending offer to someone else. It has to expire, or L9 could still look entitled to an
    // order that L1 now holds.
    await(world.db().collection("livraison_offres").doc("old").set(
        Map{{"commande_id", "c1"}, {"boutique_id", "S"}, {"livreur_id", "L9"}, {"statut", "pending"}}));
    const A::AssignResult r = await(A::assign(world.db(), world.guard(), world.clock, b, o, livreur("L1"), admin, links, texter()));
    ASSERT_TRUE(r.success) << r.error.toStdString();
    const Map m = stored("commandes", "c1");
    EXPECT_EQ(m.value("livreur_id"), Value("L1"));
    EXPECT_EQ(m.value("livreur_nom"), Value("Sory"));
    EXPECT_EQ(m.value("livreur_telephone"), Value("224 620-00-00-11"));
    EXPECT_EQ(m.value("statut_fulfillment"), Value("en_livraison"));
    EXPECT_EQ(m.value("livraison_en_attente_livreur"), Value(false));
    // The key itself must be gone, not merely set to null.
    EXPECT_FALSE(m.contains("livraison_dispatch_at"));
    EXPECT_TRUE(m.contains("livreur_assigne_at"));
    const QString token = m.value("livreur_course_token").toString();
    // Twenty-four lower-case hex digits, from the first character to the last.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{24}$").match(token).hasMatch()) << token.toStdString();
    EXPECT_EQ(stored("livraison_offres", "old").value("statut"), Value("expired"));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].phone, "+224620000011");
    // Uses the token read back from the order, which ties the link in the text to the stored one.
    EXPECT_EQ(texts[0].message, courseText("Sory", token, Money::moneyFormat(Value(o.montantTotal), b.devise)));
    // Written as Commande::update writes an online order's patch: the user as its cashier, the
    // profit figures beside.
    EXPECT_EQ(m.value("caissier").toMap().value("id"), Value(admin.id));
    EXPECT_TRUE(m.contains("benefice"));
    EXPECT_TRUE(m.contains("marge_caissier"));
    // The assignment and its text are reported apart: success speaks for the order, smsSent and
    // smsError for the text.
    EXPECT_TRUE(r.smsSent);
    EXPECT_TRUE(r.smsError.isEmpty());

    // The same person again is no refusal; the text's failures are told apart.
    accepts = false;
    // Rebuilt from the stored map, so the order already names L1. Refusal is meant for a different
    // person, and the failure left to report is the gateway's, "api_error".
    EXPECT_EQ(await(A::assign(world.db(), world.guard(), world.clock, b, Commande::fromJson("c1", m, world.clock), livreur("L1"), admin, links, texter())).smsError, "api_error");
    // A phone of spaces can't be texted, but it doesn't stop the order from being handed over.
    putLivreur("L2", "Alpha", "  ");
    putOnline("c2");
    // Emptied once for the two cases that follow; neither may attempt a text, as the last check of
    // the test confirms.
    texts.clear();
    const A::AssignResult noPhone = await(A::assign(world.db(), world.guard(), world.clock, b, Commande::fromJson("c2", stored("commandes", "c2"), world.clock), livreur("L2"), admin, links, texter()));
    EXPECT_TRUE(noPhone.success);
    EXPECT_EQ(noPhone.smsError, "invalid_phone");
    // From here b has no gateway either, so L1's valid phone is not enough to send.
    useShop({});
    putOnline("c3");
    const A::AssignResult noGateway = await(A::assign(world.db(), world.guard(), world.clock, b, Commande::fromJson("c3", stored("commandes", "c3"), world.clock), livreur("L1"), admin, links, texter()));
    EXPECT_TRUE(noGateway.success);
    EXPECT_EQ(noGateway.smsError, "sms_api_not_configured");
    EXPECT_TRUE(texts.empty());
}

// Both calls receive the same o, in which nobody holds the order. The loser can learn of the
// winner only from the stored order, so a check on the object passed in would let both through.
TEST_F(StorefrontLivraisonTest, OfTwoAssignmentsAtOnceOnlyOneHoldsTheOrder) {
    putLivreur("L1", "Sory", "+224620000011");
    putLivreur("L2", "Alpha", "+224620000012");
    const Commande o = putOnline("c1");
    QCoro::Task<A::AssignResult> first = A::assign(world.db(), world.guard(), world.clock, b, o, livreur("L1"), admin, links, texter());
    // Started before the first is awaited, and reading L2 for the arguments may let the first
    // advance; either may win.
    QCoro::Task<A::AssignResult> second = A::assign(world.db(), world.guard(), world.clock, b, o, livreur("L2"), admin, links, texter());
    const A::AssignResult r1 = await(std::move(first));
    const A::AssignResult r2 = await(std::move(second));
    EXPECT_NE(r1.success, r2.success);
    const A::AssignResult& lost = r1.success ? r2 : r1;
    EXPECT_EQ(lost.error, "already_assigned");
    EXPECT_EQ(stored("commandes", "c1").value("livreur_id"), Value(r1.success ? "L1" : "L2"));
    // The loser's person must not be sent a link to a course that belongs to the other.
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(StorefrontLivraisonTest, AnOfferToAllWritesOneOfferPerActivePersonAndTextsTheAcceptLinks) {
    putLivreur("L1", "Sory", "+224620000011");
    // Without a phone, Alpha still gets an offer but no text, which is what separates the counts
    // below.
    putLivreur("L2", "Alpha", "");
    putLivreur("L3", "Binta", "+224620000013", false);
    const Commande o = putOnline("c1");
    // Left from an earlier round. A new offer to all must expire it, so that its holder can't stay
    // pending beside the new ones.
    await(world.db().collection("livraison_offres").doc("old").set(
        Map{{"commande_id", "c1"}, {"boutique_id", "S"}, {"livreur_id", "L9"}, {"statut", "pending"}}));
    const A::DispatchResult r = await(A::dispatchToAll(world.db(), world.guard(), committer(), world.clock, b, o, admin, links, texter()));
    ASSERT_TRUE(r.success) << r.error.toStdString();
    // Counts people offered, not texts: the 2 are made of 1 texted and 1 without a phone. Inactive
    // Binta is in neither.
    EXPECT_EQ(r.livreursCount, 2);
    EXPECT_EQ(r.smsSent, 1);
    EXPECT_EQ(r.withoutPhone, 1);
    EXPECT_TRUE(r.smsReady);
    const Map m = stored("commandes", "c1");
    EXPECT_EQ(m.value("livraison_en_attente_livreur"), Value(true));
    EXPECT_TRUE(m.contains("livraison_dispatch_at"));
    EXPECT_EQ(m.value("caissier").toMap().value("id"), Value(admin.id));
    QStringList pendingFor;
    QString soryToken;
    for (const Map& offer : offersOf("c1")) {
        // The query also returns the old offer, expired by now, which has no place among the new
        // ones.
        if (offer.value("statut") != Value("pending")) continue;
        pendingFor << offer.value("livreur_id").toString();
        EXPECT_EQ(offer.value("boutique_id"), Value("S"));
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{24}$").match(offer.value("accept_token").toString()).hasMatch());
        // Kept to rebuild the link expected in Sory's text; Alpha's offer has a token too.
        if (offer.value("livreur_id") == Value("L1")) soryToken = offer.value("accept_token").toString();
    }
    // The query asks for no order, so the ids are sorted before the comparison.
    pendingFor.sort();
    EXPECT_EQ(pendingFor, (QStringList{"L1", "L2"}));
    EXPECT_EQ(stored("livraison_offres", "old").value("statut"), Value("expired"));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].phone, "+224620000011");
    // Rebuilt from the translated template, so a change of its wording does not break the test
    // while a placeholder left unfilled does.
    EXPECT_EQ(texts[0].message, T("storefront_sms_livreur_proposition_template")
                                    .replace("$livreur", "Sory")
                                    .replace("$boutique", b.nom.trimmed())
                                    .replace("$numero", "N1")
                                    .replace("$montant", Money::moneyFormat(Value(o.montantTotal), b.devise))
                                    .replace("$adresse", "—")
                                    .replace("$lien", "https://shops.example.test/b/" + slug() + "/livraison/accepter/" + soryToken));

    // Without the shop's gateway the offers are written and nobody is texted.
    texts.clear();
    useShop({});
    // A second order is used so that the offers and marks of c1 play no part.
    const A::DispatchResult quiet = await(A::dispatchToAll(world.db(), world.guard(), committer(), world.clock, b, putOnline("c2"), admin, links, texter()));
    EXPECT_TRUE(quiet.success);
    EXPECT_EQ(quiet.smsSent, 0);
    // Tells a shop that can't text from one whose texts all failed, since smsSent is 0 in both.
    EXPECT_FALSE(quiet.smsReady);
    EXPECT_TRUE(texts.empty());
}

TEST_F(StorefrontLivraisonTest, TheOfferRefusals) {
    EXPECT_EQ(await(A::dispatchToAll(world.db(), world.guard(), committer(), world.clock, b, putOnline("c1"), admin, links, texter())).error, "no_livreurs");
    putLivreur("L1", "Sory", "+224620000011", false);
    EXPECT_EQ(await(A::dispatchToAll(world.db(), world.guard(), committer(), world.clock, b, putOnline("c1"), admin, links, texter())).error, "no_livreurs") << "inactive people count for none";
    // One active person is needed from here on, or the two calls below could be refused with
    // "no_livreurs" instead.
    putLivreur("L2", "Alpha", "+224620000012");
    EXPECT_EQ(await(A::dispatchToAll(world.db(), world.guard(), committer(), world.clock, b, putOnline("c1", "retrait"), admin, links, texter())).error, "not_delivery");
    // L2 is the very person who holds the order. Assigning a holder again is allowed, but an offer
    // to all is refused as soon as the order is held.
    EXPECT_EQ(await(A::dispatchToAll(world.db(), world.guard(), committer(), world.clock, b, putOnline("c1", "livraison", {{"livreur_id", "L2"}}), admin, links, texter())).error,
              "already_assigned");
    // Covers the four refusals together, as they all used the id c1.
    EXPECT_TRUE(offersOf("c1").empty());
    EXPECT_TRUE(texts.empty());
}

TEST_F(StorefrontLivraisonTest, AnOfferRefusedWithinTheCommitsWaitWritesNothingAndTextsNobody) {
    putLivreur("L1", "Sory", "+224620000011");
    const Commande o = putOnline("c1");
    QStringList tags;
    // Stands in for a commit that is turned down: it notes the tag, drops the batch and answers
    // false.
    const LedgerCommitter refusing([&tags](docdb::WriteBatch, QString tag) -> QCoro::Task<bool> {
        tags << tag;
        co_return false;
    });
    const A::DispatchResult r = await(A::dispatchToAll(world.db(), world.guard(), refusing, world.clock, b, o, admin, links, texter()));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.error, "write_refused");
    EXPECT_EQ(A::errorMessage(r.error), T("storefront_livraison_error_generic"));
    // One commit was asked for. As dropping its batch left neither offers nor marks on the order,
    // both are written through that single batch.
    EXPECT_EQ(tags, QStringList{"storefront.dispatchToAll"});
    EXPECT_TRUE(offersOf("c1").empty());
    EXPECT_FALSE(stored("commandes", "c1").contains("livraison_dispatch_at"));
    EXPECT_TRUE(texts.empty());
}

// The screen's side: what the user is told after an assignment or an offer, the order read again.
class StorefrontLivraisonActionsTest : public StorefrontLivraisonTest {
protected:
    // Tests call this anew for each action, after changing the shop or the person's rights, so
    // that the object is built from the current b.
    StorefrontLivraisonActions actions(std::optional<Utilisateur> user = std::nullopt) {
        CashDevice device = worldTill(world, session);
        if (user) device.user = [u = *user] { return std::optional<Utilisateur>(u); };
        return StorefrontLivraisonActions(device, b, links, texter());
    }
    // Texting problems are added as a last line under the success message, so this picks out that
    // line alone.
    static QString lastLine(const QString& message) { return message.section('\n', -1); }
};

TEST_F(StorefrontLivraisonActionsTest, TheOfferToAllsToasts) {
    putLivreur("L1", "Sory", "+224620000011");
    // The number counts texts sent and not people offered: it stays at 0 when offers were written
    // but no text went out.
    const QString count0 = trParams("storefront_livraison_dispatch_success", {{"count", "0"}});
    struct Case {
        const char* name;
        Map shopExtra;
        bool accepts;
        QString noPhoneOf;  // a second person without a usable phone
        QString message;
    };
    // When both problems occur, the last row shows that the missing phone is told in place of the
    // general failure.
    const std::vector<Case> cases = {
        {"Texted", gateway, true, {}, trParams("storefront_livraison_dispatch_success", {{"count", "1"}})},
        {"NoGateway", {}, true, {}, count0 + "\n" + T("storefront_livraison_error_sms")},
        {"NoTextAccepted", gateway, false, {}, count0 + "\n" + T("storefront_livraison_sms_failed")},
        {"NoTextAcceptedAndSomeoneWithoutAPhone", gateway, false, "L2", count0 + "\n" + T("storefront_livraison_error_livreur_phone")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before actions() below, which hands b to the object it builds.
        useShop(c.shopExtra);
        accepts = c.accepts;
        // Stays stored for the cases after it, so the row that uses it comes last.
        if (!c.noPhoneOf.isEmpty()) putLivreur(c.noPhoneOf, "Alpha", "");
        // Putting c1 again removes the marks of the case before; the flag checked below must come
        // from this call.
        const StorefrontLivraisonActions::Outcome out = await(actions().dispatchToAll(putOnline("c1")));
        ASSERT_TRUE(out.ok) << out.message.toStdString();
        EXPECT_EQ(out.title, T("operation_successful"));
        EXPECT_EQ(out.message, c.message);
        ASSERT_TRUE(out.order.has_value()) << "the order is read again";
        EXPECT_TRUE(out.order->livraisonEnAttenteLivreur);
    }
}

TEST_F(StorefrontLivraisonActionsTest, AnAssignmentsToastsRefusalsAndRights) {
    putLivreur("L1", "Sory", "+224620000011");
    putLivreur("L2", "Alpha", "");
    const StorefrontLivraisonActions::Outcome done = await(actions().assign(putOnline("c1"), livreur("L1")));
    ASSERT_TRUE(done.ok);
    EXPECT_EQ(done.message, trParams("storefront_livraison_assign_success", {{"nom", "Sory"}}));
    ASSERT_TRUE(done.order.has_value());
    EXPECT_EQ(done.order->livreurId, "L1");
    EXPECT_EQ(done.order->statutFulfillment, "en_livraison");

    // L2 has no phone. The order is still assigned, and the reason for the missing text comes
    // under the success message.
    EXPECT_EQ(lastLine(await(actions().assign(putOnline("c2"), livreur("L2"))).message), T("storefront_livraison_error_livreur_phone"));
    accepts = false;
    // Same person as in the first call, now with the texter refusing, so the general failure is
    // what remains to tell.
    EXPECT_EQ(lastLine(await(actions().assign(putOnline("c3"), livreur("L1"))).message), T("storefront_livraison_sms_failed"));
    useShop({});
    // L1 has a phone, so the missing gateway is what is reported.
    EXPECT_EQ(lastLine(await(actions().assign(putOnline("c4"), livreur("L1"))).message), T("storefront_livraison_error_sms"));

    // Another person holds it: refused with its message, the sheet still gets the stored order.
    const StorefrontLivraisonActions::Outcome held = await(actions().assign(putOnline("c5", "livraison", {{"livreur_id", "L1"}, {"livreur_nom", "Sory"}}), livreur("L2")));
    EXPECT_FALSE(held.ok);
    EXPECT_EQ(held.title, T("error"));
    EXPECT_EQ(held.message, T("storefront_livraison_error_already_assigned"));
    // The stored order comes back even on a refusal, so the screen can show who holds it.
    ASSERT_TRUE(held.order.has_value());
    EXPECT_EQ(held.order->livreurId, "L1");

    // Same role as in the status tests, one that may not change orders.
    const StorefrontLivraisonActions refused = actions(makeUser("U5", "Fanta", QString("GestionnaireStock")));
    EXPECT_FALSE(refused.mayChange());
    // Drops the texts of the assignments above, so the empty check below speaks for the two
    // refused calls.
    texts.clear();
    EXPECT_FALSE(await(refused.assign(putOnline("c6"), livreur("L1"))).ok);
    EXPECT_FALSE(await(refused.dispatchToAll(putOnline("c6"))).ok);
    EXPECT_TRUE(texts.empty());
    // The document was just put without a holder and must still have none.
    EXPECT_FALSE(stored("commandes", "c6").contains("livreur_id"));
}

TEST_F(StorefrontLivraisonActionsTest, OnlyActivePeopleAreOfferedAndOnlyForAnUndeliveredDelivery) {
    putLivreur("L1", "Sory", "+224620000011");
    putLivreur("L3", "Binta", "+224620000013", false);
    const std::optional<std::vector<BoutiqueLivreur>> people = await(actions().livreurs());
    // The list is optional, so its presence is checked before it is read; an empty list is a
    // different answer from none.
    ASSERT_TRUE(people.has_value());
    ASSERT_EQ(people->size(), 1u);
    EXPECT_EQ(people->front().nom, "Sory");
    // Needs neither a till nor a user: the answer follows from the order's mode and status.
    EXPECT_TRUE(StorefrontLivraisonActions::managesLivreur(putOnline("c1")));
    EXPECT_FALSE(StorefrontLivraisonActions::managesLivreur(putOnline("c1", "magasin")));
    EXPECT_FALSE(StorefrontLivraisonActions::managesLivreur(putOnline("c1", "livraison", {{"statut_fulfillment", "livre"}})));
}

TEST_F(StorefrontLivraisonTest, OfflineTheOffersAreQueuedAndNobodyIsTextedALinkTheStorefrontCannotOpenYet) {
    putLivreur("L1", "Sory", "+224620000011");
    const Commande o = putOnline("c1");
    // From here the guard takes the server to be out of reach, so the offers are queued and the
    // call still succeeds.
    world.guard().reportServerAway();
    const A::DispatchResult r = await(A::dispatchToAll(world.db(), world.guard(), committer(), world.clock, b, o, admin, links, texter()));
    // Set back before the first ASSERT, which on failure would leave the test at once with the
    // guard still offline.
    world.guard().reportServerAnswered();
    ASSERT_TRUE(r.success) << r.error.toStdString();
    EXPECT_EQ(r.livreursCount, 1);
    // The one person has a valid phone and the shop its gateway, so being offline is the sole
    // reason for no text.
    EXPECT_EQ(r.smsSent, 0);
    EXPECT_TRUE(texts.empty());
    // The queued offer can already be read back from the till's own data.
    EXPECT_EQ(offersOf("c1").size(), 1u);
}

TEST_F(StorefrontLivraisonTest, TheStorefrontsTemplateServesBothTextsWithItsTitleBeforeTheShopsName) {
    // Made by hand, as the two message builders read no document. The fields are the id, name,
    // phone, shop, enterprise and active flag.
    const BoutiqueLivreur sory{"L1", "Sory", "620000011", "S", "E1", true};
    const auto order = [&](Map client) {
        Map m = orderMap(b, "N7", world.clock.now(), {{"vitrine", true}, {"client", client}, {"montant_total", 125000}});
        return Commande::fromJson("c7", m, world.clock);
    };
    // The spaces around the address must be gone in the message, whereas the comma inside it
    // stays.
    const Commande withAddress = order(Map{{"nom", "Awa"}, {"adresse", "  Kaloum, Conakry "}, {"mode_retrait", "livraison"}});
    const Commande without = order(Map{{"nom", "Awa"}, {"mode_retrait", "livraison"}});
    const QString amount = Money::moneyFormat(Value(withAddress.montantTotal), b.devise);

    // Title and template carry outer spaces too: " Awa Mode " must appear as "Awa Mode". The bars
    // keep the six values apart, so one put in the wrong place would show.
    useShop(Map{{"site_web", Map{{"titre", " Awa Mode "},
                                 {"sms_templates", Map{{"livreur_proposition", "  $livreur|$boutique|$numero|$montant|$adresse|$lien  "}}}}}});
    const QString own = "Sory|Awa Mode|N7|" + amount + "|Kaloum, Conakry|https://x.test/l";
    EXPECT_EQ(A::buildLivreurPropositionSmsMessage("https://x.test/l", b, withAddress, sory), own);
    // The offer's template is used for the assignment as well. The two builders take their
    // arguments in a different order, but must give the same text.
    EXPECT_EQ(A::buildLivreurAssignationSmsMessage(b, withAddress, "https://x.test/l", sory), own);

    // Without a template: the default offer text, the fixed French assignment text; "—" without
    // an address, the shop's name without a title.
    useShop({});
    // An assignment has its own fixed wording and does not fall back on the default offer text
    // checked next.
    EXPECT_EQ(A::buildLivreurAssignationSmsMessage(b, without, "https://x.test/c", sory),
              "Bonjour Sory, livraison assignée chez " + b.nom + " — Commande n°N7 (" + amount +
                  "). Adresse : —. Voir la course : https://x.test/c");
    const QString offer = A::buildLivreurPropositionSmsMessage("https://x.test/a", b, without, sory);
    EXPECT_EQ(offer, T("storefront_sms_livreur_proposition_template")
                         .replace("$livreur", "Sory")
                         .replace("$boutique", b.nom)
                         .replace("$numero", "N7")
                         .replace("$montant", amount)
                         .replace("$adresse", "—")
                         .replace("$lien", "https://x.test/a"));
    EXPECT_FALSE(offer.contains('$')) << "the default template uses only the replaced placeholders";
}
