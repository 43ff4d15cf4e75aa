/*
 * Checks two ways to send an SMS campaign to a shop's customers: a page where recipients are
 * picked by hand, and a sheet that aims at a customer segment. The page hands out its selection as
 * a separate object, which takes effect once given back to confirmSelection(); submit() then sends
 * to it. The sheet counts its segment in start() or setSegment() before send(). Both reach the
 * same SMS service over a fake HTTP client, so a test scripts the answer first and reads the
 * recorded request afterwards. A shop document without a token makes both refuse.
 */
#include "foundation/app_translations.h"
#include "social/sms_campaign_page_state.h"
#include "social/social_bulk_sms_service.h"
#include "social/social_campaign_service.h"
#include "social/social_campaign_sheet_state.h"
#include "social_campaign_fixture.h"
#include "support/fake_http_client.h"
#include "session/api_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QCoro::Task<QString> smsStateToken() { co_return QStringLiteral("token"); }

class SmsCampaignStates : public SocialCampaignFixture {
protected:
    SmsCampaignStates() {
        // The base address is static and shared by the whole program, so it is emptied again at
        // the end of the test; the next one would otherwise inherit it.
        ApiService::setBaseUrl("http://backend.test");
        world.atEnd([] { ApiService::setBaseUrl({}); });
    }
    // Writes the shop's document with what the SMS channel needs. Leaving the token out is how a
    // test makes the channel unavailable.
    void putShop(bool withToken) {
        docdb::Map m = shopMap();
        m.insert("sid", "sid");
        m.insert("sender_name", "Kaloum");
        if (withToken) m.insert("token", "");  // an empty token still counts as set
        await(world.db().doc("boutiques/B1").set(m));
    }
    // 40 customers, 35 with a phone; three of them live in Dixinn.
    void putForty() {
        // Numbers are padded to two digits so that names sort in the order of their numbers:
        // Client 02 comes before Client 10, which the tests rely on when they pick by index. The
        // last five customers get a null phone.
        for (int i = 0; i < 40; ++i)
            putClient(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(i, 2, 10, QLatin1Char('0')),
                      i < 35 ? docdb::Value(QStringLiteral("6200000%1").arg(i, 2, 10, QLatin1Char('0'))) : docdb::Value(),
                      QStringLiteral("B1"), i < 3 ? QStringLiteral("Dixinn") : QStringLiteral("Kaloum"));
    }
    // Waits for the load, so the customers and the shop must be stored before this is called; the
    // returned page already knows its recipients.
    std::unique_ptr<SmsCampaignPageState> page() {
        auto s = std::make_unique<SmsCampaignPageState>(session, segments, sms, world.db(), world.guard(), shop());
        await(s->load());
        return s;
    }
    // The numbers of the last request to the back end.
    QStringList sentTo() {
        // Needs at least one recorded request, as back() on an empty list is undefined.
        const auto body = QJsonDocument::fromJson(http.requests.back().body).object();
        QStringList out;
        for (const auto& v : body.value("to").toArray()) out << v.toString();
        return out;
    }
    // Scripts the answer with the number the back end says it sent; call it before the send it is
    // meant for.
    void answerSent(int n) { http.script(200, QStringLiteral(R"({"sent_count":%1})").arg(n).toUtf8()); }

    FakeHttpClient http;
    SocialBulkSmsService sms{http, [] { return smsStateToken(); }};
};
}  // namespace

TEST_F(SmsCampaignStates, SendToAllReachesEveryPhoneWhateverTheSearch) {
    putShop(true);
    putForty();
    auto s = page();
    // 35 of the 40 customers: those without a phone cannot receive an SMS and are left out.
    EXPECT_EQ(s->clientCount(), 35);
    SmsCampaignSelection sel = s->openSelection();
    sel.filter("dixinn");
    EXPECT_EQ(sel.list().size(), 3u);
    sel.setSendToAll(true);
    s->confirmSelection(sel);
    // The search was confirmed along with the selection, so the page shows three customers. The
    // button and the request must still go by all 35 and not by what is shown.
    EXPECT_EQ(s->filteredClients().size(), 3u);
    EXPECT_EQ(s->sendButtonLabel(), trParams(trKey("send_to_all_count"), {{"count", "35"}}));
    answerSent(35);
    const auto out = await(s->submit("Promo"));
    EXPECT_TRUE(out.ok);
    EXPECT_TRUE(out.closePage);
    EXPECT_EQ(sentTo().size(), 35);
    EXPECT_TRUE(http.requests.back().url.toString().endsWith("sms/campaign"));
}

TEST_F(SmsCampaignStates, TheSelectionSheetWorksOnCopies) {
    putShop(true);
    putForty();
    auto s = page();
    SmsCampaignSelection sel = s->openSelection();
    sel.filter("dixinn");
    sel.selectAllShown();
    sel.filter("");
    EXPECT_EQ(sel.selected().size(), 3u);  // clearing the search keeps the matches
    // Index 10 is Client 10, outside the three found in Dixinn, so the selection grows to four.
    sel.toggle(sel.list()[10]);
    s->confirmSelection(sel);
    // Three names are written out and the dots stand for the rest, here the fourth.
    EXPECT_EQ(s->selectionNames(), "Client 00, Client 01, Client 02...");
    EXPECT_EQ(s->selectionTitle(), trParams(trKey("select_clients_count"), {{"count", "4"}, {"plural", "s"}}));

    // Cancel: a sheet's changes never reach the page.
    SmsCampaignSelection changed = s->openSelection();
    // All three changes are made on a sheet that is never confirmed, which is how cancelling
    // works: the page has nothing to undo.
    changed.deselectAll();
    changed.setSendToAll(true);
    changed.filter("zzz");
    EXPECT_EQ(s->selectedClients().size(), 4u);
    EXPECT_FALSE(s->sendToAll());
    EXPECT_TRUE(s->searchTerm().isEmpty());
    changed.deselectAll();
    EXPECT_TRUE(changed.selected().empty());

    // Send to all, confirmed, then switched off again: nothing selected.
    SmsCampaignSelection all = s->openSelection();
    all.setSendToAll(true);
    s->confirmSelection(all);
    SmsCampaignSelection off = s->openSelection();
    // Switching it off leaves no one selected, instead of turning all the customers into a
    // hand-made selection. This sheet is not confirmed, so the page keeps sending to all.
    off.setSendToAll(false);
    EXPECT_TRUE(off.selected().empty());

    SmsCampaignSelection one = s->openSelection();
    // The page still sends to all at this point, so the sheet opens that way and has to be
    // switched off before one customer can be picked.
    one.setSendToAll(false);
    one.toggle(one.list()[0]);
    s->confirmSelection(one);
    EXPECT_EQ(s->selectionTitle(), trParams(trKey("select_clients_count"), {{"count", "1"}, {"plural", ""}}));
    EXPECT_EQ(s->selectionNames(), "Client 00");
}

TEST_F(SmsCampaignStates, RefusalsComeBeforeAnythingIsSent) {
    putShop(false);
    putForty();
    auto s = page();
    // 160 characters is the most a message may have: 161 is refused and 160 passes.
    EXPECT_EQ(SmsCampaignPageState::messageError(QString(161, 'a')), std::optional<QString>("message_max_160_chars"));
    EXPECT_FALSE(SmsCampaignPageState::messageError(QString(160, 'a')));
    EXPECT_EQ(SmsCampaignPageState::messageError(""), std::optional<QString>("message_required"));
    // The shop has no token either, yet the empty selection is named first. Once a customer is
    // picked, the same call gets as far as the channel.
    EXPECT_EQ(await(s->submit("Promo")).text, AppTranslations::tr("select_at_least_one_client"));
    SmsCampaignSelection sel = s->openSelection();
    sel.toggle(sel.list()[0]);
    s->confirmSelection(sel);
    EXPECT_EQ(await(s->submit("Promo")).text, AppTranslations::tr("social_campaign_channel_unavailable"));
    Utilisateur cashier = owner();
    cashier.code = "1234";
    cashier.role = "Caissier";
    // The user changes after the page was loaded, so the right has to be read at each send. The
    // token is still absent, which shows that the right is checked before the channel.
    session.setUser(cashier);
    EXPECT_EQ(await(s->submit("Promo")).text, AppTranslations::tr("access_denied"));
    EXPECT_TRUE(http.requests.empty());
}

TEST_F(SmsCampaignStates, ASendToTwelveSaysTwelve) {
    putShop(true);
    putForty();
    auto s = page();
    SmsCampaignSelection sel = s->openSelection();
    // Toggling must not reorder the list: a customer met at two indexes would be selected and then
    // dropped again, and fewer than twelve numbers would go out.
    for (int i = 0; i < 12; ++i) sel.toggle(sel.list()[size_t(i)]);
    s->confirmSelection(sel);
    answerSent(12);
    const auto out = await(s->submit("Promo"));
    EXPECT_EQ(out.text, "Campagne SMS envoyée à 12 clients");
    EXPECT_TRUE(out.text.contains("12"));
    EXPECT_EQ(sentTo().size(), 12);
}

TEST_F(SmsCampaignStates, TheSheetCountsItsSegmentAndSends) {
    putShop(true);
    // Twelve customers with the same number. The count below is still 12, so recipients are
    // counted by customer and not by distinct phone.
    for (int i = 0; i < 12; ++i) putClient(QStringLiteral("k%1").arg(i), "K", "620000001");
    const SocialCampaignService campaigns(segments, sms, world.db(), world.guard());
    SocialCampaignSheetState sheet(segments, campaigns, presence, world.db(), world.guard(), shop());
    EXPECT_EQ(sheet.segment(), SocialClientSegment::inactive30Days);
    EXPECT_EQ(sheet.message(), trParams(trKey("social_campaign_default_message"),
                                        {{"shop", "Boutique Kaloum"}, {"url", presence.shopUrl(shop())}}));
    // Empty until start() has counted, which is not the same as a count of zero.
    EXPECT_FALSE(sheet.recipientCount());
    await(sheet.start());
    EXPECT_EQ(sheet.recipientCount(), 12);
    EXPECT_TRUE(sheet.smsReady());

    sheet.setMessage("   ");
    // A message of spaces ends the send without any text to show and without a request.
    EXPECT_TRUE(await(sheet.send()).text.isEmpty());

    // A count overtaken by a later segment is dropped.
    auto first = sheet.setSegment(SocialClientSegment::allWithPhone);
    auto second = sheet.setSegment(SocialClientSegment::recentBuyers30Days);
    await(std::move(second));
    await(std::move(first));
    EXPECT_EQ(sheet.recipientCount(), 0);
    EXPECT_EQ(sheet.recipientsText(), QString("0 client ciblé"));
    sheet.setMessage("Promo");
    // The count is known to be zero, so the send stops before the HTTP client is reached.
    EXPECT_EQ(await(sheet.send()).text, "No clients in segment");
    EXPECT_TRUE(http.requests.empty());

    // Back to the segment that holds all twelve, to show that the sheet still sends after a
    // refusal.
    await(sheet.setSegment(SocialClientSegment::inactive30Days));
    answerSent(12);
    const auto out = await(sheet.send());
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.text, QString("Campagne envoyée : 12 succès, 0 échec."));
}

TEST_F(SmsCampaignStates, TheSheetsMessageIsAnSmsWithoutHashtagsAndWithoutADanglingAddress) {
    putShop(true);
    const SocialCampaignService campaigns(segments, sms, world.db(), world.guard());
    Boutique mode = shop();
    mode.typeActivite = QStringLiteral("Boutique de vêtements & mode");
    SocialCampaignSheetState sheet(segments, campaigns, presence, world.db(), world.guard(), mode);
    sheet.setMessage("  Soldes ce week-end !  \n\n\nVenez nombreux   ");
    sheet.enhance();
    // Each line is trimmed and the empty ones are dropped, which saves characters in an SMS. The
    // shop sells clothes, and still no hashtag or network name may be added.
    EXPECT_EQ(sheet.message(), "Soldes ce week-end !\nVenez nombreux");
    EXPECT_FALSE(sheet.message().contains('#'));
    EXPECT_FALSE(sheet.message().contains("Instagram"));

    // A deployment without a public host gives the shop no address: no "online:" left hanging.
    world.setSetting(platform::Setting::storefrontPublicHost, QString());
    ASSERT_TRUE(presence.shopUrl(mode).isEmpty());
    for (const QString& locale : AppTranslations::locales()) {
        AppTranslations::setLocale(locale);
        // Built anew for each language, because the default message is written when the sheet is
        // constructed, in the language set at that time.
        SocialCampaignSheetState bare(segments, campaigns, presence, world.db(), world.guard(), mode);
        SCOPED_TRACE(bare.message().toStdString());
        EXPECT_EQ(bare.message(), trParams(trKey("social_campaign_default_message_no_url"), {{"shop", "Boutique Kaloum"}}));
        EXPECT_FALSE(bare.message().trimmed().endsWith(':'));
        // A placeholder left in the text would mean that the wording with an address was used
        // without one to put in it.
        EXPECT_FALSE(bare.message().contains("@url"));
    }
    // The language is shared by the whole program; without this, later tests would compare their
    // texts in the last one of the loop.
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

TEST_F(SmsCampaignStates, TheSheetRefusesAShopWithoutToken) {
    putShop(false);
    // One customer with a phone, so that the refusal comes from the channel and not from an empty
    // segment.
    putClient("k1", "K", "620000001");
    const SocialCampaignService campaigns(segments, sms, world.db(), world.guard());
    SocialCampaignSheetState sheet(segments, campaigns, presence, world.db(), world.guard(), shop());
    await(sheet.start());
    EXPECT_FALSE(sheet.smsReady());
    EXPECT_EQ(await(sheet.send()).text, AppTranslations::tr("social_campaign_channel_unavailable"));
    EXPECT_TRUE(http.requests.empty());
}
