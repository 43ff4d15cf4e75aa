// Records of a shop that a till writes beside its main work, over the document API on loopback,
// on both engines: a coupon's count of uses, a device's push token and the outside storefront's
// public documents. Each write is tried by the owner, a manager, a cashier and a sales clerk.
#include "backend/access_rules.h"
#include "catalogue/storefront_produit_sync.h"
#include "document_api_fixture.h"
#include "session/boutique.h"
#include "session/site_web_entreprise.h"
#include "session/storefront_public_sync.h"
#include "storefront/storefront_enterprise_public_sync.h"

using namespace docdb;
using namespace docapi;

namespace {

// These helpers only build a write. Nothing is sent until commit() gets a list of them, which lets
// a case put a sale and its coupon count into one request.
Write update(const QString& path, const Map& fields) { return Write{Write::Kind::Update, path, fields, {}}; }
Write set(const QString& path, const Map& fields) { return Write{Write::Kind::Set, path, fields, {}}; }
Write removal(const QString& path) { return Write{Write::Kind::Delete, path, {}, {}}; }
// An increment is applied to the stored value, unlike a plain number, which replaces it. The
// coupon cases try both forms on the same field.
Value inc(qint64 n) { return Value(FieldValue::increment(n)); }

// Belongs to shop sa and is seeded with three uses, the starting point of each coupon case.
const QString kCoupon = "boutiques/sa/promotions_sociales/p1";

// Where both maps hold a key, the value from the second wins. The first is taken by value, so the
// caller's map is not changed.
Map withFields(Map m, const Map& more) {
    for (const auto& [k, v] : more) m.insert(k, v);
    return m;
}

// A sale as the checkout writes it, taking the coupon p1 unless told otherwise.
Write couponSale(const QString& id, const Map& more = {}) {
    // The caller's fields are laid over the defaults, so a case changes just what it is about:
    // Map{{"coupon_id", "p2"}} turns this into a sale of the other coupon, and "pro_format" is
    // added to the rest.
    return set("commandes/" + id, withFields(Map{{"boutique", shopOf("sa")}, {"montant_total", 3000}, {"montant_payer", 3000},
                                                 {"credit", 0}, {"reduction", 300}, {"reduction_source", "coupon"},
                                                 {"coupon_id", "p1"}, {"coupon_code", "TABASKI"}, {"affecter_stock", false}},
                                             more));
}

// Takes a Value so that a case can pass a plain count, as in uses(0), or a change, as in
// uses(inc(1)).
Write uses(const Value& v) { return update(kCoupon, Map{{"utilisations", v}, {"updated_at", Value(FieldValue::serverTimestamp())}}); }

}  // namespace

class ShopRecordsSharedTest : public DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        // The manager's rights come from this list. annulerCommande is the one the deadline test
        // relies on, and nothing in the list lets him edit coupons, as the 403s in the coupon test
        // show.
        seed("roles/gerant", Map{{"nom", "Gerant"},
                                 {"permissions", names({"vendreDesProduits", "effectuerDesPaiements", "modifierCommande",
                                                        "annulerCommande", "ajouterModifierDesProduits", "configurerLesParametres"})},
                                 {"entreprise", entrepriseOf("A")}});
        // All four users belong to enterprise A and shop sa, so differing answers come from role
        // and root standing and not from the shop.
        const auto user = [&](const char* mail, const char* code, const char* role, bool root = false) {
            Map extra{{"code", code}, {"role", role}, {"status", true}, {"boutique", shopOf("sa")}};
            if (root) extra.insert("is_root", true);
            return makeUser(mail, "secret", "A", extra);
        };
        // The keys are the names run() loops over; a user added here is not tried until that loop
        // and Case know about him.
        users = {{"owner", user("owner@dorvik.test", "1111", "Administrateur", true)},
                 {"manager", user("manager@dorvik.test", "2222", "Gerant")},
                 {"cashier", user("cashier@dorvik.test", "3333", "Caissier")},
                 {"clerk", user("clerk@dorvik.test", "4444", "Commerciale")}};
        for (auto it = users.cbegin(); it != users.cend(); ++it) tokens.insert(it.key(), tokenFor(it.value()));
        // Three uses to begin with: a counted sale brings it to 4, a use given back to 2, and each
        // plain number tried in the cases is a real change.
        seed(kCoupon, Map{{"code", "TABASKI"}, {"valeur", 10}, {"utilisations", 3}});
        // A second coupon that really exists, so a sale taking p2 while counting a use of p1 is
        // refused for the mismatch and not for an unknown coupon.
        seed("boutiques/sa/promotions_sociales/p2", Map{{"code", "VIP"}, {"valeur", 20}, {"utilisations", 0}});
        // Two stored sales of the same coupon that differ in trashed alone: one is there to be
        // cancelled, the other to be restored.
        seed("commandes/sold1", withFields(couponSale("sold1").data, Map{{"trashed", false}}));
        seed("commandes/cancelled1", withFields(couponSale("cancelled1").data, Map{{"trashed", true}}));
        // The push token cases try to overwrite, move and remove this document; its user_id says
        // whose device it is.
        seed("boutique_fcm_tokens/tok_owner",
             Map{{"boutique_id", "sa"}, {"user_id", users["owner"].uid}, {"token", "owner-phone"}, {"platform", "android"}});
    }

    // The writes are built per user because the push token cases put the user's own uid into them.
    // The four numbers are the expected HTTP statuses, given in the order owner, manager, cashier,
    // clerk.
    struct Case {
        const char* name;
        std::function<std::vector<Write>(const platform::AuthUser& who)> writes;
        int owner, manager, cashier, clerk;
    };

    // Each case by each user, from the documents as seeded; a refusal writes nothing.
    void run(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            for (const QString who : {"owner", "manager", "cashier", "clerk"}) {
                const int expected = who == "owner" ? c.owner : who == "manager" ? c.manager : who == "cashier" ? c.cashier : c.clerk;
                SCOPED_TRACE(std::string(c.name) + " / " + who.toStdString());
                const std::vector<Write> writes = c.writes(users.value(who));
                // Filled before the commit. An empty optional means the document did not exist,
                // which has to stay distinct from an empty document so that the cleanup below
                // knows whether to seed or to remove.
                std::vector<std::optional<Map>> before;
                for (const auto& w : writes) {
                    const DocumentSnapshot d = await(Database(db).doc(w.path).get());
                    before.push_back(d.exists() ? std::optional<Map>(d.data()) : std::nullopt);
                }
                // All the writes of a case go in one commit, so one bad write has to hold back the
                // others too; that is why each path is compared afterwards.
                const Answer a = commit(writes, tokens.value(who));
                EXPECT_EQ(a.status, expected) << a.body.value("message").toString().toStdString();
                // The restoring half matters for accepted writes. Once the owner has cancelled
                // sold1, the sale is trashed and the coupon stands at 2; without putting both
                // back, the manager's try would be cancelling a sale already cancelled.
                for (size_t i = 0; i < writes.size(); ++i) {
                    if (expected == 403) {
                        EXPECT_EQ(a.error(), Code::PermissionDenied);
                        // A document that did not exist is compared as an empty map, so a refused
                        // creation must leave nothing under its path.
                        EXPECT_EQ(stored(writes[i].path), before[i].value_or(Map())) << "nothing written: " << writes[i].path.toStdString();
                    }
                    // Back as seeded for the next try.
                    if (before[i]) seed(writes[i].path, *before[i]);
                    else await(Database(db).doc(writes[i].path).remove());
                }
            }
        }
    }

    QHash<QString, platform::AuthUser> users;
    QHash<QString, QString> tokens;
};

TEST_P(ShopRecordsSharedTest, ACouponsUsesMoveOnlyWithTheSalesThatTakeIt) {
    // Turns a fixed list of writes into the function Case expects, ignoring the user. The list is
    // captured by value, so it outlives the call.
    const auto only = [](std::vector<Write> w) { return [w](const platform::AuthUser&) { return w; }; };
    // The count may move only along with a sale of this shop and this coupon in the same commit,
    // and by exactly what that sale does: plus one when it is made or restored, minus one when it
    // is cancelled. From 3, a new sale with inc(1) gives 4 and passes for all four users, while
    // inc(5) would give 8 and is refused even to the owner. Editing the amount of a sale already
    // counted earns no second use. Creating, revaluing or removing a coupon is the owner's, and a
    // new one has to start at 0.
    run({
        {"the uses set to 0", only({uses(0)}), 403, 403, 403, 403},
        {"the uses set to -1000", only({uses(-1000)}), 403, 403, 403, 403},
        {"the uses set to 999,999", only({uses(999999)}), 403, 403, 403, 403},
        {"one use counted with no sale", only({uses(inc(1))}), 403, 403, 403, 403},
        {"a sale taking the coupon, its use counted", only({couponSale("o1"), uses(inc(1))}), 200, 200, 200, 200},
        {"a sale taking the coupon, 999,999 uses counted", only({couponSale("o1"), uses(999999)}), 403, 403, 403, 403},
        {"a sale counting five uses", only({couponSale("o1"), uses(inc(5))}), 403, 403, 403, 403},
        {"a pro-forma counting a use", only({couponSale("o1", Map{{"pro_format", true}}), uses(inc(1))}), 403, 403, 403, 403},
        {"a sale of another coupon counting this one's use", only({couponSale("o1", Map{{"coupon_id", "p2"}}), uses(inc(1))}),
         403, 403, 403, 403},
        {"a sale of another shop counting the coupon's use", only({couponSale("o1", Map{{"boutique", shopOf("sb")}}), uses(inc(1))}),
         403, 403, 403, 403},
        {"an edit of the sale counting its use again", only({update("commandes/sold1", Map{{"montant_total", 3500}}), uses(inc(1))}),
         403, 403, 403, 403},
        {"the sale cancelled, its use given back", only({update("commandes/sold1", Map{{"trashed", true}}), uses(inc(-1))}),
         200, 200, 200, 200},
        {"a cancelled sale restored, its use taken again",
         only({update("commandes/cancelled1", Map{{"trashed", false}}), uses(inc(1))}), 200, 200, 200, 200},
        {"the sale cancelled, three uses given back", only({update("commandes/sold1", Map{{"trashed", true}}), uses(inc(-3))}),
         403, 403, 403, 403},
        // The social networks' screen keeps the coupons, their counts left to the sales.
        {"a coupon created unused", only({set("boutiques/sa/promotions_sociales/p3", Map{{"code", "NEUF"}, {"utilisations", 0}})}),
         200, 403, 403, 403},
        {"a coupon created with 50 uses",
         only({set("boutiques/sa/promotions_sociales/p3", Map{{"code", "NEUF"}, {"utilisations", 50}})}), 403, 403, 403, 403},
        {"a coupon's value changed, its uses kept", only({update(kCoupon, Map{{"valeur", 15}})}), 200, 403, 403, 403},
        {"a coupon removed", only({removal(kCoupon)}), 200, 403, 403, 403},
    });
}

// The order screens let any seller cancel a sale within the shop's edit deadline and only one who
// may cancel orders past it; the server holds the same line for a till that skips the screens.
TEST_P(ShopRecordsSharedTest, PastTheShopsDeadlineOnlyWhoMayCancelOrdersCancelsOrRestoresASale) {
    // Seeds the shop again with a deadline of 12, which lies between the sales of 2 h and 30 h
    // used below.
    seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}, {"token", "sms-token-a"}, {"delais", 12}});
    // The ages are counted back from the fake clock and not the machine's, so they stay exact
    // however long the test runs.
    const QDateTime now = fake.now();
    // The extra fields come in by value and also receive the date and the trashed flag. The sales
    // carry no coupon, so the rule on coupon counts plays no part here.
    const auto sale = [&](const char* id, qint64 hoursAgo, bool trashed, Map more = {}) {
        // Hours become seconds into the past: 30 gives -108000.
        more.insert("date_commande", Value(now.addSecs(-hoursAgo * 3600)));
        more.insert("trashed", trashed);
        seed(QStringLiteral("commandes/") + id, withFields(Map{{"boutique", shopOf("sa")}, {"montant_total", 3000}, {"montant_payer", 3000},
                                                              {"credit", 0}, {"affecter_stock", false}},
                                                          more));
    };
    sale("recent", 2, false);
    sale("old", 30, false);
    sale("oldCancelled", 30, true);
    sale("oldProForma", 30, false, Map{{"pro_format", true}});
    const auto only = [](std::vector<Write> w) { return [w](const platform::AuthUser&) { return w; }; };
    // At 2 h all four may cancel. At 30 h the owner and the manager, who holds annulerCommande,
    // still may, while the cashier and the clerk get 403, for restoring as much as for cancelling.
    // A pro forma of the same age is not held to the deadline.
    run({
        {"a sale of 2 h cancelled", only({update("commandes/recent", Map{{"trashed", true}})}), 200, 200, 200, 200},
        {"a sale of 30 h cancelled", only({update("commandes/old", Map{{"trashed", true}})}), 200, 200, 403, 403},
        {"a sale of 30 h restored", only({update("commandes/oldCancelled", Map{{"trashed", false}})}), 200, 200, 403, 403},
        {"a pro forma of 30 h cancelled", only({update("commandes/oldProForma", Map{{"trashed", true}})}), 200, 200, 200, 200},
    });
}

TEST_P(ShopRecordsSharedTest, AUserWritesOnlyHisOwnDevicesPushToken) {
    // Both user_id and token come from the uid, so each user registers a device that is
    // recognisably his. The shop can be changed to try one outside the enterprise.
    const auto mine = [](const platform::AuthUser& who, const QString& shop = "sa") {
        return Map{{"boutique_id", shop}, {"user_id", who.uid}, {"token", "device-of-" + who.uid}, {"platform", "linux"},
                   {"updated_at", Value(FieldValue::serverTimestamp())}};
    };
    const QString ownerUid = users["owner"].uid;
    // Ownership counts on both sides of a write. Putting one's own uid over the owner's document
    // is refused because the stored one is his, and a new document in his name is refused because
    // the written one is. The owner passes these cases as the rightful holder. In the last case
    // the uid is right but shop sb is not in enterprise A, so even he gets 403.
    run({
        {"one's own device registered", [&](const platform::AuthUser& who) { return std::vector<Write>{set("boutique_fcm_tokens/tok_mine", mine(who))}; },
         200, 200, 200, 200},
        {"the owner's token overwritten with one's own",
         [&](const platform::AuthUser& who) { return std::vector<Write>{set("boutique_fcm_tokens/tok_owner", mine(who))}; },
         200, 403, 403, 403},
        {"the owner's token moved to another device",
         [&](const platform::AuthUser&) { return std::vector<Write>{update("boutique_fcm_tokens/tok_owner", Map{{"token", "thief-phone"}})}; },
         200, 403, 403, 403},
        {"the owner's token removed",
         [&](const platform::AuthUser&) { return std::vector<Write>{removal("boutique_fcm_tokens/tok_owner")}; }, 200, 403, 403, 403},
        {"a device registered in the owner's name",
         [&](const platform::AuthUser&) {
             return std::vector<Write>{set("boutique_fcm_tokens/tok_new", Map{{"boutique_id", "sa"}, {"user_id", ownerUid}, {"token", "x"}})};
         },
         200, 403, 403, 403},
        {"one's own device registered for another enterprise's shop",
         [&](const platform::AuthUser& who) { return std::vector<Write>{set("boutique_fcm_tokens/tok_mine", mine(who, "sb"))}; },
         403, 403, 403, 403},
    });
    // Nor is another's token read: a clerk's list holds his own alone.
    ASSERT_EQ(commit({set("boutique_fcm_tokens/tok_clerk", mine(users["clerk"]))}, tokens["clerk"]).status, 200);
    // Asking for the owner's document by path is refused outright.
    EXPECT_EQ(get("boutique_fcm_tokens/tok_owner", tokens["clerk"]).status, 403);
    QuerySpec all;
    all.collectionPath = "boutique_fcm_tokens";
    // A query without a filter on the user is narrowed to the clerk's own document, whereas the
    // one below, asking for the owner's by uid, is refused.
    EXPECT_EQ(paths(query(all, tokens["clerk"])), QStringList{"boutique_fcm_tokens/tok_clerk"});
    QuerySpec owners = all;
    owners.filters.push_back(Filter{"user_id", Filter::Op::Eq, Value(ownerUid)});
    EXPECT_EQ(query(owners, tokens["clerk"]).status, 403);
    // The live feed has to keep the same line as reads and queries; the owner's feed shows that
    // the document does travel there for its holder.
    EXPECT_FALSE(feed(tokens["clerk"]).contains("boutique_fcm_tokens/tok_owner"));
    EXPECT_TRUE(feed(tokens["owner"]).contains("boutique_fcm_tokens/tok_owner"));
}

namespace {

// Each public collection's document as its own publisher builds it.
struct Published {
    QString path;
    Map data;
};

std::vector<Published> publishedDocuments() {
    // Carries the purchase price as a till's product does, so that the test can see the publisher
    // leave it out.
    Map product{{"nom", "Riz"}, {"prix_vente", 500}, {"prix_achat", 320}, {"stock", 8}, {"publie_en_ligne", true},
                {"categorie", Map{{"id", "cat1"}, {"nom", "Céréales"}, {"boutique", Map{{"id", "sa"}, {"entreprise", entrepriseOf("A")}}}}}};
    const Boutique shop = Boutique::fromJson(
        "sa", Map{{"nom", "Boutique A"}, {"entreprise", entrepriseOf("A")}, {"devise", "GNF"},
                  {"site_web", Map{{"actif", true}, {"slug", "boutique-a"}}}});
    SiteWebEntreprise site;
    site.actif = true;
    site.slug = "groupe-a";
    const std::optional<Map> shopDoc = StorefrontPublicSync::publicDocument(shop);
    const std::optional<Map> productDoc = StorefrontProduitSync::buildDocument("pa", product, QDateTime::currentDateTimeUtc());
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. The code
    // after it therefore has to cope with an empty optional, through the if and value_or().
    EXPECT_TRUE(shopDoc && productDoc);
    Array summaries;
    // The enterprise's summary is taken from the shop's public document and not from the shop
    // itself, so it has to be built after it.
    if (shopDoc) summaries.push_back(Value(*StorefrontEnterprisePublicSync::shopSummary("sa", *shopDoc)));
    // The first three documents come from the publishers' own code; the domain's is written out by
    // hand here.
    return {{"produits_vitrine/pa", productDoc.value_or(Map())},
            {"boutiques_public/sa", shopDoc.value_or(Map())},
            {"entreprises_public/A", StorefrontEnterprisePublicSync::buildDocument(summaries, "A", std::nullopt, "A", std::nullopt, site)},
            {"domaines_vitrine/a.test",
             Map{{"type", "boutique"}, {"boutique_id", "sa"}, {"slug", "boutique-a"}, {"actif", true},
                 {"updated_at", Value(FieldValue::serverTimestamp())}}}};
}

}  // namespace

TEST_P(ShopRecordsSharedTest, PublicDocumentsHoldOnlyWhatTheirPublisherWrites) {
    for (const Published& p : publishedDocuments()) {
        SCOPED_TRACE(p.path.toStdString());
        // Checks the publisher first: if its own document held the field, the refusals below would
        // prove nothing.
        EXPECT_FALSE(p.data.contains("prix_achat"));
        // A device adds a field of its own, in a whole document or merged into the published one.
        const Answer whole = commit({set(p.path, withFields(p.data, Map{{"prix_achat", 320}}))}, tokens["owner"]);
        EXPECT_EQ(whole.status, 403);
        // The message has to name the field, which shows that the refusal is about it and not
        // about the user or the path.
        EXPECT_TRUE(whole.body.value("message").toString().contains("prix_achat")) << whole.body.value("message").toString().toStdString();
        EXPECT_FALSE(await(Database(db).doc(p.path).get()).exists());
        // The same document without the extra field is accepted, so that field alone caused the
        // 403 above.
        ASSERT_EQ(commit({set(p.path, p.data)}, tokens["owner"]).status, 200) << "the publisher's own document";
        EXPECT_EQ(merge(p.path, Map{{"prix_achat", 320}}, tokens["owner"]).status, 403);
        // Hiding the price inside a map does not help, since the outer field is not a published
        // one either.
        EXPECT_EQ(merge(p.path, Map{{"cout", Map{{"prix_achat", 320}}}}, tokens["owner"]).status, 403);
        EXPECT_FALSE(stored(p.path).contains("prix_achat"));
        // What an earlier copy left stays through the publisher's merge, is never served, and may go.
        seed(p.path, withFields(stored(p.path), Map{{"prix_achat", 320}}));
        // The stored document now holds the field, seeded past the API. The merge still passes
        // because it does not write that field; were the whole stored document judged, an old copy
        // would block each later publication.
        EXPECT_EQ(merge(p.path, Map{{"updated_at", Value(FieldValue::serverTimestamp())}}, tokens["owner"]).status, 200);
        // Unsigned, from another enterprise, and the owner himself: the served copy leaves the
        // field out for all three. updated_at still being there shows that the rest is served.
        for (const QString& token : {QString(), tokenB, tokens["owner"]}) {
            const Answer read = get(p.path, token);
            ASSERT_EQ(read.status, 200);
            const Map served = read.body.value("data").toMap();
            EXPECT_FALSE(served.contains("prix_achat"));
            EXPECT_TRUE(served.contains("updated_at"));
        }
        // Deleting an unpublished field is allowed although setting it is not, otherwise old
        // copies could not be cleared.
        EXPECT_EQ(merge(p.path, Map{{"prix_achat", Value(FieldValue::deleteField())}}, tokens["owner"]).status, 200);
        EXPECT_FALSE(stored(p.path).contains("prix_achat"));
    }
    // An unsigned query is served the published fields alone too.
    seed("produits_vitrine/pa", Map{{"boutique_id", "sa"}, {"nom", "Riz"}, {"prix_achat", 320}});
    QuerySpec products;
    products.collectionPath = "produits_vitrine";
    products.filters.push_back(Filter{"boutique_id", Filter::Op::Eq, Value("sa")});
    const Answer found = query(products, QString());
    ASSERT_EQ(found.status, 200);
    // Fatal on purpose: front() below needs one document to be there.
    ASSERT_EQ(found.body.value("docs").toArray().size(), 1u);
    const Map doc = found.body.value("docs").toArray().front().toMap();
    // Compares the whole map, so one more field served, or one fewer, fails the test.
    EXPECT_EQ(doc.value("data").toMap(), (Map{{"boutique_id", "sa"}, {"nom", "Riz"}})) << "as served";
}

// A collection the outside storefront reads declares what it publishes.
TEST(PublicCollections, EachDeclaresItsPublishedFields) {
    // Walks the real rule table and not a list kept here, so a collection newly opened to public
    // reads without declaring its published fields fails at once. It needs neither a server nor an
    // engine, hence a plain TEST.
    for (const auto& rule : backend::access::collectionRules())
        if (rule.publicReads) EXPECT_FALSE(rule.publishedFields.isEmpty()) << rule.path.toStdString();
}

// Repeats the TEST_P cases on each engine from testEngines(), since the rules must give the same
// answers whichever store is behind the API.
INSTANTIATE_TEST_SUITE_P(Engines, ShopRecordsSharedTest, ::testing::ValuesIn(testEngines()), engineName);
