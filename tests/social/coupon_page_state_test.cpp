// The coupon list without widgets: its figures over every promotion, the search and the
// filters over the live list, the share kit's link, and the right behind every write.
#include "coupon_fixture.h"
#include "social/coupon_page_state.h"

namespace {

// The page follows a live list, so its rows arrive some time after page() returns. Tests wait on
// body() or go through shown() before they read anything.
class CouponPageStateTest : public CouponFixture {
protected:
    std::unique_ptr<CouponPageState> page(const Boutique& b) {
        auto s = std::make_unique<CouponPageState>(coupons, world.clock, world.settings(), clipboard, b);
        return s;
    }
    // The codes the live list shows, once it has settled on the expected count.
    QStringList shown(CouponPageState& s, int expected) {
        // Waits for both the load and the row count, because a filter or a search may take a
        // moment to reach the rows. If the count is never reached the failure is reported here and
        // the rows present are still returned. list() must not be null, so this cannot serve a
        // page without a shop.
        EXPECT_TRUE(waitUntil([&] { return s.list()->isLoaded() && s.list()->rowCount() == expected; }, "the list's rows"));
        QStringList out;
        for (int i = 0; i < s.list()->rowCount(); ++i) out << s.promotionAt(i)->code;
        return out;
    }
    // One promotion in use, one switched off and one that ended yesterday. Their uses are 1, 2 and
    // 4, so the sum of 7 is reached only with all three, and any other sum tells which ones were
    // counted.
    void seedThree() {
        const QDateTime now = world.clock.now();
        put(promo("USABLE", [](SocialPromotion& p) { p.utilisations = 1; }));
        put(promo("OFF", [](SocialPromotion& p) { p.actif = false; p.utilisations = 2; }));
        put(promo("OLD", [now](SocialPromotion& p) { p.dateFin = now.addDays(-1); p.utilisations = 4; p.influenceurNom = "Awa Diallo"; }));
    }
};

TEST_F(CouponPageStateTest, FiguresCountEveryPromotionWhateverTheSearchAndFilter) {
    seedThree();
    auto s = page(shop());
    ASSERT_TRUE(waitUntil([&] { return s->body() == CouponPageState::Body::list; }, "the first list"));
    const auto figures = [&] { return std::tuple(s->figures().total, s->figures().usable, s->figures().uses); };
    // Three promotions, one usable, and 1 + 2 + 4 = 7 uses: the switched-off and ended ones still
    // count in the total and in the uses.
    EXPECT_EQ(figures(), std::tuple(3, 1, qint64(7)));

    // Inactive covers both OFF, switched off by hand, and OLD, still switched on but past its end
    // date.
    s->setFilter("inactive");
    EXPECT_EQ(shown(*s, 2).size(), 2);
    s->setFilter("active");
    EXPECT_EQ(shown(*s, 1), QStringList{"USABLE"});

    s->setFilter("all");
    s->setSearch("  nothing-like-it ");
    // A search without a match has its own body, apart from the plain list, and the figures must
    // not follow the search down to zero.
    EXPECT_EQ(s->body(), CouponPageState::Body::noMatch);
    EXPECT_EQ(figures(), std::tuple(3, 1, qint64(7)));
}

TEST_F(CouponPageStateTest, SearchReadsCodeTitleAndInfluencer) {
    seedThree();
    put(promo("TABASKI", [](SocialPromotion& p) { p.titre = "Fête de Tabaski"; }));
    auto s = page(shop());
    ASSERT_TRUE(waitUntil([&] { return s->body() == CouponPageState::Body::list; }, "the first list"));
    struct Case {
        const char* search;
        QStringList codes;
    };
    // Each search meets a different field: " usa " finds the code USABLE once trimmed and whatever
    // the case, "fête" finds a title, and "diall" finds part of the influencer's name.
    for (const Case& c : {Case{" usa ", {"USABLE"}}, Case{"fête", {"TABASKI"}}, Case{"diall", {"OLD"}}}) {
        s->setSearch(c.search);
        QStringList got = shown(*s, int(c.codes.size()));
        EXPECT_EQ(got, c.codes) << c.search;
    }
}

TEST_F(CouponPageStateTest, AnInfluencerNameMakesAnyChannelAnInfluencerCoupon) {
    // The channel says "all"; the name alone brings the coupon under the influencer filter. PLAIN
    // has no name and must stay out.
    put(promo("AWA", [](SocialPromotion& p) { p.canal = "all"; p.influenceurNom = "awa_gn"; }));
    put(promo("PLAIN"));
    auto s = page(shop());
    s->setFilter("influencer");
    EXPECT_EQ(shown(*s, 1), QStringList{"AWA"});
}

TEST_F(CouponPageStateTest, ShareKitLinksTheVerifiedDomainOrTheDefaultHostAndNeedsAStoredSlug) {
    const SocialPromotion p = promo("awa10", [](SocialPromotion& x) { x.canal = "influencer"; x.code = "AWA10"; });
    {
        // The slug and the domain are stored with capitals, and the domain with spaces around it,
        // while the link has to come out trimmed and in lower case. On a verified domain the path
        // goes straight to /c/ and the code, without the slug.
        auto s = page(shop(docdb::Map{{"slug", "Chez-Awa"}, {"domaine_personnalise", " Boutique.Awa.GN "}, {"domaine_statut", "verified"}}));
        ASSERT_FALSE(s->copyShareKit(p).error);
        EXPECT_TRUE(clipboard.text().contains("https://boutique.awa.gn/c/AWA10")) << clipboard.text().toStdString();
    }
    {
        // Without a domain of its own the shop is reached on the default host, where the
        // lower-cased slug has to be part of the path.
        auto s = page(shop(docdb::Map{{"slug", "Chez-Awa"}}));
        ASSERT_FALSE(s->copyShareKit(p).error);
        EXPECT_TRUE(clipboard.text().contains("https://shops.test/b/chez-awa/c/AWA10")) << clipboard.text().toStdString();
    }
    // A default slug from the storefront's title does not count: nothing is copied.
    clipboard.texts.clear();
    auto s = page(shop(docdb::Map{{"titre", "Chez Awa"}}));
    const CouponPageState::Outcome refused = s->copyShareKit(p);
    EXPECT_TRUE(refused.error);
    EXPECT_EQ(refused.messageKey, "coupon_influencer_no_slug");
    EXPECT_TRUE(clipboard.texts.isEmpty());
}

TEST_F(CouponPageStateTest, NoShopShowsNothingToFollow) {
    auto s = page(shop({}, QString()));
    EXPECT_EQ(s->body(), CouponPageState::Body::noShop);
    // No list is built for a shop without an id, so callers must check for null before they read
    // rows.
    EXPECT_EQ(s->list(), nullptr);
}

TEST_F(CouponPageStateTest, WithoutTheSocialRightTheListShowsAndEveryWriteIsRefused) {
    const QString id = put(promo("KEEP"));
    signInAs(QStringLiteral("Collaborateur"));
    auto s = page(shop());
    EXPECT_FALSE(s->canManage());
    EXPECT_EQ(shown(*s, 1), QStringList{"KEEP"});
    SocialPromotion changed = *byCode("KEEP");
    changed.valeur = 90;
    // A change, a creation and a removal are each refused by the service itself. canManage() only
    // tells the page what to offer and would not stop a write that gets past it.
    EXPECT_EQ(coupons.save("B1", changed), "access_denied");
    EXPECT_EQ(coupons.save("B1", promo("NEW")), "access_denied");
    EXPECT_EQ(coupons.remove("B1", id), "access_denied");
    settlePosted();
    ASSERT_EQ(all().size(), 1u);
    // Still the seeded 10 and not the 90 that was tried.
    EXPECT_EQ(all()[0].valeur, 10);
}

}  // namespace
