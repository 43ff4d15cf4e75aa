// The social collections as a device writes them to the shared server, on both engines: the
// Facebook tokens never reach a device, which learns only that they are stored; the settings
// are a social manager's; a share event is added, never changed; the share counter only counts
// up by one; another enterprise's shop is refused.
#include "../backend/document_api_fixture.h"
#include "app_indexes/application_indexes.h"
#include "social/social_analytics_keys.h"
#include "social/social_commerce_settings.h"
#include "social/social_commerce_settings_keys.h"

using namespace docdb;
using namespace docapi;

namespace {

// Sends device writes through the document API as two users of enterprise A, then compares the
// answer's status with what is really stored. SetUp() seeds roles, users and settings directly,
// including tokens that no device may write. The manager and the cashier share the shop "sa" and
// differ in their role, so a refusal of the cashier alone comes from the missing permission.
class SocialSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        // The base class comes first: the indexes and seeds below need its database.
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // Users are tied to a role by its name: "Reseaux" here is the value of the manager's
        // "role" field below.
        seed("roles/reseaux", Map{{"nom", "Reseaux"}, {"permissions", names({"gererReseaux", "consulterReseaux"})}, {"entreprise", entrepriseOf("A")}});
        seed("roles/vente", Map{{"nom", "Vente"}, {"permissions", names({"vendreDesProduits"})}, {"entreprise", entrepriseOf("A")}});
        manager = makeUser("reseaux@dorvik.test", "secret-r", "A", Map{{"code", "5555"}, {"role", "Reseaux"}, {"status", true}, {"boutique", shopOf("sa")}});
        cashier = makeUser("vente@dorvik.test", "secret-v", "A", Map{{"code", "6666"}, {"role", "Vente"}, {"status", true}, {"boutique", shopOf("sa")}});
        seed("social_commerce/sa", Map{{"facebook_page_id", "page-1"}, {"facebook_page_name", "Boutique A"},
                                       {"facebook_page_access_token", "page-token"}, {"meta_facebook_user_access_token", "user-token"},
                                       {"meta_catalog_id", "cat-1"}});
        // A shop outside enterprise A, used to show that a social manager's right ends at his own
        // enterprise.
        seed("social_commerce/sb", Map{{"facebook_page_name", "Boutique B"}});
    }
    // Builds a merging write for use in a commit() batch. Without the merge option a Set would
    // replace the whole document, and the fields not named in the map would be lost.
    static Write mergeWrite(const QString& path, const Map& fields) {
        Write w{Write::Kind::Set, path, fields, {}};
        w.options.merge = true;
        return w;
    }
    platform::AuthUser manager, cashier;
};

TEST_P(SocialSharedTest, TokensStayOnTheServerAndOnlySocialManagersWriteTheSettings) {
    const Answer got = get("social_commerce/sa", tokenFor(manager));
    ASSERT_EQ(got.status, 200);
    const Map data = got.body.value("data").toMap();
    // In the answer each stored token is replaced by a flag with the suffix _set. The token itself
    // is left out even for the manager, who may change the other settings.
    EXPECT_FALSE(data.contains("facebook_page_access_token"));
    EXPECT_FALSE(data.contains("meta_facebook_user_access_token"));
    EXPECT_EQ(data.value("facebook_page_access_token_set"), Value(true));
    EXPECT_EQ(data.value("meta_facebook_user_access_token_set"), Value(true));
    // The app's own reader is run on the real answer, which ties the field names the server sends
    // to those the app expects.
    const SocialCommerceSettings read = SocialCommerceSettings::fromFirestore(data);
    EXPECT_TRUE(read.facebookPageAccessTokenSet);
    EXPECT_TRUE(read.metaFacebookUserAccessTokenSet);

    // A device's own save: its map holds no token, and passes.
    const Map saved = read.copyWith({.referralCode = QStringLiteral("awa10")}).toFirestore();
    // The flags belong to the answer only. A device that reads, changes and saves the settings
    // must not send them back as if they were settings.
    EXPECT_FALSE(saved.contains("facebook_page_access_token_set"));
    const Answer ok = merge("social_commerce/sa", saved, tokenFor(manager));
    ASSERT_EQ(ok.status, 200) << ok.body.value("message").toString().toStdString();
    // The code given as "awa10" is stored in capitals.
    EXPECT_EQ(stored("social_commerce/sa").value("referral_code"), Value("AWA10"));
    EXPECT_EQ(stored("social_commerce/sa").value("facebook_page_access_token"), Value("page-token")) << "the token stays";

    // The same user whose save has just passed is refused once the map names a token. A merge that
    // leaves the token out keeps it, so ordinary saves remain possible.
    EXPECT_EQ(merge("social_commerce/sa", Map{{"facebook_page_access_token", "mine"}}, tokenFor(manager)).status, 403);
    EXPECT_EQ(merge("social_commerce/sa", Map{{"meta_facebook_user_access_token", "mine"}}, tokenFor(manager)).status, 403);
    EXPECT_EQ(stored("social_commerce/sa").value("facebook_page_access_token"), Value("page-token"));
    EXPECT_EQ(merge("social_commerce/sa", Map{{"referral_enabled", true}}, tokenFor(cashier)).status, 403) << "a cashier";
    EXPECT_EQ(merge("social_commerce/sb", Map{{"referral_enabled", true}}, tokenFor(manager)).status, 403) << "another enterprise";
    // Even the manager, who may edit this document, cannot delete it.
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "social_commerce/sa", {}, {}}}, tokenFor(manager)).status, 403) << "never removed";
}

TEST_P(SocialSharedTest, AShareIsAddedNeverChangedAndCountedUpByOne) {
    // A complete, valid event. The refusals below each change one thing about it or its sender, so
    // that the cause of the 403 is clear.
    const Map event{{"boutique_id", "sa"}, {"entreprise_id", "A"}, {"event_type", "share"}, {"source", "whatsapp"},
                    {"created_at", FieldValue::serverTimestamp()}};
    const Answer added = commit({Write{Write::Kind::Set, "analytics_vitrine_events/e1", event, {}}}, tokenFor(manager));
    ASSERT_EQ(added.status, 200) << added.body.value("message").toString().toStdString();
    EXPECT_EQ(merge("analytics_vitrine_events/e1", Map{{"source", "sms"}}, tokenFor(manager)).status, 403) << "changed";
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "analytics_vitrine_events/e1", {}, {}}}, tokenFor(manager)).status, 403);
    Map foreign = event;
    // Only the shop differs, while entreprise_id still says "A". Naming the right enterprise in
    // the data is therefore not enough: the shop must belong to it. The new id e2 also rules out a
    // refusal for changing an existing event.
    foreign.insert("boutique_id", "sb");
    EXPECT_EQ(commit({Write{Write::Kind::Set, "analytics_vitrine_events/e2", foreign, {}}}, tokenFor(manager)).status, 403)
        << "another enterprise's shop";
    // The very event accepted as e1, under a fresh id: only the sender differs.
    EXPECT_EQ(commit({Write{Write::Kind::Set, "analytics_vitrine_events/e3", event, {}}}, tokenFor(cashier)).status, 403)
        << "a user who may not share";

    // The counter is raised with increment(1), so two shares add up without the device reading the
    // total first.
    const Map count{{"boutique_id", "sa"}, {"entreprise_id", "A"}, {"shares_total", FieldValue::increment(1)},
                    {"last_updated", FieldValue::serverTimestamp()}};
    ASSERT_EQ(merge("analytics_vitrine_summary/sa", count, tokenFor(manager)).status, 200);
    ASSERT_EQ(merge("analytics_vitrine_summary/sa", count, tokenFor(manager)).status, 200);
    // Two merges of one each give 2.
    EXPECT_EQ(stored("analytics_vitrine_summary/sa").value("shares_total"), Value(2));
    // A plain number that would take the total from 2 to 10 is refused, though the manager may
    // raise it by one.
    EXPECT_EQ(merge("analytics_vitrine_summary/sa", Map{{"boutique_id", "sa"}, {"shares_total", 10}}, tokenFor(manager)).status, 403)
        << "a jump";
    EXPECT_EQ(merge("analytics_vitrine_summary/sa", Map{{"boutique_id", "sa"}, {"views_total", 99}}, tokenFor(manager)).status, 403)
        << "the storefront's own counts";
    // Neither refused write has moved the counter.
    EXPECT_EQ(stored("analytics_vitrine_summary/sa").value("shares_total"), Value(2));
    EXPECT_EQ(merge("analytics_vitrine_summary/sb", Map{{"boutique_id", "sb"}, {"shares_total", FieldValue::increment(1)}},
                    tokenFor(manager)).status,
              403);
}

// The coupon screens' writes are a social manager's; a sale counts a use, and a batch that
// also changes a coupon is refused whole, so no use is counted behind a refused sale.
TEST_P(SocialSharedTest, CouponsAreASocialManagersAndASaleOnlyCountsAUse) {
    const QString coupon = QStringLiteral("boutiques/sa/promotions_sociales/p1");
    seed(coupon, Map{{"titre", "Rentrée"}, {"code", "RENTREE"}, {"valeur", 10}, {"utilisations", 0}});
    // The writes are kept as values because they are sent twice: first by the cashier, who is
    // refused, and at the end by the manager, for whom the same writes pass.
    const Write created{Write::Kind::Set, "boutiques/sa/promotions_sociales/p2", Map{{"titre", "VIP"}, {"code", "VIP"}, {"valeur", 90}}, {}};
    const Write raised = mergeWrite(coupon, Map{{"valeur", 100}});
    const Write removed{Write::Kind::Delete, coupon, {}, {}};
    // Touches only the use counter and the time of change, adding one to whatever count is stored.
    const Write oneUse{Write::Kind::Update, coupon,
                       Map{{"utilisations", FieldValue::increment(qint64(1))}, {"updated_at", FieldValue::serverTimestamp()}}, {}};
    for (const Write& w : {created, raised, removed}) EXPECT_EQ(commit({w}, tokenFor(cashier)).status, 403);
    // The permitted-looking use stands first and the forbidden change second. The count of 0
    // checked next proves that the first write was not kept when the second failed.
    EXPECT_EQ(commit({oneUse, raised}, tokenFor(cashier)).status, 403);
    EXPECT_EQ(stored(coupon).value("utilisations"), Value(0)) << "a refused batch counts nothing";
    EXPECT_EQ(commit({oneUse}, tokenFor(cashier)).status, 403) << "a use counts with the sale that takes the coupon";
    // The figures agree with a coupon of 10 percent: 900 paid and 100 off make 1000, and a tenth
    // of that is 100. coupon_id names the coupon whose use is counted in the same batch.
    const Write sale{Write::Kind::Set, "commandes/o1",
                     Map{{"boutique", Map{{"id", "sa"}}}, {"montant_total", 900}, {"montant_payer", 900}, {"coupon_id", "p1"},
                         {"reduction", 100}, {"reduction_source", "coupon"}},
                     {}};
    // The same oneUse that was refused alone passes here, because the sale naming p1 travels in
    // the same commit.
    const Answer counted = commit({sale, oneUse}, tokenFor(cashier));
    ASSERT_EQ(counted.status, 200) << counted.body.value("message").toString().toStdString();
    EXPECT_EQ(stored(coupon).value("utilisations"), Value(1));

    EXPECT_EQ(commit({created}, tokenFor(manager)).status, 200);
    EXPECT_EQ(commit({raised}, tokenFor(manager)).status, 200);
    EXPECT_EQ(stored(coupon).value("valeur"), Value(100));
    // Raising the value is a merge, so the use counted with the sale is still there.
    EXPECT_EQ(stored(coupon).value("utilisations"), Value(1));
    // Removed last, since the checks above still read this coupon.
    EXPECT_EQ(commit({removed}, tokenFor(manager)).status, 200);
}

// Runs each test of the suite once for every engine that testEngines() returns, so a rule has to
// hold on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, SocialSharedTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace
