// The share actions: their texts, where each goes, what each records and marks.
#include "social_fixture.h"

#include "foundation/app_translations.h"

using docdb::Map;
using docdb::Value;

namespace {

class SocialShareTest : public SocialFixture {
protected:
    // The expected texts below are French literals, so the language is fixed before each test.
    void SetUp() override { AppTranslations::setLocale("fr_FR"); }
    // Waits for exactly n events, counted from the start of the test and not since the last call:
    // a second share is awaited with 2. One event too many makes the wait fail as well.
    void waitForShares(int n) {
        waitOrFail([&] { return int(events().size()) == n; }, "the shares recorded");
    }
    // Sorted, because the order in which events are stored is not part of the check. Expected
    // lists must therefore be alphabetical, and repeated sources stay: two SMS shares give "sms"
    // twice.
    QStringList sources() {
        QStringList out;
        for (const auto& e : events()) out << e.get("source").toString();
        out.sort();
        return out;
    }
};

TEST_F(SocialShareTest, DisplayNameAndPublicPrice) {
    EXPECT_EQ(SocialShareService::shopDisplayName(shop(Map{{"titre", "  Chez Awa  "}})), "Chez Awa");
    // The title is trimmed before it is judged empty, so three spaces count as no title and
    // another name takes its place.
    EXPECT_EQ(SocialShareService::shopDisplayName(shop(Map{{"titre", "   "}})), "Boutique Kaloum");
    const Produit riz = produit("P1", "Riz", 25000);
    // The online price wins over the ordinary one: 9000 with an online price of 0 reads "0 FG",
    // not "9 000 FG".
    const Produit enLigne = produit("P2", "Huile", 9000, Map{{"prix_vente_en_ligne", 0}});
    const Produit cache = produit("P3", "Sucre", 5000, Map{{"include_price", false}});
    EXPECT_EQ(SocialShareService::publicPriceText(shop(), riz), "25 000 FG");
    EXPECT_EQ(SocialShareService::publicPriceText(shop(), enLigne), "0 FG") << "an online price of 0 is a price";
    EXPECT_EQ(SocialShareService::publicPriceText(shop(), cache), "Prix sur demande");
    // The shop's own switch hides the price of a product that shows 25 000 FG under the default
    // shop.
    EXPECT_EQ(SocialShareService::publicPriceText(shop(Map{{"afficher_prix", false}}), riz), "Prix sur demande");
}

TEST_F(SocialShareTest, Messages) {
    EXPECT_EQ(SocialShareService::buildShopMessage(shop(), "https://x.test"), QString::fromUtf8("Découvrez Boutique Kaloum en ligne :\nhttps://x.test"));
    // A description is trimmed and gets its own line between the greeting and the address. Without
    // one, as above, no empty line is left.
    EXPECT_EQ(SocialShareService::buildShopMessage(shop(Map{{"description", " Riz et huile "}}), "https://x.test"),
              QString::fromUtf8("Découvrez Boutique Kaloum en ligne :\nRiz et huile\nhttps://x.test"));
    EXPECT_EQ(SocialShareService::buildProductMessage(shop(), produit("P1", "Riz", 25000), "https://x.test/p/P1"),
              QString::fromUtf8("Bonjour, je vous recommande Riz (25 000 FG) chez Boutique Kaloum.\nhttps://x.test/p/P1"));
}

TEST_F(SocialShareTest, CopyingTheShopLinkCopiesTheAddressMarksAndRecords) {
    // The address is built from the public host and the slug: "kaloum" becomes /b/kaloum.
    await(share.shareShopLink(shop(Map{{"slug", "kaloum"}}), "copy"));
    EXPECT_EQ(clipboard.texts, QStringList{"https://shops.test/b/kaloum"});
    EXPECT_EQ(toasts, QStringList{QString::fromUtf8("Lien copié dans le presse-papiers.")});
    EXPECT_TRUE(sheet.shared.isEmpty());
    EXPECT_TRUE(presence.hasSharedShop("B1"));
    waitForShares(1);
    EXPECT_EQ(sources(), QStringList{"copy"});
    await(share.shareShopLink(shop()));
    EXPECT_EQ(sheet.shared.size(), 1) << "any other source: the share sheet";
    waitForShares(2);
}

TEST_F(SocialShareTest, AShopWithoutIdIsSharedButNeitherMarkedNorRecorded) {
    await(share.shareShopLink(shop({}, ""), "instagram"));
    EXPECT_EQ(sheet.shared.size(), 1);
    EXPECT_FALSE(presence.hasSharedShop(""));
    // Waiting for zero events would succeed at once, before a late one could arrive. The fixed
    // pause gives a wrongly recorded event time to appear.
    settleFor(100);
    EXPECT_TRUE(events().empty());
}

TEST_F(SocialShareTest, WithoutAPublicAddressNoShopShareIsSentMarkedOrRecorded) {
    // Takes the public host away. The shop below still has its slug, which shows that a slug alone
    // makes no address.
    world.setSetting(platform::Setting::storefrontPublicHost, QString());
    const Boutique b = shop(Map{{"slug", "kaloum"}});
    const Produit riz = produit("P1", "Riz", 25000);
    // Each share is wrapped in a function, so that it starts only inside the try block of the
    // loop. The label tells which action failed.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<void>()>>> shares = {
        {"copy", [&] { return share.shareShopLink(b, "copy"); }},
        {"sheet", [&] { return share.shareShopLink(b); }},
        {"whatsapp", [&] { return share.shareShopViaWhatsApp(b); }},
        {"sms", [&] { return share.shareShopViaSms(b); }},
        {"instagram", [&] { return share.copyInstagramCaption(b); }},
        {"product", [&] { return share.shareProductLink(b, riz); }},
    };
    for (const auto& [what, run] : shares) {
        try {
            await(run());
            ADD_FAILURE() << what << ": shared without an address";
        } catch (const dorvik::Error& e) {
            // An error of this type is the expected outcome, and its key must name the missing
            // address. Any other exception type is not caught here and ends the test.
            EXPECT_EQ(e.translationKey(), "storefront_address_not_configured") << what;
        }
    }
    // Checked after all six attempts: the address has to be found before anything is copied,
    // opened or marked, or one of these would show a trace.
    EXPECT_TRUE(clipboard.texts.isEmpty());
    EXPECT_TRUE(sheet.shared.isEmpty());
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_FALSE(presence.hasSharedShop("B1"));
    EXPECT_FALSE(presence.isProductShared("B1", "P1"));
    // A custom domain in use is an address.
    await(share.shareShopLink(shop(Map{{"slug", "kaloum"}, {"domaine_personnalise", "kaloum.test"}, {"domaine_statut", "active"}}), "copy"));
    EXPECT_EQ(clipboard.texts, QStringList{"https://kaloum.test"});
    // This also covers the six refused shares: had one of them recorded an event, the count would
    // not settle at 1 with "copy" as its only source.
    waitForShares(1);
    EXPECT_EQ(sources(), QStringList{"copy"}) << "only the share made";
}

TEST_F(SocialShareTest, TheQrCodeCountsOnceCopiedOrSaved) {
    // Nothing is awaited here: the mark is expected as soon as the call returns, while the event
    // is waited for.
    share.recordQrShared(shop());
    EXPECT_TRUE(presence.hasSharedShop("B1"));
    waitForShares(1);
    EXPECT_EQ(sources(), QStringList{"qr"});
}

TEST_F(SocialShareTest, WhatsAppAndSmsAddressesAndTheirFallbacks) {
    const Boutique b = shop(Map{{"slug", "kaloum"}});
    await(share.shareShopViaWhatsApp(b));
    ASSERT_EQ(browser.opened.size(), 1u);
    // FullyEncoded keeps the percent escapes, so the test sees é as %C3%A9 and a space as %20, as
    // they are sent.
    const QString wa = browser.opened[0].toString(QUrl::FullyEncoded);
    EXPECT_TRUE(wa.startsWith("https://wa.me/?text=D%C3%A9couvrez%20Boutique%20Kaloum")) << wa.toStdString();
    EXPECT_TRUE(sheet.shared.isEmpty());
    // From here the browser reports that it opened nothing. The attempt is still noted, which is
    // why opened[1] exists.
    browser.answer = false;
    await(share.shareShopViaSms(b));
    EXPECT_TRUE(browser.opened[1].toString(QUrl::FullyEncoded).startsWith("sms:?body=D%C3%A9couvrez"));
    EXPECT_EQ(sheet.shared.size(), 1) << "not opened: the share sheet";
    browser.fails = true;
    await(share.shareShopViaSms(b));
    EXPECT_EQ(sheet.shared.size(), 2) << "an error: the share sheet too";
    // Unlike SMS, WhatsApp lets the browser's error through to the caller.
    EXPECT_ANY_THROW(await(share.shareShopViaWhatsApp(b)));
    // Four calls, three events: one WhatsApp and two SMS shares that ended on the sheet. The last
    // call threw and adds none.
    waitForShares(3);
    EXPECT_EQ(sources(), (QStringList{"sms", "sms", "whatsapp"})) << "the failed WhatsApp records nothing";
}

TEST_F(SocialShareTest, PromotionsAndProductLinks) {
    SocialPromotion promo;
    promo.titre = "Soldes";
    promo.code = "AWA10";
    // No event is recorded under the name "all": the three sources checked at the end are copy,
    // instagram and whatsapp.
    promo.canal = "all";
    await(share.sharePromotion(shop(Map{{"slug", "kaloum"}}), promo));
    ASSERT_EQ(sheet.shared.size(), 1);
    EXPECT_TRUE(sheet.shared[0].contains("Code : AWA10")) << sheet.shared[0].toStdString();
    EXPECT_TRUE(sheet.shared[0].endsWith("\nhttps://shops.test/b/kaloum"));
    promo.canal = "whatsapp";
    // The promotion's own message is trimmed and opens the shared text.
    promo.message = "  -20 % ce week-end ";
    await(share.sharePromotion(shop(), promo));
    EXPECT_TRUE(sheet.shared[1].startsWith("-20 % ce week-end\n"));
    // A product's address is the shop's address followed by /p/ and the product id. This marks the
    // product, not the shop.
    await(share.shareProductLink(shop(Map{{"slug", "kaloum"}}), produit("P1", "Riz", 100)));
    EXPECT_EQ(clipboard.text(), "https://shops.test/b/kaloum/p/P1");
    EXPECT_TRUE(presence.isProductShared("B1", "P1"));
    waitForShares(3);
    EXPECT_EQ(sources(), (QStringList{"copy", "instagram", "whatsapp"}));
    EXPECT_FALSE(presence.hasSharedShop("B1")) << "a promotion sets no mark";
}

TEST_F(SocialShareTest, CaptionEnhancer) {
    namespace E = SocialCaptionEnhancerService;
    const Boutique plain = shop();
    // A blank caption stays empty: neither the invitation nor hashtags are added to nothing.
    EXPECT_EQ(E::enhance(plain, "  "), "");
    EXPECT_EQ(E::enhance(plain, "Nouveau riz"), QString::fromUtf8("Nouveau riz\nDécouvrez sur Instagram\n#Shopping #Local #Dorvik"));
    // The word "vitrine" in any case already serves as an invitation, so only the hashtags are
    // added.
    EXPECT_EQ(E::enhance(plain, "Notre VITRINE"), QString::fromUtf8("Notre VITRINE\n#Shopping #Local #Dorvik"));
    // One hashtag in the caption is enough to keep the standard ones out. The invitation is judged
    // separately and still added.
    EXPECT_EQ(E::enhance(plain, "Promo #riz"), QString::fromUtf8("Promo #riz\nDécouvrez sur Instagram"));
    // Spaces at the end of a line go, and a run of empty lines shrinks to a single line break.
    EXPECT_EQ(E::enhance(plain, "Ligne un  \n\n\n\nLigne deux #x"), QString::fromUtf8("Ligne un\nLigne deux #x\nDécouvrez sur Instagram"));
    Map resto = shopMap();
    resto.insert("type_activite", "Restauration");
    EXPECT_EQ(E::hashtagsFor(Boutique::fromJson("B1", resto)), (QStringList{"#Restaurant", "#MenuDuJour", "#Food"}));
    Map pharmacie = shopMap();
    // An activity without its own list gets the general hashtags, the same ones the plain shop
    // receives above.
    pharmacie.insert("type_activite", "Pharmacie & parapharmacie");
    EXPECT_EQ(E::hashtagsFor(Boutique::fromJson("B1", pharmacie)), (QStringList{"#Shopping", "#Local", "#Dorvik"}));
}

TEST_F(SocialShareTest, CaptionAndBioCopiesRecordTheirSources) {
    await(share.copyInstagramCaption(shop(Map{{"slug", "kaloum"}})));
    EXPECT_EQ(clipboard.text(), QString::fromUtf8("Découvrez Boutique Kaloum en ligne ✨\nCommandez ici : https://shops.test/b/kaloum"));
    await(share.copyBioLink(shop()));
    // Both copies show a toast, so the last one belongs to the bio.
    EXPECT_EQ(toasts.last(), QString::fromUtf8("Texte bio copié."));
    waitForShares(2);
    EXPECT_EQ(sources(), (QStringList{"bio", "instagram"}));
}

}  // namespace
