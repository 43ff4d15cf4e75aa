/*
 * Runs the shop's payment service against a test database and a fake for its callable functions.
 * The fixture builds one service over both: ledger reads go to the database, which can be told to
 * fail, while overview and payout requests go to the fake, which records what it was asked. Index
 * messages land in lines through a console sink, so a test can tell a logged failure from an
 * unlogged one. Reply, error or fault has to be set before the call it is meant for.
 */
#include "mobile_money/boutique_djomy_service.h"

#include "docdb/local_client.h"
#include "foundation/firestore_index_debug.h"
#include "mobile_money/boutique_djomy_exception.h"
#include "session/callable_functions.h"
#include "support/faulty_client.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

using docdb::Map;
using docdb::Value;
using IDX = FirestoreIndexDebug;

namespace {

// Answers each call with the next reply, or throws the next error.
class DjomyFakeCallable : public CallableFunctions {
public:
    // Records the call before it may throw, so a failed call is in names and requests too. A set
    // error wins over reply, and both stay until the test changes them.
    QCoro::Task<Map> call(QString name, Map request) override {
        names << name;
        requests.push_back(request);
        if (error) std::rethrow_exception(error);
        co_return reply;
    }
    QStringList names;
    std::vector<Map> requests;
    Map reply;
    std::exception_ptr error;
};

class BoutiqueDjomyServiceTest : public ::testing::Test {
protected:
    // The sink is process-wide and captures this, so an empty one is registered with world.atEnd
    // to take its place.
    void SetUp() override {
        IDX::setConsoleSink([this](const QString& l) { lines << l; });
        world.atEnd([] { IDX::setConsoleSink({}); });
    }
    void put(const QString& path, const Map& m) { await(world.db().doc(path).set(m)); }
    // Gives the message of the service's own exception, or "none" when the call succeeds. Another
    // exception type passes through to the test.
    QString refusal() {
        try {
            await(service.overview("B1"));
        } catch (const BoutiqueDjomyException& e) {
            return e.message();
        }
        return "none";
    }

    // Declared before service, which is built from world.db() and callable.
    TestWorld world{{.faulty = true}};
    DjomyFakeCallable callable;
    BoutiqueDjomyService service{world.db(), callable};
    QStringList lines;
};

}  // namespace

TEST_F(BoutiqueDjomyServiceTest, TheLedgerGivesTheShopsNewestPaymentsNewestFirst) {
    // References in the opposite order of time: the first ids are the oldest payments.
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    docdb::WriteBatch batch = world.db().batch();
    // One payment a minute, with ids padded to three digits so that id order is time order. Taking
    // the first 200 by id and sorting them afterwards would put TX-199 in front instead of TX-249.
    for (int i = 0; i < 250; ++i)
        batch.set(world.db().doc(QStringLiteral("paiements_djomy/TX-%1").arg(i, 3, 10, QLatin1Char('0'))),
                  Map{{"boutique_id", "B1"}, {"amount", 1000 + i}, {"status", "SUCCESS"},
                      {"created_at", Value(start.addSecs(60 * i))}});
    // Nine days after the start, newer than all of B1's payments: without the shop filter it would
    // head the list.
    batch.set(world.db().doc("paiements_djomy/OTHER"), Map{{"boutique_id", "B2"}, {"created_at", Value(start.addDays(9))}});
    await(batch.commit());

    const std::vector<BoutiqueDjomyPayment> list = await(service.ledger("B1"));
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.front().reference, "TX-249");
    EXPECT_EQ(list.back().reference, "TX-050");
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return *a.createdAt > *b.createdAt; }));
}

TEST_F(BoutiqueDjomyServiceTest, ALedgerReadFailsLoudlyAndAPayoutLedgerReadQuietly) {
    put("decaissements_djomy/d1", Map{{"boutique_id", "B1"}, {"amount", 500}, {"status", "CREATED"},
                                      {"created_at", Value(QDateTime(QDate(2026, 1, 2), QTime(9, 0)))}});
    put("decaissements_djomy/d2", Map{{"boutique_id", "B1"}, {"amount", 700}, {"status", "SUCCESS"},
                                      {"created_at", Value(QDateTime(QDate(2026, 1, 3), QTime(9, 0)))}});
    const auto payouts = await(service.payoutLedger("B1"));
    ASSERT_EQ(payouts.size(), 2u);
    EXPECT_EQ(payouts[0].amount, 700);
    EXPECT_EQ(payouts[0].id, "d2");

    // Set once for both reads below. The payout ledger turns the refusal into an empty list and a
    // logged line; the payment ledger logs it and lets docdb::Error through.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_TRUE(await(service.payoutLedger("B1")).empty());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.join('\n').contains("boutiqueDjomy.payoutLedger"));
    lines.clear();
    EXPECT_THROW(await(service.ledger("B1")), docdb::Error);
    EXPECT_TRUE(lines.join('\n').contains("boutiqueDjomy.ledger"));
}

TEST_F(BoutiqueDjomyServiceTest, CallsNameTheirArgumentsAndReadTheReply) {
    callable.reply = Map{{"boutiqueId", "B1"}, {"canPayout", true}, {"stats", Map{{"availableAmount", 3000}}}};
    const BoutiqueDjomyOverview o = await(service.overview("B1"));
    EXPECT_EQ(callable.names.last(), "getBoutiqueDjomyOverview");
    EXPECT_EQ(callable.requests.back(), (Map{{"boutiqueId", "B1"}}));
    EXPECT_TRUE(o.canPayout);
    EXPECT_EQ(o.stats.availableAmount, 3000);

    callable.reply = Map{{"status", "CREATED"}, {"reference", "P-1"}, {"devise", "GNF"}};
    // No provider is given, yet the request carries OM. The keys are compared as an ordered list,
    // so a renamed, extra or moved argument fails the test.
    const BoutiqueDjomyPayoutResult r = await(service.requestPayout({"B1", 2500, "Awa", "621234567"}));
    EXPECT_EQ(callable.names.last(), "requestBoutiqueDjomyPayout");
    EXPECT_EQ(callable.requests.back().keys(), (QStringList{"boutiqueId", "amount", "beneficiaryName", "phone", "provider"}));
    EXPECT_EQ(callable.requests.back().value("provider"), Value("OM"));
    EXPECT_EQ(callable.requests.back().value("amount"), Value(2500));
    EXPECT_EQ(r.reference, "P-1");
}

TEST_F(BoutiqueDjomyServiceTest, CallableErrorsCarryTheMessageElseTheCode) {
    callable.error = std::make_exception_ptr(CallableError("permission-denied", "pending_payout"));
    EXPECT_EQ(refusal(), "pending_payout");
    callable.error = std::make_exception_ptr(CallableError("permission-denied", ""));
    EXPECT_EQ(refusal(), "permission-denied");
    EXPECT_TRUE(lines.isEmpty()) << "no index error, no banner";

    // An index error is logged under the callable's name, where the two errors above left lines
    // empty; its message still reaches the caller unchanged.
    callable.error = std::make_exception_ptr(CallableError("failed-precondition", "The query requires an index"));
    EXPECT_EQ(refusal(), "The query requires an index");
    EXPECT_TRUE(lines.join('\n').contains("getBoutiqueDjomyOverview"));

    // The call itself failing is passed on as it is.
    callable.error = std::make_exception_ptr(CallableTransportError("no reply"));
    EXPECT_THROW(await(service.overview("B1")), CallableTransportError);
}
