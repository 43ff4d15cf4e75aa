// The order screen's reports: the actions offered, the orders they count, the failures shown and
// the staff's delivery plan.
#include "order_management/commande_report_state.h"

#include "foundation/app_translations.h"
#include "order_management/commande_page_state.h"
#include "orders/order_list_filter_state.h"
#include "order_management_fixture.h"

#include "support/faulty_client.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace order_screen_fixture;

namespace {

using Action = CommandeReportState::Action;

// One message handed to the sender, reduced to what the cases compare; of the shop only the id is
// kept.
struct SentSms {
    QStringList phones;
    QString message;
    QString shopId;
};

class CommandeReportStateTest : public OrderScreenTest {
protected:
    std::vector<SentSms> sent;
    // Success by default. The sender reads it at the moment of sending, so a case can change it
    // after the screen is open.
    SmsSendResult answer{true, {}};

    void SetUp() override {
        OrderScreenTest::SetUp();
        // Some expected texts are written out in French, such as "2 commandes, 3 articles", so the
        // locale must be set before they are produced.
        AppTranslations::setLocale("fr_FR");
    }
    // The shop is stored and the user signed in before the screen is built, because it reads both
    // on the way up. The sources are then adjusted for this user and for a sender that records
    // instead of sending.
    std::unique_ptr<CommandePageState> open(const Boutique& b, const Utilisateur& user) {
        putShop(b);
        signIn(user);
        auto src = sources();
        // Captures its own copy of the user, as the parameter is gone once open() returns while
        // the state goes on asking for it.
        src.device.user = [user] { return std::optional<Utilisateur>(user); };
        // The parameters are taken by value so that they live in the coroutine's frame. The
        // captured fixture must outlive the state, which it does because the cases keep the state
        // in a local.
        src.deliveryPlanSms = [this](QStringList phones, QString message, Boutique shop) -> QCoro::Task<SmsSendResult> {
            sent.push_back({phones, message, shop.id});
            co_return answer;
        };
        auto s = std::make_unique<CommandePageState>(std::move(src), CommandePageArgs{b}, nav);
        s->start();
        // The shop's kind is known once its document is read.
        spin([&] { return s->kind().isHospitality == b.isHospitality(); });
        return s;
    }
    // Keeps the order of the entries, so a comparison with a full list also checks the order in
    // which the actions are offered.
    static std::vector<Action> kinds(const std::vector<CommandeReportState::Entry>& entries) {
        std::vector<Action> out;
        for (const auto& e : entries) out.push_back(e.action);
        return out;
    }
    // A null telephone leaves the field out altogether, whereas an empty string is stored as such:
    // two different ways of having no number.
    void putUser(const QString& id, const QString& shopId, docdb::Value telephone) {
        Map m{{"id", id}, {"nom", id}, {"boutique", Map{{"id", shopId}}}};
        if (!telephone.isNull()) m.insert("telephone", telephone);
        await(world.db().collection("utilisateurs").doc(id).set(m));
    }
};

TEST_F(CommandeReportStateTest, TheActionsFollowTheUsersRightsAndTheShop) {
    const Utilisateur seller = makeUser("U2", "Binta", QStringLiteral("vendeur"));
    struct Case {
        const char* what;
        Boutique shop;
        Utilisateur user;
        std::vector<Action> actions;
    };
    // The restaurant's list is the ordinary shop's without the report on defective returns; the
    // rest keeps its order.
    const std::vector<Case> cases = {
        {"an administrator in a shop", shop("B1"), admin,
         {Action::statistics, Action::retourDefReport, Action::print, Action::exportPdf, Action::stockHistory,
          Action::printStockHistory, Action::exportStockHistory}},
        {"an administrator in a restaurant", shop("B2", "Restauration"), admin,
         {Action::statistics, Action::print, Action::exportPdf, Action::stockHistory, Action::printStockHistory,
          Action::exportStockHistory}},
    };
    for (const Case& c : cases) {
        auto state = open(c.shop, c.user);
        EXPECT_EQ(kinds(state->reports().actions()), c.actions) << c.what;
    }
    // Without the reports right the statistics go; printing and exporting stay.
    auto state = open(shop("B3"), seller);
    const auto actions = kinds(state->reports().actions());
    // Whether a seller may see reports is decided by the role table, so the absence of the
    // statistics is asserted only if the role lacks that right. The checks after it hold either
    // way.
    if (!seller.can(UserAction::consulterLesRapports, builtInRolePermissions())) {
        EXPECT_EQ(std::count(actions.begin(), actions.end(), Action::statistics), 0);
    }
    EXPECT_EQ(std::count(actions.begin(), actions.end(), Action::print), 1);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), Action::exportStockHistory), 1);
}

TEST_F(CommandeReportStateTest, WithTwoFiltersTheReportLeavesOutWhatTheListHides) {
    const Boutique b = shop("B1");
    const QDateTime now = world.clock.now();
    // Only this order passes both filters set below: the second has the right method but client
    // K2, the third was paid by Wave. Of 1000 + 2000 + 4000 paid, the report must therefore give
    // 1000.
    put("a", orderMap(b, "N1", now, {{"methodes", Array{"Espèces"}}, {"montant_payer", 1000}}));
    put("b", orderMap(b, "N2", now, {{"methodes", Array{"Espèces"}}, {"client", Map{{"id", "K2"}, {"nom", "Awa"}}}, {"montant_payer", 2000}}));
    put("c", orderMap(b, "N3", now, {{"methodes", Array{"Wave"}}, {"montant_payer", 4000}}));
    auto state = open(b, admin);
    // The filters are changed in place by a function, so both are set in one update.
    state->updateOrderFilters([](OrderFilters& f) {
        f.methode = "Espèces";
        f.client = "K1";
    });
    // The snapshot and the statistics are checked one after the other, as the figures must count
    // the same orders as the list of them.
    const auto snapshot = await(state->reports().fetchOrdersSnapshot());
    ASSERT_EQ(snapshot.size(), 1u);
    const auto stats = await(state->reports().statistics());
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->nombreCommandes, 1);
    EXPECT_EQ(stats->totalMontantPayer, 1000);
}

// A device whose reads can be made to fail.
class CommandeReportFailureTest : public ::testing::Test {
protected:
    // Created with the faulty option so that world.faulty is there to be told which calls fail.
    TestWorld world{TestWorld::Options{.faulty = true}};
    RecordingNavigator nav;
    Utilisateur admin = makeUser("U1", "Awa");
    // Built from the user declared just above; members are initialised in the order of their
    // declaration, so this one must stay after it.
    FixedSessionUserSource session{admin};
    void SetUp() override {
        declareApplicationIndexes(*world.local);
        signIn(admin);
        AppTranslations::setLocale("fr_FR");
    }
};

TEST_F(CommandeReportFailureTest, AFailingSheetClosesTheWaitAndSaysSo) {
    // This fixture has no sources() helper, so the sources are put together by hand, around the
    // world whose reads can fail.
    CommandePageSources src{worldTill(world, session), nullptr, std::make_shared<OrderStatsCache>(world.clock), nullptr, {}, {}};
    CommandePageState state(std::move(src), CommandePageArgs{shop("B1")}, nav);
    QSignalSpy waiting(&state.reports(), &CommandeReportState::waitingChanged);
    QSignalSpy failed(&state.reports(), &CommandeReportState::failed);
    // Armed only once the state exists, and for query reads alone, so that the failure falls on
    // the reports asked for next.
    world.faulty->failWith(docdb::FaultyClient::Kind::QueryRead, docdb::Error("unavailable", "down"));
    EXPECT_FALSE(await(state.reports().stockHistory()));
    EXPECT_FALSE(await(state.reports().statistics()));
    // Two failing reports give two signals each, the wait opening (true) and closing (false). A
    // missing close would leave the screen waiting after the error.
    ASSERT_EQ(waiting.size(), 4);
    EXPECT_TRUE(waiting[0][0].toBool());
    EXPECT_FALSE(waiting[1][0].toBool());
    // One failure for each report, with a title and a text; the first is checked in full.
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0][0].toString(), T("error"));
    EXPECT_EQ(failed[0][1].toString(), T("export_report_failed"));
}

TEST_F(CommandeReportStateTest, TheDeliveryPlanListsTheUndeliveredOrdersOldestFirst) {
    const Boutique b = shop("R1", "Restauration", {{"sid", "sid-1"}, {"sender_name", "Chez Awa"}});
    const QDateTime now = world.clock.now();
    // Two hours on the same day, so both orders are within one day's period and differ only by
    // time.
    const QDateTime early(now.date(), QTime(8, 5)), late(now.date(), QTime(11, 30));
    // With include_price the line shows its amount, 2 x 5000 = 10 000 FG; a product without the
    // flag, like the rice below, is listed with its quantity alone.
    const Map plat{{"id", "P1"}, {"nom", "Poulet yassa"}, {"prix_vente", 5000}, {"include_price", true}};
    // With send_sms false the drink is left out of the message and of its article count, but the
    // order's total still contains it: 10 000 + 3 x 1000 = 13 000.
    const Map boisson{{"id", "P2"}, {"nom", "Bissap"}, {"prix_vente", 1000}, {"send_sms", false}};
    // The plan addresses the recipient, not the buyer: Fanta Camara appears in capitals and
    // Mamadou not at all.
    const Map client{{"id", "K1"}, {"nom", "Mamadou"}, {"nom_destinataire", "Fanta Camara"}, {"telephone_destinataire", "620112233"},
                     {"adresse", "Kaloum"}};
    // Stored before the earlier order on purpose, so that the message's order must come from the
    // times and not from the insertion.
    put("late", orderMap(b, "N2", late, {{"status", false}, {"client", client},
                                         {"lignes", Array{Map{{"produit", plat}, {"quantite", 2}}, Map{{"produit", boisson}, {"quantite", 3}}}},
                                         {"montant_total", 13000}, {"credit", 4000}}));
    // Has no recipient, phone or address, which gives three "not defined" lines, and a credit of
    // 0, which gives no credit line.
    put("early", orderMap(b, "N1", early, {{"status", false}, {"lignes", Array{Map{{"produit", Map{{"id", "P3"}, {"nom", "Riz"}}}, {"quantite", 1}}}},
                                           {"montant_total", 1500}, {"credit", 0}}));
    // Already delivered, so it appears neither in the list nor in the count of 2 orders.
    put("done", orderMap(b, "N3", early, {{"status", true}}));
    // Of the three users only this one has a usable number; the empty and the absent ones must not
    // reach the list of phones. The number is passed on with its spaces as stored.
    putUser("U7", "R1", "+224 620 00 00 07");
    putUser("U8", "R1", "");
    putUser("U9", "R1", docdb::Value());
    auto state = open(b, admin);
    QSignalSpy ok(&state->reports(), &CommandeReportState::succeeded);
    await(state->reports().sendCommandesSms());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].phones, QStringList{"+224 620 00 00 07"});
    EXPECT_EQ(sent[0].shopId, "R1");
    const QString day = now.date().toString("dd/MM/yyyy");
    // The period covers a single day, so the same date stands at both ends in the heading.
    const QString period = Dates::formatDateLong(QDateTime(now.date(), QTime(0, 0)).toString(Qt::ISODate));
    const QString expected =
        T("delivery_plan") + " - BOUTIQUE R1\n" + T("period") + " " + period + " - " + period + "\n" + T("summary") + " " +
        QString("2 commandes, 3 articles") + "\n\n" +
        "COMMANDE #N1\nDestinataire: " + T("not_defined").toUpper() + "\nTelephone: " + T("not_defined") + "\nAdresse: " +
        T("not_defined") + "\nLivraison: " + day + " à 08:05\nArticles:\n• Riz x1\nTotal: 1 500 FG\n\n" +
        "COMMANDE #N2\nDestinataire: FANTA CAMARA\nTelephone: 620112233\nAdresse: Kaloum\nLivraison: " + day +
        " à 11:30\nArticles:\n• Poulet yassa x2 (10 000 FG)\nTotal: 13 000 FG\nCredit: 4 000 FG\n\n" + T("priorities") + "\n" +
        T("deliver_chronological") + "\n" + T("verify_addresses_phones") + "\n" + T("confirm_reception") + "\n" +
        T("report_problems") + "\n\n" + T("good_delivery");
    // The text is compared whole, so a change in wording, spacing or line order shows here. The
    // summary counts quantities: 2 portions and 1 rice make 3 articles, the drink's 3 being left
    // out.
    EXPECT_EQ(sent[0].message, expected);
    ASSERT_EQ(ok.size(), 1);
    EXPECT_EQ(ok[0][0].toString(), T("sms_sent"));
    EXPECT_EQ(ok[0][1].toString(),
              QString("SMS envoyé à 1 destinataire : 2 commandes, 3 articles."));
}

TEST_F(CommandeReportStateTest, TheDeliveryPlanSaysWhyNothingWent) {
    const Boutique b = shop("R1", "Restauration", {{"sid", "sid-1"}});
    const QDateTime now = world.clock.now();
    auto state = open(b, admin);
    QSignalSpy failed(&state->reports(), &CommandeReportState::failed);
    QSignalSpy ok(&state->reports(), &CommandeReportState::succeeded);

    // The steps of this case build on one another: each adds just enough data to get past the
    // previous refusal. Here there is a user but no number, and that is reported although there
    // are no orders either, so the phones are checked first.
    putUser("U8", "R1", "");
    await(state->reports().sendCommandesSms());
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), T("sms_error"));
    EXPECT_EQ(failed[0][1].toString(), T("no_phone_found_users"));

    putUser("U7", "R1", "620000007");
    await(state->reports().sendCommandesSms());
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[1][1].toString(), T("no_orders_found_period"));

    // Having only delivered orders is good news and is announced through succeeded, unlike having
    // no orders at all, which counts as a failure.
    put("done", orderMap(b, "N3", now, {{"status", true}}));
    await(state->reports().sendCommandesSms());
    ASSERT_EQ(ok.size(), 1);
    EXPECT_EQ(ok[0][0].toString(), T("deliveries_completed"));
    EXPECT_EQ(ok[0][1].toString(), T("all_orders_delivered"));
    // Checked before the first order that leads to a sending: the three attempts so far stopped
    // without calling the sender.
    EXPECT_TRUE(sent.empty());

    put("open", orderMap(b, "N4", now, {{"status", false}}));
    // From here the sender is reached but refuses. Its reason must survive into the message shown,
    // behind the translated introduction.
    answer = SmsSendResult{false, "Failed to send SMS: {\"detail\":\"insufficient credit\"}"};
    await(state->reports().sendCommandesSms());
    ASSERT_EQ(failed.size(), 3);
    EXPECT_EQ(failed[2][0].toString(), T("sms_error_title"));
    EXPECT_TRUE(failed[2][1].toString().startsWith(T("error_sending_sms")));
    EXPECT_TRUE(failed[2][1].toString().contains("insufficient credit"));
}

TEST_F(CommandeReportStateTest, TheSmsConfirmationNamesThePeriod) {
    auto state = open(shop("R1", "Restauration", {{"sid", "s"}}), admin);
    // The screen opens with the current day as its period, and a single day is named by one date.
    const QDate d = world.clock.now().date();
    EXPECT_EQ(*state->reports().smsConfirmationText(),
              T("send_sms_team") + " " + T("date") + ": " + Dates::dateFormat(d.toString(Qt::ISODate)));
    // A period of several days ends the text with its last day after a dash.
    state->filters().setPeriod(std::make_pair(d, d.addDays(2)));
    EXPECT_TRUE(state->reports().smsConfirmationText()->endsWith(" - " + Dates::dateFormat(d.addDays(2).toString(Qt::ISODate))));
    // Without a period there is nothing to name, so no confirmation text is given; callers must
    // check the optional before using it.
    state->filters().setPeriod(std::nullopt);
    EXPECT_FALSE(state->reports().smsConfirmationText());
}

}  // namespace
