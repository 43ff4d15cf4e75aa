// The campaign log and the campaign route on the shared server, on both engines: a social
// manager's log lands and stays as written; a cashier's, another enterprise's and any change
// are refused; "sms/campaign" refuses the same callers before anything is sent.
#include "../backend/document_api_fixture.h"
#include "app_indexes/application_indexes.h"
#include "social/social_campaign_keys.h"

using namespace docdb;
using namespace docapi;

namespace {

class SocialCampaignSharedTest : public DocumentApiTest {
protected:
    // The base set-up has to run first, because the index declaration and the seeding below use
    // its database. The manager and the cashier belong to enterprise A and shop "sa" and differ in
    // their role's permissions, while the stranger is a user of enterprise B. That lets a refusal
    // be traced to either the permission or the enterprise.
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        seed("roles/reseaux", Map{{"nom", "Reseaux"}, {"permissions", names({"gererReseaux", "consulterReseaux"})}, {"entreprise", entrepriseOf("A")}});
        seed("roles/vente", Map{{"nom", "Vente"}, {"permissions", names({"vendreDesProduits"})}, {"entreprise", entrepriseOf("A")}});
        manager = makeUser("reseaux@dorvik.test", "secret-r", "A", Map{{"code", "5555"}, {"role", "Reseaux"}, {"status", true}, {"boutique", shopOf("sa")}});
        cashier = makeUser("vente@dorvik.test", "secret-v", "A", Map{{"code", "6666"}, {"role", "Vente"}, {"status", true}, {"boutique", shopOf("sa")}});
        stranger = makeUser("autre@dorvik.test", "secret-s", "B");
    }
    // A complete log entry for the given shop. The enterprise is fixed to A, so passing "sb"
    // changes the shop alone. The counts agree with each other, 12 sent plus 0 failed for 12
    // recipients, and the creation time is left for the server to fill in.
    static Map log(const QString& shop) {
        namespace K = SocialCampaignKeys;
        return Map{{K::boutiqueId, shop},       {K::entrepriseId, "A"},   {K::segment, "inactive30Days"},
                   {K::channel, "sms"},         {K::message, "Promo"},    {K::recipientCount, 12},
                   {K::successCount, 12},       {K::failedCount, 0},      {K::createdAt, FieldValue::serverTimestamp()}};
    }
    platform::AuthUser manager, cashier, stranger;
};

// The first write must succeed, since the later attempts to change and delete target the same
// document c1. The refused creations use the fresh ids c2 and c3, so they are judged as new
// entries and not as changes to c1.
TEST_P(SocialCampaignSharedTest, AManagersLogLandsAndNobodyChangesIt) {
    const Answer added = commit({Write{Write::Kind::Set, "social_campaigns/c1", log("sa"), {}}}, tokenFor(manager));
    ASSERT_EQ(added.status, 200) << added.body.value("message").toString().toStdString();
    EXPECT_EQ(stored("social_campaigns/c1").value("success_count"), Value(12));
    EXPECT_EQ(commit({Write{Write::Kind::Set, "social_campaigns/c2", log("sa"), {}}}, tokenFor(cashier)).status, 403) << "a cashier";
    // The entry still names enterprise A, the manager's own, so the refusal depends on the shop id
    // and not on the enterprise field.
    EXPECT_EQ(commit({Write{Write::Kind::Set, "social_campaigns/c3", log("sb"), {}}}, tokenFor(manager)).status, 403)
        << "another enterprise's shop";
    EXPECT_EQ(merge("social_campaigns/c1", Map{{"success_count", 99}}, tokenFor(manager)).status, 403) << "changed";
    EXPECT_EQ(commit({Write{Write::Kind::Delete, "social_campaigns/c1", {}, {}}}, tokenFor(manager)).status, 403) << "removed";
    // Reading the entry again shows that the refused merge and delete left no trace: the count is
    // still 12, not 99, and the document still exists.
    EXPECT_EQ(stored("social_campaigns/c1").value("success_count"), Value(12));
}

TEST_P(SocialCampaignSharedTest, TheCampaignRouteRefusesOtherEnterprisesAndNonManagers) {
    const Map body{{"boutique_id", "sa"}, {"message", "Promo"}, {"to", Array{Value("620000001")}}};
    ApiService api(world.http());
    // Turns both outcomes of a call into a plain status: the reply's own when post returns, the
    // one carried by the exception when it throws. A failure without any reply gives 0, which
    // matches none of the expected values.
    const auto status = [&](const platform::AuthUser& u) {
        try {
            return await(api.post("sms/campaign", body, tokenFor(u))).status;
        } catch (const ApiHttpFailure& f) {
            return f.reply() ? f.reply()->status : 0;
        }
    };
    EXPECT_EQ(status(stranger), 403);
    EXPECT_EQ(status(cashier), 403);
    // The manager gets past the permission check that gives the other two a 403 and is stopped by
    // the next condition. A 412 therefore shows that the role was accepted, without a message
    // going out.
    EXPECT_EQ(status(manager), 412) << "the shop has no sender name: nothing is sent";
}

// Runs both tests once for each engine that testEngines() returns, with engineName labelling the
// runs.
INSTANTIATE_TEST_SUITE_P(Engines, SocialCampaignSharedTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace
