/*
 * Sends bulk SMS campaigns from the client services through the fixture's back end to a scripted
 * SMS API on loopback, and checks batching, pacing, refusals, logging and access. A case picks one
 * of three users, reads a shop back from the store and runs the send under a helper that moves the
 * fake clock after a new batch has come in. The gateway records each batch with its arrival time,
 * so assertions can look at what really arrived. Its lists grow across sends, so a case that sends
 * again and counts batches has to empty them first.
 */
#include "backend_fixture.h"
#include "backend/sms_campaign_limits.h"
#include "support/wait_until.h"
#include "foundation/app_translations.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "social/social_bulk_sms_service.h"
#include "social/social_campaign_keys.h"
#include "social/social_campaign_service.h"
#include "social/social_client_segment_service.h"
#include "support/wait_until.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using docdb::Map;

namespace {
// The SMS API on loopback: each request's numbers and the fake time it came in, answered with
// the status scripted for its turn (201 past the script).
struct CampaignGateway {
    explicit CampaignGateway(platform::FakeClock& clock) : clock(clock) {
        server.route("/v1/messages", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
            const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
            QStringList to;
            for (const auto& n : body.value("to").toArray()) to << n.toString();
            batches << to;
            // `this->clock` names the member; plain `clock` would be the constructor's parameter,
            // which is gone by the time a request comes in.
            times << this->clock.nowMs();
            auth = req.value("Authorization");
            // The batch is already in the list here, so its own status sits at batches.size() - 1.
            // With statuses {201, 402, 201} the second batch reads statuses[1], 402, while a
            // fourth would be past the script and get 201.
            const int status = statuses.size() >= batches.size() ? statuses[batches.size() - 1] : 201;
            return QHttpServerResponse("application/json", status == 201 ? QByteArray(R"({"messageid":"m1"})") : QByteArray(R"({"detail":"insufficient credit"})"),
                                       QHttpServerResponse::StatusCode(status));
        });
        // Port 0 lets the system pick a free port, so base() gives a usable address only after
        // this line.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    platform::FakeClock& clock;
    QHttpServer server;
    int port = 0;
    QList<int> statuses;
    QList<QStringList> batches;
    QList<qint64> times;
    QByteArray auth;
};

// Takes the token by value because a coroutine copies its parameters into its own frame: the text
// stays alive there even if the lambda that started it is gone.
QCoro::Task<QString> campaignTokenOf(QString token) { co_return token; }

// The extras go in last, so a case can add credentials to the base shop or replace one of its
// fields.
Map campaignShop(const QString& entrepriseId, const Map& extra = {}) {
    Map m{{"nom", "Chez Vuz"}, {"entreprise", Map{{"id", entrepriseId}, {"nom", "E"}}}, {"devise", "GNF"}};
    for (const QString& k : extra.keys()) m.insert(k, extra.value(k));
    return m;
}

std::vector<Customer> campaignCustomers(const QStringList& phones) {
    std::vector<Customer> out;
    for (int i = 0; i < phones.size(); ++i) {
        Customer c;
        c.id = QStringLiteral("c%1").arg(i);
        c.nom = QStringLiteral("Client %1").arg(i);
        // The number stays as typed, spaces and all, so that cleaning it up is left to the code
        // under test.
        c.telephone = phones[i];
        out.push_back(c);
    }
    return out;
}

// Gives n consecutive nine-digit local numbers: the counter is padded to seven digits after "62",
// so from = 100 starts at 620000100. Different ranges keep the numbers of one case apart.
QStringList campaignNumbers(int n, int from = 0) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << QStringLiteral("62%1").arg(from + i, 7, 10, QLatin1Char('0'));
    return out;
}
}  // namespace

class SmsCampaignTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The settings have to be in place before startServer, which takes the system's SMS
        // account from them.
        world.setSetting(platform::Setting::smsApiBaseUrl, gateway.base());
        world.setSetting(platform::Setting::smsServiceId, "system-sid");
        world.setSetting(platform::Setting::smsSecretToken, "system-token");
        startServer(nullptr);
        manager = makeUser("manager@dorvik.test", "secret-1", "E1");
        cashier = makeUser("cashier@dorvik.test", "secret-1", "E1", Map{{"code", "3333"}, {"role", "Caissier"}, {"status", true}});
        stranger = makeUser("stranger@dorvik.test", "secret-1", "E2");
        set("boutiques/own", campaignShop("E1", Map{{"sid", "shop-sid"}, {"token", "shop-token"}, {"sender_name", "Ma Boutique"}}));
        set("boutiques/notoken", campaignShop("E1", Map{{"sid", "shop-sid"}, {"sender_name", "Ma Boutique"}}));
    }
    void set(const QString& path, const Map& m) { await(docdb::Database(db).doc(path).set(m)); }
    // Reads the shop back from the store rather than building it in memory, so the services get
    // the same fields the back end sees.
    Boutique shop(const QString& id) {
        const auto doc = await(docdb::Database(db).doc("boutiques/" + id).get());
        return Boutique::fromJson(id, doc.data());
    }
    SocialBulkSmsService smsFor(const platform::AuthUser& u) {
        // The token is fetched once and captured by value, so the service signs all its requests
        // as this user even after this function has returned.
        const QString token = tokenFor(u);
        return SocialBulkSmsService(world.http(), [token] { return campaignTokenOf(token); });
    }
    // Runs the send, moving the fake clock past each pause the back end takes.
    template <class T>
    T paced(QCoro::Task<T> task) {
        // Time moves only after a batch came in, so the requests' own timeouts never run out.
        qsizetype handled = 0;
        while (!task.isReady()) {
            // Waits in real time, with the fake clock still, until the task ends or a batch beyond
            // those handled shows up. On failure the loop ends rather than spinning on a send that
            // makes no progress.
            if (!waitOrFail([&] { return task.isReady() || gateway.batches.size() > handled; }, "the send or its next batch")) break;
            handled = gateway.batches.size();
            // Moves time in 50 ms steps and stops at the next batch, so the recorded times stay
            // close to the real pause: one of 500 ms takes about ten steps. The short settle
            // before each step lets pending work run first. At most 2000 ms pass for one batch.
            for (qint64 moved = 0; !task.isReady() && gateway.batches.size() == handled && moved < 2000; moved += 50) {
                settleFor(5);
                fake.advance(50);
            }
        }
        return await(std::move(task));
    }
    // An empty result means the send went through; a refusal gives the text of its exception.
    // Other exceptions are not caught and fail the test.
    QString sendError(const SocialBulkSmsService& sms, const QString& shopId, const QStringList& phones) {
        try {
            paced(sms.sendBulkSMS(shop(shopId), campaignCustomers(phones), "Promo"));
        } catch (const SocialCampaignSendError& e) {
            return e.text();
        }
        return {};
    }

    // Built before SetUp runs, so the gateway is already listening when its address is written to
    // the settings.
    CampaignGateway gateway{world.clock};
    platform::AuthUser manager, cashier, stranger;
};

// Thirty numbers fill exactly one batch, and the thirty-first opens a second. The result counts
// the numbers sent, not the batches.
TEST_F(SmsCampaignTest, ThirtyNumbersABatchHalfASecondApartAsNormalised) {
    const SocialBulkSmsService sms = smsFor(manager);
    EXPECT_EQ(paced(sms.sendBulkSMS(shop("own"), campaignCustomers(campaignNumbers(30)), "Promo")), 30);
    EXPECT_EQ(gateway.batches.size(), 1);
    EXPECT_EQ(gateway.auth, "Basic " + QByteArray("shop-sid:shop-token").toBase64());

    // Both lists are emptied because they are read by index below, and because the pacing helper
    // counts batches from zero: a leftover one would make it move the clock before the new send's
    // first batch.
    gateway.batches.clear();
    gateway.times.clear();
    QStringList phones{"620 00 00 00", "+224620000001", " - . "};
    // That makes 32 entries, of which " - . " holds no digits and is dropped. The first batch
    // takes the two numbers above and 620000100 to 620000127, which leaves 620000128 alone in the
    // second.
    phones << campaignNumbers(29, 100);
    EXPECT_EQ(paced(sms.sendBulkSMS(shop("own"), campaignCustomers(phones), "Promo")), 31);
    ASSERT_EQ(gateway.batches.size(), 2);
    EXPECT_EQ(gateway.batches[0].size(), 30);
    EXPECT_EQ(gateway.batches[0].mid(0, 2), (QStringList{"+224620000000", "+224620000001"}));
    EXPECT_EQ(gateway.batches[1], (QStringList{"+224620000128"}));
    EXPECT_GE(gateway.times[1] - gateway.times[0], 500);

    gateway.batches.clear();
    // With no customers, or none with a usable number, the result is 0 and the gateway is not
    // called at all.
    EXPECT_EQ(paced(sms.sendBulkSMS(shop("own"), {}, "Promo")), 0);
    EXPECT_EQ(paced(sms.sendBulkSMS(shop("own"), campaignCustomers({" - "}), "Promo")), 0);
    EXPECT_TRUE(gateway.batches.isEmpty());
}

TEST_F(SmsCampaignTest, ARefusedBatchStopsTheRestAndWritesNoLog) {
    // Seventy clients would make batches of 30, 30 and 10. The third status is a success, so a
    // send that went on after the 402 would show up as a third batch.
    gateway.statuses = {201, 402, 201};
    const SocialBulkSmsService sms = smsFor(manager);
    for (int i = 0; i < 70; ++i)
        await(world.db().doc(QStringLiteral("clients/k%1").arg(i, 2, 10, QLatin1Char('0')))
                  .set(Map{{"nom", "K"}, {"telephone", campaignNumbers(1, i).first()}, {"boutique", Map{{"id", "own"}}}}));
    FixedSessionUserSource session;
    const SocialClientSegmentService segments(session, world.db(), world.guard(), world.clock);
    const SocialCampaignService campaigns(segments, sms, world.db(), world.guard());
    QString error;
    try {
        paced(campaigns.sendCampaign(shop("own"), "Promo", SocialClientSegment::allWithPhone));
    } catch (const SocialCampaignSendError& e) {
        error = e.text();
    }
    EXPECT_TRUE(error.contains("insufficient credit")) << error.toStdString();
    // The gateway's reason reaches the user, but the shop's credentials must not come along in the
    // text.
    EXPECT_FALSE(error.contains("shop-token"));
    EXPECT_EQ(gateway.batches.size(), 2);
    EXPECT_EQ(gateway.batches[0].size(), 30);
    settlePosted();
    EXPECT_TRUE(await(world.db().collection(SocialCampaignKeys::collection).get()).docs().empty());
}

TEST_F(SmsCampaignTest, ACampaignToTwelveIsLogged) {
    for (int i = 0; i < 12; ++i)
        await(world.db().doc(QStringLiteral("clients/k%1").arg(i))
                  .set(Map{{"nom", "K"}, {"telephone", campaignNumbers(1, i).first()}, {"boutique", Map{{"id", "own"}}}}));
    const SocialBulkSmsService sms = smsFor(manager);
    FixedSessionUserSource session;
    const SocialClientSegmentService segments(session, world.db(), world.guard(), world.clock);
    const SocialCampaignService campaigns(segments, sms, world.db(), world.guard());
    // These clients have no purchase on record, which puts them in the inactive segment and,
    // further down, leaves the recent buyers empty.
    const SocialCampaignResult r = paced(campaigns.sendCampaign(shop("own"), "Promo", SocialClientSegment::inactive30Days));
    EXPECT_EQ(r.successCount, 12);
    EXPECT_EQ(r.failedCount, 0);
    std::vector<docdb::DocumentSnapshot> logs;
    // Polls for the log, as it need not be in the store yet when the send returns its result.
    waitOrFail([&] {
        const auto snap = await(world.db().collection(SocialCampaignKeys::collection).get());
        logs = snap.docs();
        return logs.size() == 1;
    }, "the campaign log");
    ASSERT_EQ(logs.size(), 1u);
    const Map log = logs[0].data();
    namespace K = SocialCampaignKeys;
    EXPECT_EQ(log.value(K::recipientCount).toInt(), 12);
    EXPECT_EQ(log.value(K::successCount).toInt(), 12);
    EXPECT_EQ(log.value(K::failedCount).toInt(), 0);
    EXPECT_EQ(log.value(K::channel).toString(), "sms");
    EXPECT_EQ(log.value(K::segment).toString(), "inactive30Days");
    EXPECT_EQ(log.value(K::boutiqueId).toString(), "own");
    EXPECT_EQ(log.value(K::entrepriseId).toString(), "E1");
    EXPECT_TRUE(log.value(K::createdAt).isTimestamp());

    // An empty segment sends nothing.
    gateway.batches.clear();
    QString error;
    try {
        paced(campaigns.sendCampaign(shop("own"), "Promo", SocialClientSegment::recentBuyers30Days));
    } catch (const SocialCampaignSendError& e) {
        error = e.text();
    }
    EXPECT_EQ(error, "No clients in segment");
    EXPECT_TRUE(gateway.batches.isEmpty());
}

TEST_F(SmsCampaignTest, OnlyTheShopsManagersOfItsOwnAccountMaySend) {
    // The stranger fails on the enterprise and the cashier on the role, both with the same text.
    // The manager gets past both, but the shop has a sid without a token, so it has no channel to
    // send on.
    EXPECT_EQ(sendError(smsFor(stranger), "own", {"620000001"}), AppTranslations::tr("access_denied"));
    EXPECT_EQ(sendError(smsFor(cashier), "own", {"620000001"}), AppTranslations::tr("access_denied"));
    EXPECT_EQ(sendError(smsFor(manager), "notoken", {"620000001"}), AppTranslations::tr("social_campaign_channel_unavailable"));
    EXPECT_TRUE(gateway.batches.isEmpty());
    Map body{{"boutique_id", "own"}, {"message", "Promo"}, {"to", docdb::Array{docdb::Value("620000001")}}};
    EXPECT_EQ(post("sms/campaign", body).status, 401);
    // The text is blank once trimmed, so even a manager of the shop gets 400.
    EXPECT_EQ(post("sms/campaign", Map{{"boutique_id", "own"}, {"message", "  "}, {"to", docdb::Array{docdb::Value("1")}}},
                   tokenFor(manager)).status, 400);
    // Its own budget: a stolen session cannot drain the shop's account.
    const QString token = tokenFor(manager);
    // The refused shop above counted already.
    for (int i = 1; i < backend::SmsCampaignLimits::kPerCaller; ++i) ASSERT_NE(post("sms/campaign", body, token).status, 429) << i;
    const ApiReply refused = post("sms/campaign", body, token);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(field(refused, "error"), "too_many_requests");
}
