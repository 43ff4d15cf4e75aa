// Carousel posts: the device's checks and cards, the back end's token sources, permission check,
// feed post and its one retry against the Graph stand-in; tokens only in the Authorization header.
#include "backend/meta_graph_service.h"
#include "meta_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// Adds a publishing shortcut and a ready-made Graph refusal to the shared Meta fixture, so that
// each test states only what differs from a normal post.
class MetaCarouselTest : public MetaFixture {
protected:
    // The default of three slides lies within the accepted range, so a test that does not care
    // about the count is not refused for it.
    FacebookCarouselResult publish(int count = 3, const QString& message = QStringLiteral("Nos nouveautés")) {
        return await(carousel->publishToPage(shop(), message, QStringLiteral("page-1"), slides(count)));
    }
    // Puts the message into a Graph error body with code 100, which is why the raw errors checked
    // further down end in "(code 100)". The message goes into the JSON unescaped, so it must hold
    // no quotes or backslashes.
    static MetaStandIn::Answer refused(int status, const QString& message) {
        return {status, QStringLiteral(R"({"error":{"message":"%1","code":100}})").arg(message).toUtf8()};
    }
};

TEST_P(MetaCarouselTest, ACarouselOfThreeProductsIsPostedWithItsCardsAndTheNewPageTokenCached) {
    // Only the user token is stored, so the page token has to be fetched first. That is the reason
    // for the look-up and the permission check ahead of the post.
    connect(false, true);
    const FacebookCarouselResult r = publish();
    ASSERT_TRUE(r.ok) << r.messageKey.toStdString() << " " << r.rawError.value_or("").toStdString();
    EXPECT_EQ(r.messageKey, "social_facebook_carousel_published");
    EXPECT_EQ(r.params.value("count"), "3");
    EXPECT_TRUE(r.postId.value_or("").startsWith("page-1_post"));
    EXPECT_EQ(graph.paths(), (QStringList{"GET page-1", "GET me/permissions", "POST page-1/feed"}));
    const MetaStandIn::Seen& post = graph.seen.back();
    // The post carries the page token obtained by the look-up, and carries it in the header; the
    // body is checked below for having no token field.
    EXPECT_EQ(post.authorization, "Bearer page-token-1");
    const Map body = docdb::json::read(post.body).toMap();
    EXPECT_EQ(body.value("message"), Value("Nos nouveautés"));
    EXPECT_EQ(body.value("multi_share_optimized"), Value(true));
    EXPECT_FALSE(body.contains("access_token"));
    const docdb::Array cards = body.value("child_attachments").toArray();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].toMap().value("call_to_action").toMap().value("type"), Value("ORDER_NOW"));
    EXPECT_EQ(stored("social_commerce/sa").value("facebook_page_access_token"), Value("page-token-1")) << "the new token is cached";
    EXPECT_EQ(graph.tokenLeaks, 0);
    // The event is awaited by polling, because it may be recorded after the publishing call has
    // already returned its result.
    EXPECT_TRUE(waitUntil([&] { return !await(docdb::Database(db).collection("analytics_vitrine_events").get()).docs().empty(); }, "the outcome"))
        << "the share is counted on the device";
}

TEST_P(MetaCarouselTest, TheDeviceRefusesWhatItCanTellWithoutTheTokens) {
    // A settings document that cannot be read: a count refusal reads nothing.
    seed("social_commerce/sa", Map{{"last_meta_sync_at", "not a date"}});
    EXPECT_EQ(publish(1).messageKey, "social_facebook_carousel_min_products");
    EXPECT_EQ(publish(11).messageKey, "social_facebook_carousel_max_products");
    // The formatter fills the minimum of 2 into the text, so the user sees the limit and not just
    // a key.
    EXPECT_EQ(FacebookCarouselService::formatResultMessage(publish(1)), trParams("social_facebook_carousel_min_products", {{"min", "2"}}));
    // Both tokens are stored from here on, so the refusals below come from the empty shop id and
    // the blank page id and not from a missing connection. A page id made of spaces counts as
    // absent.
    connect(true, true);
    Boutique noId = shop();
    noId.id.clear();
    EXPECT_EQ(await(carousel->publishToPage(noId, "", "page-1", slides(3))).messageKey, "social_facebook_carousel_token_required");
    EXPECT_EQ(await(carousel->publishToPage(shop(), "", "   ", slides(3))).messageKey, "social_facebook_carousel_page_required");
    EXPECT_TRUE(graph.seen.empty());
}

TEST_P(MetaCarouselTest, TokenSourcesAreTriedInTurnAndTheCachedTokenPostsAlone) {
    connect(true, false);
    // With a page token stored, the post is the only request. The settings also stay as they were,
    // since there is no new token to save.
    const FacebookCarouselResult cached = publish();
    EXPECT_TRUE(cached.ok);
    EXPECT_EQ(graph.paths(), QStringList{"POST page-1/feed"}) << "no look-up, no permission check";
    const Map before = stored("social_commerce/sa");
    EXPECT_EQ(before.value("facebook_page_access_token"), Value("page-token-1"));
    EXPECT_FALSE(before.contains("facebook_page_access_token_set")) << "a cached token's success writes no settings";

    graph.seen.clear();
    connect(false, true);
    // Each look-up made with the user token now fails, so the sources are tried one after the
    // other until none is left. The list ends without a post, and the result names the page token
    // as the cause.
    graph.refuseUserToken = true;
    EXPECT_EQ(publish().messageKey, "social_facebook_carousel_page_token_failed");
    EXPECT_EQ(graph.paths(), (QStringList{"GET page-1", "GET me/accounts", "GET page-1", "GET me/accounts", "GET me/assigned_pages"}));
    EXPECT_EQ(graph.tokenLeaks, 0);
}

TEST_P(MetaCarouselTest, PermissionsMissingOrDeclinedRefuseBeforePostingAndAnUnreadableListLetsThePostGo) {
    connect(false, true);
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> permissions;
        QString key;
    };
    // Both permissions must be granted: one that is absent and one that is declined give the same
    // refusal. The granted case stands last because a successful post caches the page token, and a
    // cached token posts without any permission check.
    const std::vector<Case> cases = {
        {"posts only", {{"pages_manage_posts", "granted"}}, "social_facebook_carousel_missing_post_permission"},
        {"engagement declined", {{"pages_manage_posts", "granted"}, {"pages_read_engagement", "declined"}}, "social_facebook_carousel_missing_post_permission"},
        {"both", {{"pages_manage_posts", "granted"}, {"pages_read_engagement", "granted"}}, "social_facebook_carousel_published"},
    };
    for (const Case& c : cases) {
        graph.seen.clear();
        graph.permissions = c.permissions;
        EXPECT_EQ(publish().messageKey, c.key) << c.name;
        // A refusal must come before the post, so the feed is called once for the published case
        // and not at all for the others.
        EXPECT_EQ(graph.count("POST", "page-1/feed"), c.key.endsWith("published") ? 1 : 0) << c.name;
    }
    graph.permissions = {};
    graph.scripted["GET me/permissions"].push_back(refused(400, "unreadable"));
    EXPECT_TRUE(publish().ok) << "a permission list that answers 400";
}

TEST_P(MetaCarouselTest, ARefusalNamingTheCallToActionIsSentOnceMoreWithoutIt) {
    connect(true, false);
    graph.scripted["POST page-1/feed"].push_back(refused(400, "Invalid Call To Action type"));
    EXPECT_TRUE(publish().ok);
    ASSERT_EQ(graph.count("POST", "page-1/feed"), 2);
    const Map second = docdb::json::read(graph.seen.back().body).toMap();
    // The retry keeps the cards and takes the button out of them; the first card stands for the
    // rest.
    EXPECT_FALSE(second.value("child_attachments").toArray()[0].toMap().contains("call_to_action"));

    // When the retry is refused too, its own message decides the result: one that names
    // pages_manage_posts is reported as a missing permission, and other text as a general failure.
    const std::vector<std::pair<QString, QString>> second_refusals = {
        {"(#200) Requires pages_manage_posts", "social_facebook_carousel_missing_post_permission"},
        {"Something else", "social_facebook_carousel_publish_failed"},
    };
    for (const auto& [message, key] : second_refusals) {
        graph.seen.clear();
        // Exactly two refusals are queued. The first names the call to action, here in its
        // underscore spelling, and sets off the retry; the second answers that retry.
        graph.scripted["POST page-1/feed"] = {refused(400, "call_to_action not allowed"), refused(400, message)};
        const FacebookCarouselResult r = publish();
        EXPECT_EQ(r.messageKey, key);
        // The raw error is that of the second refusal, not of the first one that caused the retry.
        EXPECT_EQ(r.rawError, message + " (code 100)");
        EXPECT_EQ(graph.count("POST", "page-1/feed"), 2) << "no further retry";
    }
}

TEST_P(MetaCarouselTest, ThePageTestNamesThePageAndAnEchoedTokenNeverComesBack) {
    connect(true, false);
    // The spaces around the page id are trimmed before the request, and the page's name comes back
    // as a parameter for the message.
    FacebookCarouselResult ok = await(carousel->testPageAccess(shop(), " page-1 "));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.params.value("page"), "Boutique Awa");
    graph.scripted["GET page-1"].push_back({400, R"({"error":{"message":"Bad token page-token-1","code":190}})"});
    const FacebookCarouselResult refused = await(carousel->testPageAccess(shop(), "page-1"));
    EXPECT_EQ(refused.messageKey, "social_facebook_carousel_page_test_failed");
    // The token repeated in Graph's own message is replaced by "[token]", while the rest of the
    // text and the code are kept for the user.
    EXPECT_EQ(refused.rawError, QString("Bad token [token] (code 190)"));
    graph.scripted["GET page-1"].push_back({400, R"({"error":{}})"});
    EXPECT_FALSE(await(carousel->testPageAccess(shop(), "page-1")).rawError.has_value()) << "an error with neither field";
}

TEST_P(MetaCarouselTest, CardsLeaveOutUnusablePicturesAndShowPricesAsTheShopWants) {
    const auto product = [](const char* id, const char* image, Map extra = {}) {
        Map m{{"nom", QString("Produit ") + id}, {"prix_vente", 15000}, {"image", image}};
        for (const auto& e : extra) m.insert(e.first, e.second);
        return Produit::fromJson(id, m);
    };
    // Of the six products, p2 has the default picture, p3 is not a web address and p4 is blank, so
    // they give no card. That leaves p1, p5 and p6 as cards 0, 1 and 2, and the spaces around p1's
    // address are trimmed.
    const QList<Produit> products{product("p1", " https://img.test/p1.jpg "), product("p2", "https://img.test/default.jpg"),
                                  product("p3", "ftp://img.test/p3.jpg"),     product("p4", "  "),
                                  product("p5", "https://img.test/p5.jpg", Map{{"prix_vente_en_ligne", 12000}}),
                                  product("p6", "https://img.test/p6.jpg", Map{{"include_price", false}})};
    const std::vector<FacebookCarouselSlide> shown = carousel->buildSlides(shop(), products);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].picture, "https://img.test/p1.jpg");
    EXPECT_EQ(shown[0].link, "https://shops.test/b/boutique-a/p/p1");
    // p5 shows its online price of 12000 instead of the usual 15000. Only the leading digits are
    // compared, so the check does not depend on how the amount is grouped or which currency text
    // follows.
    EXPECT_TRUE(shown[1].description.startsWith("12")) << shown[1].description.toStdString();
    EXPECT_EQ(shown[2].description, T("storefront_price_on_request"));
    // The shop's own setting overrides the products: with prices switched off, every card reads
    // "price on request".
    for (const FacebookCarouselSlide& s : carousel->buildSlides(shop(Map{{"afficher_prix", false}}), products))
        EXPECT_EQ(s.description, T("storefront_price_on_request"));

    // A blank message gives the default caption with the shop's name, or with its "titre" when
    // there is one. A message with text is used as it is, trimmed.
    EXPECT_EQ(FacebookCarouselService::buildCaption(shop(), "  "), trParams("social_facebook_carousel_default_message", {{"shop", "Boutique A"}}));
    EXPECT_EQ(FacebookCarouselService::buildCaption(shop(Map{{"titre", "Chez Awa"}}), ""),
              trParams("social_facebook_carousel_default_message", {{"shop", "Chez Awa"}}));
    EXPECT_EQ(FacebookCarouselService::buildCaption(shop(), " Promo "), "Promo");
}

TEST(MetaGraphErrorTextTest, OneRuleForEveryGraphRefusal) {
    using backend::MetaGraphService;
    // Builds 500 bytes that are not JSON, 6 for the tag and 494 of filler, to go well past the
    // length at which a raw body is cut.
    const QByteArray html = "<html>" + QByteArray(494, 'x');
    // Message and code are joined when both exist, and either one stands alone. An empty error
    // object gives no text at all, while JSON without an error object is shown whole. A long body
    // is cut to 180 characters and ends in an ellipsis.
    const std::vector<std::pair<QByteArray, std::optional<QString>>> cases = {
        {R"({"error":{"message":"Bad","code":190}})", QString("Bad (code 190)")},
        {R"({"error":{"message":"Bad"}})", QString("Bad")},
        {R"({"error":{"code":4}})", QString("4")},
        {R"({"error":{}})", std::nullopt},
        {R"({"other":1})", QString(R"({"other":1})")},
        {html, QString::fromUtf8(html.left(180)) + QChar(0x2026)},
    };
    for (const auto& [body, text] : cases) EXPECT_EQ(MetaGraphService::errorText(body), text) << body.left(40).toStdString();
}

// Only the fixture's tests are repeated for each engine; the error text test above is a plain TEST
// and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, MetaCarouselTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace
