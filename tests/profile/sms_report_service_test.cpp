/*
 * Sends a cashier's daily sales report through SmsReportService and checks the text, the refusals
 * and the range of days offered. ReportWorld seeds orders, cash sessions and expenses as
 * documents, signs in user U1, and gives the service a sender that records messages in sent and
 * replies with answer. A test steers the gateway by changing answer before a send, then reads sent
 * for what went out. The clock stands at 20 March 2024, two weeks after the seeded day.
 */
#include "profile/sms_report_service.h"

#include "app_indexes/application_indexes.h"
#include "foundation/app_translations.h"
#include "foundation/write_guard_service.h"
#include "session/local_session.h"
#include "session/session_user.h"
#include "session/session_user_source.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;

// The seeding helpers write this day twice, from this constant and as the literal 20240305, so the
// two must change together.
const QDate kDay(2024, 3, 5);

// The sender made by service() captures this object, so a ReportWorld has to outlive the services
// it hands out.
struct ReportWorld {
    ReportWorld() : world(options()) {
        declareApplicationIndexes(*world.local);
        Utilisateur awa;
        awa.id = "U1";
        awa.nom = "Awa";
        LocalSession::setSessionUser(world.kv(), awa);
        shop = Boutique::fromJson("b1", Map{{"nom", "Boutique Centre"}, {"devise", "GNF"}, {"sid", "shop-sid"},
                                            {"sender_name", "Centre"}, {"entreprise", Map{{"id", "E1"}}}});
    }
    static TestWorld::Options options() {
        TestWorld::Options o;
        o.start = QDateTime(QDate(2024, 3, 20), QTime(10, 0));
        return o;
    }
    void put(const QString& path, const Map& m) { await(world.db().doc(path).set(m)); }
    // Paid, discount and credit are stored apart, and the report keeps them apart: an order with
    // 4000 paid and 6000 on credit adds 4000 to the sales, not 10000.
    void order(const QString& id, const QString& cashier, qint64 paid, qint64 discount, qint64 credit) {
        put("commandes/" + id, Map{{"boutique", Map{{"id", "b1"}}}, {"caissier", Map{{"id", cashier}}}, {"date_only", 20240305},
                                   {"pro_format", false}, {"montant_payer", paid}, {"reduction", discount}, {"credit", credit},
                                   {"date_commande", Value(QDateTime(kDay, QTime(9, 30)))}});
    }
    // With no transactions in it, a session's balance is its opening amount, which lets a test
    // work out the expected cash total by adding the amounts it seeds.
    void cashSession(const QString& id, qint64 amount) {
        put("caisses/" + id, Map{{"date_only", 20240305}, {"initialAmount", amount}, {"boutique", shop.toJson()},
                                 {"utilisateur", Map{{"id", "U1"}, {"nom", "Awa"}}}, {"transactions", docdb::Array{}}});
    }
    void depense(const QString& id, const QString& cashier, qint64 amount, bool cancelled) {
        put("depenses/" + id, Map{{"boutique", Map{{"id", "b1"}}}, {"caissier", Map{{"id", cashier}}}, {"date_only", 20240305},
                                  {"date_depense", Value(QDateTime(kDay, QTime(11, 0)))}, {"montant", amount}, {"annulee", cancelled}});
    }
    // The tests await send in the same expression that calls service(), which keeps the temporary
    // service and its sender alive until the coroutine ends.
    SmsReportService service() {
        return SmsReportService(CashDevice::of(world.db(), world.kv(), world.clock, session, world.guard()),
                                [this](QString phone, QString message, Boutique) -> QCoro::Task<SmsSendResult> {
                                    sent.push_back({phone, message});
                                    // The reply is read when a message goes out, not when the
                                    // service is built.
                                    co_return answer;
                                });
    }
    // Passing std::nullopt gives a recipient without a phone; the default number has spaces, to
    // show that it reaches the sender unformatted.
    Utilisateur recipient(std::optional<QString> phone = QStringLiteral("62 12 34 56")) {
        Utilisateur u;
        u.id = "U2";
        u.nom = "Mamadou";
        u.telephone = phone;
        return u;
    }

    TestWorld world;
    // This reference binds to world, so world must stay declared above it.
    const LocalSessionUserSource& session = world.session();
    Boutique shop;
    std::vector<std::pair<QString, QString>> sent;
    // Accepted by default. On a refusal the second field carries the gateway's text and the third
    // a translation key.
    SmsSendResult answer{true, {}, {}};
};

// Sales are 10000 + 4000 = 14000 over two orders, the cash balance is 10000 + 15000 = 25000, and
// the expenses stay at 3000 because the cancelled one and the other user's are left out.
TEST(SmsReportService, TheDaysSummaryOfTheCashiersOwnSalesIsSentLineByLine) {
    ReportWorld w;
    w.order("o1", "U1", 10000, 500, 0);
    w.order("o2", "U1", 4000, 0, 6000);
    w.order("o3", "U9", 99000, 0, 0);  // another cashier's
    w.cashSession("s1", 10000);
    w.cashSession("s2", 15000);
    w.depense("d1", "U1", 3000, false);
    w.depense("d2", "U1", 1000, true);   // cancelled
    w.depense("d3", "U9", 2000, false);  // another user's
    const SmsReportOutcome o = await(w.service().send(w.recipient(), kDay, w.shop));
    ASSERT_TRUE(o.sent) << o.message.toStdString();
    EXPECT_EQ(o.message, tr("report_sent_successfully").replace("{admin}", "Mamadou"));
    EXPECT_EQ(o.title, tr("sms_sent"));
    ASSERT_EQ(w.sent.size(), 1u);
    EXPECT_EQ(w.sent[0].first, "62 12 34 56") << "the phone as stored";
    // The empty strings are the blank lines between sections; the comparison is exact, so spacing
    // and order count too.
    const QStringList expected{"RAPPORT DE VENTE - Boutique Centre", "Date: 05/03/2024", "Caissier: Awa", "", "RESUME:",
                               "• Total ventes: 14 000 FG", "• Total remises: 500 FG", "• Total credit: 6 000 FG",
                               "• Nombre de transactions: 2", "", "CAISSE:", "• Solde caisse: 25 000 FG",
                               "• Total depenses: 3 000 FG"};
    EXPECT_EQ(w.sent[0].second, expected.join('\n'));
}

// Amounts are stored in the currency's smallest unit: 1250 in USD reads 12,50, where GNF has no
// decimals. Indexes 5 and 8 count from the title line and include the blank one.
TEST(SmsReportService, AmountsFollowTheShopsCurrency) {
    SmsReportFigures f;
    f.ventes = 1250;
    f.transactions = 3;
    const QStringList lines = SmsReportService::message("Shop", "Awa", kDay, "USD", f).split('\n');
    EXPECT_EQ(lines[5], "• Total ventes: 12,50 $");
    EXPECT_EQ(lines[8], "• Nombre de transactions: 3");
}

TEST(SmsReportService, RefusalsComeBeforeAnyReadAndTheGatewaysReplyIsShown) {
    ReportWorld w;
    // No sale that day.
    SmsReportOutcome o = await(w.service().send(w.recipient(), kDay, w.shop));
    EXPECT_EQ(o.message, tr("no_sales_found_date"));
    EXPECT_EQ(o.title, tr("information"));
    // From here the day has a sale, so the refusals below cannot come from an empty day.
    w.order("o1", "U1", 10000, 0, 0);
    // A recipient without phone, a shop without its account: nothing read, nothing sent.
    o = await(w.service().send(w.recipient(std::nullopt), kDay, w.shop));
    EXPECT_EQ(o.message, tr("admin_no_phone"));
    // A copy loses its account, leaving w.shop usable for the sends that follow.
    Boutique bare = w.shop;
    bare.sid.reset();
    o = await(w.service().send(w.recipient(), kDay, bare));
    EXPECT_EQ(o.message, tr("shop_not_configured_sms"));
    EXPECT_EQ(o.title, tr("missing_configuration"));
    // This has to come before the next two sends, which do reach the recording sender.
    EXPECT_TRUE(w.sent.empty());
    // The back end's own check of the account.
    w.answer = SmsSendResult{false, {}, "shop_not_configured_sms"};
    o = await(w.service().send(w.recipient(), kDay, w.shop));
    EXPECT_EQ(o.title, tr("missing_configuration"));
    // The gateway's refusal.
    w.answer = SmsSendResult{false, R"(Failed to send SMS: {"error":"bad"})", {}};
    o = await(w.service().send(w.recipient(), kDay, w.shop));
    EXPECT_FALSE(o.sent);
    EXPECT_EQ(o.message, tr("error_sending_sms") + R"(: Failed to send SMS: {"error":"bad"})");
    EXPECT_EQ(o.title, tr("error"));
}

TEST(SmsReportService, TheDaysOfferedRunFromThirtyDaysAgoToToday) {
    ReportWorld w;
    const SmsReportService s = w.service();
    EXPECT_EQ(s.lastDay(), QDate(2024, 3, 20));
    // Thirty days before 20 March 2024: twenty reach 29 February, as 2024 is a leap year, and ten
    // more reach the 19th.
    EXPECT_EQ(s.firstDay(), QDate(2024, 2, 19));
}

}  // namespace
