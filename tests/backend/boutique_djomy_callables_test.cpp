// A shop's mobile-money overview and payout requests through the back end's callables, and
// its two ledgers as the shared server's devices see them, on both engines.
#include "app_indexes/application_indexes.h"
#include "document_api_fixture.h"
#include "session/callable_functions.h"

using namespace docdb;
using namespace docapi;

namespace {

// Takes each recorded payout and, when told, carries it to its end.
class FakePayoutExecutor : public backend::DjomyPayoutExecutor {
public:
    // The task ends at once and sets no status, so a recorded payout stays at "CREATED" until the
    // test calls finish(). The Database handle is copied here because finish() writes through it:
    // db_ is null until the first submit(), so finish() must come after one.
    QCoro::Task<void> submit(Database db, QString payoutId, Map payout) override {
        db_ = std::make_unique<Database>(db);
        submitted.push_back({payoutId, payout});
        co_return;
    }
    // Merges the status alone into the payout, so its amount and shop stay in place for the next
    // overview to add up. It writes straight to the ledger, past the callables.
    void finish(const QString& payoutId, const QString& status) {
        await(db_->collection("decaissements_djomy").doc(payoutId).set(Map{{"status", status}}, SetOptions{true, std::nullopt}));
    }
    std::vector<std::pair<QString, Map>> submitted;

private:
    std::unique_ptr<Database> db_;
};

// Payments are dated from this fixed moment, so their order depends on the minutes given to
// payment() and not on the clock.
const QDateTime kStart(QDate(2026, 3, 2), QTime(9, 0));

// Works on fixed figures. Shop "sa" has 10000 received (TX-1) and 3000 pending (TX-2), so 10000
// can be paid out; the 9000 of TX-3 belong to "sb" and must never count for "sa". The callers
// differ by what they may do: the owner is root, while the cashier and the seller have codes,
// roles and a binding to "sa".
class BoutiqueDjomyCallablesTest : public DocumentApiTest {
protected:
    void SetUp() override {
        // Set before the base SetUp(), which starts the server that has to use this executor.
        payouts = executor;
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        // This role may sell but lacks consulterLesVentes, which is what has the seller refused
        // the overview.
        seed("roles/vendeur", Map{{"nom", "Vendeur"}, {"permissions", Array{Value("vendreDesProduits")}}, {"entreprise", entrepriseOf("A")}});
        owner = tokenFor(makeUser("owner@dorvik.test", "secret-o", "A", Map{{"is_root", true}}));
        cashier = tokenFor(makeUser("cashier@dorvik.test", "secret-c", "A",
                                    Map{{"code", "3333"}, {"role", "Caissier"}, {"boutique", Map{{"id", "sa"}}}}));
        seller = tokenFor(makeUser("seller@dorvik.test", "secret-s", "A",
                                   Map{{"code", "4444"}, {"role", "Vendeur"}, {"boutique", Map{{"id", "sa"}}}}));
        // "sa" pays out on its own pair; "sg" has none of its own.
        seed("boutiques/sa", Map{{"nom", "Boutique A"}, {"devise", "GNF"}, {"entreprise", entrepriseOf("A")},
                                 {"djomy_client_id", "id-a"}, {"djomy_client_secret", "secret-a"}});
        // With no credentials here, "sg" goes from source "none" to "global" once a test seeds
        // app_config/djomy.
        seed("boutiques/sg", Map{{"nom", "Boutique G"}, {"entreprise", entrepriseOf("A")}});
        payment("TX-1", "sa", 10000, "SUCCESS", 0);
        payment("TX-2", "sa", 3000, "PENDING", 1);
        payment("TX-3", "sb", 9000, "SUCCESS", 2);
    }
    // The reference is also the document id, so a test can reach the same payment by path or by
    // field. With minutes = 1 the payment is dated 09:01.
    void payment(const QString& ref, const QString& shop, qint64 amount, const QString& status, int minutes) {
        seed("paiements_djomy/" + ref, Map{{"boutique_id", shop}, {"amount", amount}, {"status", status},
                                           {"reference", ref}, {"created_at", Value(kStart.addSecs(60 * minutes))}});
    }
    // The token is captured by value, so the client does not depend on the caller's string staying
    // alive.
    ApiCallableFunctions as(const QString& token) {
        return ApiCallableFunctions(world.http(), [token]() -> QCoro::Task<QString> { co_return token; });
    }
    Map overview(const QString& token, const QString& shop = "sa") {
        // The temporary client lives to the end of the full expression, so it outlasts the call
        // awaited here. A call that is awaited later needs a named client instead.
        return await(as(token).call("getBoutiqueDjomyOverview", Map{{"boutiqueId", shop}}));
    }
    // The amount is a Value so that a test can also send a fraction or a string in its place.
    static Map payoutArgs(const Value& amount, const QString& phone = "621234567") {
        return Map{{"boutiqueId", "sa"}, {"amount", amount}, {"beneficiaryName", "Awa"}, {"phone", phone}, {"provider", "OM"}};
    }
    // "code: message" of a refused call, "" when it is answered.
    QString refusal(const QString& token, const QString& name, const Map& request) {
        // Only a CallableError counts as a refusal; another exception goes on to fail the test. An
        // answered call gives an empty string, which matches none of the expected codes or
        // reasons.
        try {
            await(as(token).call(name, request));
        } catch (const CallableError& e) {
            return e.code() + ": " + e.message();
        }
        return {};
    }
    static double available(const Map& o) { return o.value("stats").toMap().value("availableAmount").toDouble(); }
    QStringList payoutsOf(const QString& shop) {
        QStringList out;
        // Reads the ledger directly in the database, so it shows what was recorded whatever the
        // callables answered.
        for (const auto& d : await(Database(db).collection("decaissements_djomy").whereEqualTo("boutique_id", shop).get()).docs())
            out << d.data().value("status").toString();
        return out;
    }

    std::shared_ptr<FakePayoutExecutor> executor = std::make_shared<FakePayoutExecutor>();
    QString owner, cashier, seller;
};

}  // namespace

TEST_P(BoutiqueDjomyCallablesTest, OnlyTheShopsEnterpriseAndThoseWhoSeeTheSalesAreAnswered) {
    const QString denied = "permission-denied";
    EXPECT_TRUE(refusal(tokenB, "getBoutiqueDjomyOverview", Map{{"boutiqueId", "sa"}}).startsWith(denied));
    EXPECT_TRUE(refusal(seller, "getBoutiqueDjomyOverview", Map{{"boutiqueId", "sa"}}).startsWith(denied)) << "no consulterLesVentes";
    EXPECT_TRUE(refusal(cashier, "getBoutiqueDjomyOverview", Map{{"boutiqueId", "sg"}}).startsWith(denied)) << "bound to sa";
    EXPECT_TRUE(refusal(owner, "getBoutiqueDjomyOverview", Map{{"boutiqueId", "nowhere"}}).startsWith("not-found"));
    // An id shaped like a path must not be resolved to boutiques/sa: even the owner of "sa" gets
    // not-found.
    EXPECT_TRUE(refusal(owner, "getBoutiqueDjomyOverview", Map{{"boutiqueId", "../sa"}}).startsWith("not-found"));
    EXPECT_TRUE(refusal(tokenB, "requestBoutiqueDjomyPayout", payoutArgs(1000)).startsWith(denied));
    EXPECT_TRUE(refusal(seller, "requestBoutiqueDjomyPayout", payoutArgs(1000)).startsWith(denied));
    // The refused requests must leave no payout behind, not merely answer with an error.
    EXPECT_TRUE(payoutsOf("sa").isEmpty());
}

TEST_P(BoutiqueDjomyCallablesTest, TheOverviewGivesTheFiguresAndWhyAPayoutIsBlocked) {
    const Map o = overview(owner);
    EXPECT_EQ(o.value("boutiqueId"), Value("sa"));
    EXPECT_EQ(o.value("credentialsSource"), Value("boutique"));
    EXPECT_EQ(o.value("liveSync"), Value(false));
    EXPECT_EQ(o.value("canPayout"), Value(true));
    EXPECT_EQ(available(o), 10000);
    EXPECT_EQ(o.value("stats").toMap().value("pendingAmount"), Value(3000));
    const Array payments = o.value("payments").toArray();
    ASSERT_EQ(payments.size(), 2u) << "another shop's payment stays out";
    // TX-2 is dated 09:01 and TX-1 09:00, so TX-2 comes first.
    EXPECT_EQ(payments[0].toMap().value("reference"), Value("TX-2")) << "newest first";

    // A cashier, or a user without a code who is no owner, may look but not pay out.
    for (const QString& who : {cashier, tokenA}) {
        // Both see the same 10000 as the owner; being no administrator blocks the payout, not the
        // reading.
        const Map seen = overview(who);
        EXPECT_EQ(seen.value("canPayout"), Value(false));
        EXPECT_EQ(seen.value("payoutBlockedReason"), Value("not_admin"));
        EXPECT_EQ(available(seen), 10000);
    }
    // A shop without its own pair: none at all, then the platform's.
    EXPECT_EQ(overview(owner, "sg").value("payoutBlockedReason"), Value("djomy_not_configured"));
    EXPECT_EQ(overview(owner, "sg").value("credentialsSource"), Value("none"));
    // The platform's pair changes the source and the reason but still does not unblock a payout:
    // that takes the shop's own pair.
    seed("app_config/djomy", Map{{"djomy_client_id", "id-p"}, {"djomy_client_secret", "secret-p"}});
    const Map global = overview(owner, "sg");
    EXPECT_EQ(global.value("credentialsSource"), Value("global"));
    EXPECT_EQ(global.value("payoutBlockedReason"), Value("own_credentials_required"));
    // The request enforces the rule itself and does not rely on the overview. "sg" has no
    // payments, so an amount of 1 is more than it has, yet the credentials are the reason given:
    // they are checked before the amount.
    EXPECT_TRUE(refusal(owner, "requestBoutiqueDjomyPayout", Map{{"boutiqueId", "sg"}, {"amount", 1}, {"phone", "621234567"}, {"provider", "OM"}})
                    .endsWith("own_credentials_required"));
}

TEST_P(BoutiqueDjomyCallablesTest, APayoutIsCheckedRecordedAndHeldBackUntilItFails) {
    // Each amount breaks a different rule: 10001 is one more than the 10000 available, 0 is not
    // positive, 2.5 is not whole and "1000" is not a number. The last phone is refused for its
    // country prefix. Later in this test exactly 10000 is accepted, so the upper bound is
    // inclusive.
    const std::vector<std::pair<Map, QString>> refused = {
        {payoutArgs(10001), "invalid_amount"},
        {payoutArgs(0), "invalid_amount"},
        {payoutArgs(2.5), "invalid_amount"},
        {payoutArgs("1000"), "invalid_amount"},
        {payoutArgs(1000, "+224621234567"), "invalid_phone"},
    };
    for (const auto& [args, why] : refused) EXPECT_EQ(refusal(owner, "requestBoutiqueDjomyPayout", args), "invalid-argument: " + why);
    EXPECT_TRUE(refusal(cashier, "requestBoutiqueDjomyPayout", payoutArgs(1000)).endsWith("not_admin"));
    EXPECT_TRUE(payoutsOf("sa").isEmpty());

    // The spaces around the phone are sent on purpose: the number is trimmed before it is checked,
    // and stored without them.
    const Map answer = await(as(owner).call("requestBoutiqueDjomyPayout", payoutArgs(4000, " 621234567 ")));
    EXPECT_EQ(answer.value("status"), Value("CREATED"));
    EXPECT_EQ(answer.value("topupRequired"), Value(false));
    EXPECT_EQ(answer.value("topupAmount"), Value(0));
    EXPECT_EQ(answer.value("devise"), Value("GNF"));
    // The reference is at once the id of the payout's document and the payoutId handed to the
    // executor.
    const QString ref = answer.value("reference").toString();
    // Asserted, as the next line reads the first element.
    ASSERT_EQ(executor->submitted.size(), 1u);
    EXPECT_EQ(executor->submitted[0].first, ref);
    const Map doc = stored("decaissements_djomy/" + ref);
    EXPECT_EQ(doc.value("boutique_id"), Value("sa"));
    EXPECT_EQ(doc.value("amount"), Value(4000));
    EXPECT_EQ(doc.value("total_amount_to_pay"), Value(4000));
    EXPECT_EQ(doc.value("phone"), Value("621234567"));
    EXPECT_EQ(doc.value("beneficiary_name"), Value("Awa"));
    EXPECT_EQ(doc.value("status"), Value("CREATED"));
    EXPECT_TRUE(doc.value("created_at").isTimestamp());
    EXPECT_FALSE(doc.value("created_by").toString().isEmpty());

    // Held back while it runs, and no second one meanwhile.
    const Map running = overview(owner);
    // 10000 received less the 4000 under way leaves 6000, before the payout has succeeded.
    EXPECT_EQ(available(running), 6000);
    EXPECT_EQ(running.value("payoutBlockedReason"), Value("pending_payout"));
    EXPECT_EQ(running.value("payouts").toArray().at(0).toMap().value("status"), Value("CREATED"));
    // 1000 would fit within the remaining 6000, so it is the running payout that refuses it and
    // not the amount.
    EXPECT_TRUE(refusal(owner, "requestBoutiqueDjomyPayout", payoutArgs(1000)).endsWith("pending_payout"));

    // A failed payout gives its amount back: 6000 + 4000 makes 10000 available again.
    executor->finish(ref, "FAILED");
    const Map failed = overview(owner);
    EXPECT_EQ(available(failed), 10000);
    EXPECT_EQ(failed.value("canPayout"), Value(true));

    // A payout that went through leaves nothing to pay out twice.
    const QString all = await(as(owner).call("requestBoutiqueDjomyPayout", payoutArgs(10000))).value("reference").toString();
    executor->finish(all, "SUCCESS");
    const Map paid = overview(owner);
    // 10000 received less 10000 paid out. The earlier failed 4000 counts neither as paid out nor
    // as held back.
    EXPECT_EQ(available(paid), 0);
    EXPECT_EQ(paid.value("stats").toMap().value("paidOut"), Value(10000));
    EXPECT_EQ(paid.value("payoutBlockedReason"), Value("nothing_available"));
}

TEST_P(BoutiqueDjomyCallablesTest, TwoRequestsAtOnceGiveOnePayout) {
    // Either 6000 fits in the 10000 available, but both together do not. The clients are named
    // because they must outlive their calls, and both calls are started before either is awaited.
    ApiCallableFunctions first = as(owner), second = as(owner);
    QCoro::Task<Map> a = first.call("requestBoutiqueDjomyPayout", payoutArgs(6000));
    QCoro::Task<Map> b = second.call("requestBoutiqueDjomyPayout", payoutArgs(6000));
    QStringList outcomes;
    // A task can only be moved, so the loop goes over pointers and moves each one into await().
    for (QCoro::Task<Map>* t : {&a, &b}) {
        try {
            outcomes << await(std::move(*t)).value("status").toString();
        } catch (const CallableError& e) {
            outcomes << e.message();
        }
    }
    // Either request may win, so the outcomes are sorted before they are compared.
    outcomes.sort();
    EXPECT_EQ(outcomes, (QStringList{"CREATED", "pending_payout"}));
    EXPECT_EQ(payoutsOf("sa"), QStringList{"CREATED"});
}

TEST_P(BoutiqueDjomyCallablesTest, TheShopsDevicesReadBothLedgersAndWriteNeither) {
    seed("decaissements_djomy/d1", Map{{"boutique_id", "sa"}, {"amount", 500}, {"status", "CREATED"}, {"created_at", Value(kStart)}});
    seed("decaissements_djomy/d2", Map{{"boutique_id", "sb"}, {"amount", 700}, {"status", "CREATED"}, {"created_at", Value(kStart)}});
    // Builds the query a device sends: one shop's documents, latest created_at first, up to a
    // limit.
    const auto newest = [](const QString& collection, const QString& shop, qint64 limit) {
        QuerySpec q;
        q.collectionPath = collection;
        q.filters.push_back(Filter{"boutique_id", Filter::Op::Eq, Value(shop)});
        q.orderBy.push_back(OrderBy{"created_at", true});
        q.limit = limit;
        return q;
    };
    EXPECT_EQ(paths(query(newest("decaissements_djomy", "sa", 50), tokenA)), QStringList{"decaissements_djomy/d1"});
    EXPECT_EQ(paths(query(newest("paiements_djomy", "sa", 200), tokenA)), (QStringList{"paiements_djomy/TX-2", "paiements_djomy/TX-1"}));
    // Another enterprise's device is refused outright rather than given an empty list.
    EXPECT_EQ(query(newest("decaissements_djomy", "sa", 50), tokenB).status, 403);
    EXPECT_EQ(get("decaissements_djomy/d1", tokenB).status, 403);
    EXPECT_EQ(get("paiements_djomy/TX-1", tokenB).status, 403);
    // The owner is among them: no device, whatever its user's rights, may change a status in these
    // ledgers. For this third collection, reading is refused as well, as checked after the loop.
    for (const QString& token : {tokenA, tokenB, owner}) {
        EXPECT_EQ(merge("decaissements_djomy/d1", Map{{"status", "SUCCESS"}}, token).status, 403);
        EXPECT_EQ(merge("paiements_djomy/TX-1", Map{{"status", "SUCCESS"}}, token).status, 403);
        EXPECT_EQ(merge("verrous_decaissements_djomy/sa", Map{{"boutique_id", "sa"}}, token).status, 403);
    }
    EXPECT_EQ(get("verrous_decaissements_djomy/sa", tokenA).status, 403);
    // Read back from the database, to show that the refused merges changed nothing.
    EXPECT_EQ(stored("decaissements_djomy/d1").value("status"), Value("CREATED"));
    EXPECT_EQ(stored("paiements_djomy/TX-1").value("status"), Value("SUCCESS"));
}

INSTANTIATE_TEST_SUITE_P(Engines, BoutiqueDjomyCallablesTest, ::testing::ValuesIn(testEngines()), engineName);
