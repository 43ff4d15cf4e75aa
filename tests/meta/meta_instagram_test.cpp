// Instagram through the back end: linking the page's account, testing it and posting a
// product's photo against the Graph stand-in, each post with its own failure text.
#include "meta_fixture.h"

using docdb::Map;
using docdb::Value;

namespace {

// Adds a product and a Graph refusal to the fixture. The manager is the caller throughout, except
// in the permission test, which calls as others.
class MetaInstagramTest : public MetaFixture {
protected:
    // The image goes in exactly as given, since tests pass blanks, spaces around an address and
    // schemes that cannot be posted.
    static Produit product(const QString& image, Map extra = {}) {
        Map m{{"nom", "Pagne wax"}, {"prix_vente", 15000}, {"image", image}};
        for (const auto& e : extra) m.insert(e.first, e.second);
        return Produit::fromJson(QStringLiteral("p1"), m);
    }
    // A Graph error body under status 400. The device is expected to show its message and code
    // together: "Image trop petite" becomes "Image trop petite (code 9004)". The message is put
    // into the JSON as it is, so it must hold no quotes.
    static MetaStandIn::Answer refused(const QString& message) {
        return {400, QStringLiteral(R"({"error":{"message":"%1","code":9004}})").arg(message).toUtf8()};
    }
};

TEST_P(MetaInstagramTest, ThePagesAccountIsLinkedAndAProductPhotoPosted) {
    connect(true, false);
    // Must come before the post: connect() stored no Instagram account, and the id saved here is
    // the one the post goes to.
    const InstagramConnectionResult linked = await(instagram->discoverAndSave(shop()));
    ASSERT_TRUE(linked.ok) << linked.messageKey.toStdString();
    EXPECT_EQ(linked.messageKey, "meta_instagram_connected");
    EXPECT_EQ(linked.params.value("account"), "boutique.awa");
    EXPECT_EQ(stored("social_commerce/sa").value("instagram_business_account_id"), Value("ig-1"));

    // The spaces around the address are deliberate; the container below must carry it trimmed.
    const InstagramPublishResult posted = await(instagram->publishProduct(shop(), product(" https://img.test/wax.jpg ")));
    ASSERT_TRUE(posted.ok) << posted.rawError.value_or("").toStdString();
    EXPECT_EQ(posted.messageKey, "meta_instagram_published");
    EXPECT_TRUE(posted.mediaId.value_or("").startsWith("media-"));
    // A post takes two requests, first the container and then its publication. Just the last two
    // paths are compared, because linking the account has already left requests in the list.
    EXPECT_EQ(graph.paths().mid(graph.paths().size() - 2), (QStringList{"POST ig-1/media", "POST ig-1/media_publish"}));
    // The next to last request is the container, and back() below is the publication.
    const Map container = docdb::json::read(graph.seen[graph.seen.size() - 2].body).toMap();
    EXPECT_EQ(container.value("image_url"), Value("https://img.test/wax.jpg"));
    // The token belongs in the Authorization header, not in the body.
    EXPECT_FALSE(container.contains("access_token"));
    EXPECT_EQ(graph.seen.back().authorization, "Bearer page-token-1");
    EXPECT_TRUE(stored("social_commerce/sa").value("last_instagram_post_at").isTimestamp());
    EXPECT_EQ(graph.tokenLeaks, 0);
}

TEST_P(MetaInstagramTest, LinkingWithoutAnAccountOrAUserNameAndTestingWithoutAPage) {
    // An older user name is stored beforehand to see whether linking an account without a name
    // wipes it.
    connect(true, false, Map{{"instagram_username", "ancien.nom"}});
    graph.pages[0].instagramId.clear();
    EXPECT_EQ(await(instagram->discoverAndSave(shop())).messageKey, "meta_instagram_no_account");
    EXPECT_FALSE(stored("social_commerce/sa").contains("instagram_business_account_id")) << "the settings are unchanged";

    // The account now has an id but no name. The result names it by its id, "ig-1", while the
    // stored name is not replaced by a blank.
    graph.pages[0].instagramId = "ig-1";
    graph.pages[0].instagramUsername.clear();
    const InstagramConnectionResult linked = await(instagram->discoverAndSave(shop()));
    EXPECT_TRUE(linked.ok);
    EXPECT_EQ(linked.params.value("account"), "ig-1");
    EXPECT_EQ(stored("social_commerce/sa").value("instagram_username"), Value("ancien.nom")) << "the stored name stays";
    const InstagramConnectionResult tested = await(instagram->testConnection(shop()));
    EXPECT_TRUE(tested.ok);
    EXPECT_EQ(tested.username, QString("ancien.nom")) << "a test answer without a name";

    // Without facebook_page_id, an account id and a page token are not enough: testing and linking
    // each stop with their own message.
    seed("social_commerce/sa", Map{{"instagram_business_account_id", "ig-1"}, {"facebook_page_access_token", "page-token-1"}});
    // Emptied so that the check at the end covers just the two calls that follow.
    graph.seen.clear();
    EXPECT_EQ(await(instagram->testConnection(shop())).messageKey, "meta_instagram_not_connected");
    EXPECT_EQ(await(instagram->discoverAndSave(shop())).messageKey, "meta_instagram_facebook_required");
    EXPECT_TRUE(graph.seen.empty());
}

TEST_P(MetaInstagramTest, UnusablePicturesAndRefusedContainersStopThePost) {
    connect(true, false, Map{{"instagram_business_account_id", "ig-1"}});
    // One picture for each reason to refuse: the default image even at a proper https address, a
    // blank, a scheme other than the web's, and a relative path. None may cause a Graph request.
    for (const char* image : {"https://img.test/default.jpg", "   ", "ftp://img.test/wax.jpg", "images/wax.jpg"})
        EXPECT_EQ(await(instagram->publishProduct(shop(), product(image))).messageKey, "meta_instagram_image_required") << image;
    EXPECT_TRUE(graph.seen.empty());

    // Answers queue under method and path and are used up one by one, so the empty container
    // pushed further down is what the next post meets.
    graph.scripted["POST ig-1/media"].push_back(refused("Image trop petite"));
    const InstagramPublishResult r = await(instagram->publishProduct(shop(), product("https://img.test/wax.jpg")));
    EXPECT_EQ(r.messageKey, "meta_instagram_publish_failed");
    EXPECT_EQ(r.rawError, QString("Image trop petite (code 9004)"));
    // Without a container there is nothing to publish, so the second request must not be sent.
    EXPECT_EQ(graph.count("POST", "ig-1/media_publish"), 0);

    // A container of 200 without an id has no detail, whatever failed before.
    graph.scripted["POST ig-1/media"].push_back({200, "{}"});
    EXPECT_FALSE(await(instagram->publishProduct(shop(), product("https://img.test/wax.jpg"))).rawError.has_value());
}

TEST_P(MetaInstagramTest, TwoPostsFailingTogetherEachReportTheirOwnText) {
    connect(true, false, Map{{"instagram_business_account_id", "ig-1"}});
    // One refusal for each post, in a queue the two posts share.
    graph.scripted["POST ig-1/media"] = {refused("Premier refus"), refused("Second refus")};
    // Both tasks run from the moment they are created, so the second post is under way before the
    // first is awaited. A failure text kept in the service and not in the result would be
    // overwritten here.
    auto first = instagram->publishProduct(shop(), product("https://img.test/a.jpg"));
    auto second = instagram->publishProduct(shop(), product("https://img.test/b.jpg"));
    const InstagramPublishResult a = await(std::move(first));
    const InstagramPublishResult b = await(std::move(second));
    // The test does not say which post gets which refusal, since the two requests may arrive in
    // either order. It asks that the texts differ and that both come from the queue.
    EXPECT_NE(a.rawError, b.rawError);
    EXPECT_TRUE(a.rawError.value_or("").endsWith("refus (code 9004)"));
    EXPECT_TRUE(b.rawError.value_or("").endsWith("refus (code 9004)"));
}

TEST_P(MetaInstagramTest, TheCaptionHasSixLinesAndNoTrailingLineFeed) {
    // With afficher_prix false the price line becomes the "on request" text; the last check shows
    // the same product with its price.
    const QString hidden = instagram->buildProductCaption(shop(Map{{"afficher_prix", false}}), product("https://img.test/wax.jpg"));
    const QStringList lines = hidden.split('\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Pagne wax");
    EXPECT_EQ(lines[1], T("storefront_price_on_request"));
    // Made of the public host set in the fixture, the shop's name "Boutique A" turned into
    // "boutique-a", and the product's id.
    EXPECT_EQ(lines[3], "https://shops.test/b/boutique-a/p/p1");
    EXPECT_FALSE(hidden.endsWith('\n'));
    // Compares just the start of 15000, so the test does not depend on how thousands are
    // separated.
    EXPECT_TRUE(instagram->buildProductCaption(shop(), product("https://img.test/wax.jpg")).split('\n')[1].startsWith("15"));
}

TEST_P(MetaInstagramTest, EveryMetaCallableRefusesACallerOfAnotherEnterpriseOrWhoOnlyReads) {
    // Page, both tokens and account are present, so a refusal cannot come from a missing
    // connection.
    connect(true, true, Map{{"instagram_business_account_id", "ig-1"}});
    const Map shopOnly{{"boutiqueId", "sa"}};
    const std::vector<std::pair<QString, Map>> callables = {
        {"startMetaFacebookOAuth", shopOnly},
        {"clearMetaFacebookConnection", shopOnly},
        {"metaTestPageAccess", Map{{"boutiqueId", "sa"}, {"pageId", "page-1"}}},
        {"metaPublishCarousel", Map{{"boutiqueId", "sa"}, {"pageId", "page-1"}, {"slides", docdb::Array{}}}},
        {"metaInstagramDiscover", shopOnly},
        {"metaInstagramTest", shopOnly},
        {"metaInstagramPublish", Map{{"boutiqueId", "sa"}, {"imageUrl", "https://img.test/a.jpg"}}},
    };
    for (const auto& [name, request] : callables) {
        EXPECT_TRUE(refusal(reader, name, request).startsWith("permission-denied")) << "a reader: " << name.toStdString();
        EXPECT_TRUE(refusal(ub, name, request).startsWith("permission-denied")) << "another enterprise: " << name.toStdString();
    }
    // The refusal comes before any Graph request. The page id is checked as well because clearing
    // the connection is among the refused calls.
    EXPECT_TRUE(graph.seen.empty());
    EXPECT_EQ(stored("social_commerce/sa").value("facebook_page_id"), Value("page-1"));
}

// Runs each test above once for each engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, MetaInstagramTest, ::testing::ValuesIn(testEngines()), engineName);

}  // namespace
