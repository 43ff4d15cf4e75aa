// The post templates: which a shop gets, their captions, and the editor's choices, text and share.
#include "coupon_fixture.h"

#include "foundation/app_translations.h"
#include "social/social_content_template_service.h"
#include "social/social_content_templates_section_state.h"
#include "social/social_template_editor_state.h"

#include <QSignalSpy>

using docdb::Map;

namespace {

class SocialTemplatesTest : public CouponFixture {
protected:
    // The expected captions and toasts are French, so the language is fixed before each test.
    void SetUp() override { AppTranslations::setLocale("fr_FR"); }
    // The kind of shop is stored as its label, so the shop is built from a document map, the same
    // way as one that was read.
    static Boutique ofKind(BoutiqueType type) {
        Map m = shopMap(Map{{"slug", "kaloum"}});
        m.insert("type_activite", BoutiqueTypes::label(type));
        return Boutique::fromJson("B1", m);
    }
    static QStringList ids(const std::vector<SocialContentTemplate>& list) {
        QStringList out;
        for (const SocialContentTemplate& t : list) out << t.id;
        return out;
    }
    SocialContentTemplatesSectionState section(const Boutique& b, std::vector<Produit> products, std::vector<SocialPromotion> promos) {
        return SocialContentTemplatesSectionState(presence, share, world.clock, b, std::move(products), std::move(promos));
    }
    // Opens the editor by template id, although the section expects a position in its list. The
    // section is a local that is gone on return, so the editor must work without it.
    std::unique_ptr<SocialTemplateEditorState> editor(const Boutique& b, const QString& id, std::vector<Produit> products,
                                                      std::vector<SocialPromotion> promos) {
        SocialContentTemplatesSectionState s = section(b, std::move(products), std::move(promos));
        const QStringList all = ids(s.templates());
        return s.openEditor(int(all.indexOf(id)));
    }
    // Ended one day before the fake clock's now, so it stays expired whatever date the clock
    // shows.
    SocialPromotion expired() {
        return promo("VIEUX", [&](SocialPromotion& p) { p.dateFin = world.clock.now().addDays(-1); });
    }
};

// The order matters as much as the choice. The template for the shop's kind goes third, between
// "promo" and "bio_link": a menu for the bakery and the café, a collection for clothing, a
// treatment for the salon. A pharmacy, or a shop with no kind set, gets the plain five.
TEST_F(SocialTemplatesTest, EachShopGetsTheUniversalFiveAndThoseOfItsKind) {
    struct Case {
        std::optional<BoutiqueType> type;
        QStringList want;
    };
    const QStringList five{"nouveaute", "promo", "bio_link", "catalogue", "stock_limite"};
    const std::vector<Case> cases{
        {BoutiqueType::pharmacieParapharmacie, five},
        {std::nullopt, five},
        {BoutiqueType::boulangeriePatisserie, {"nouveaute", "promo", "menu_du_jour", "bio_link", "catalogue", "stock_limite"}},
        {BoutiqueType::cafeBar, {"nouveaute", "promo", "menu_du_jour", "bio_link", "catalogue", "stock_limite"}},
        {BoutiqueType::boutiqueVetementsMode, {"nouveaute", "promo", "collection_mode", "bio_link", "catalogue", "stock_limite"}},
        {BoutiqueType::salonCoiffureEsthetique, {"nouveaute", "promo", "soin_beaute", "bio_link", "catalogue", "stock_limite"}},
    };
    for (const Case& c : cases) {
        const Boutique b = c.type ? ofKind(*c.type) : shop();
        EXPECT_EQ(ids(SocialContentTemplateService::forBoutique(b)), c.want) << (c.type ? BoutiqueTypes::label(*c.type).toStdString() : "none");
    }
    // The five common templates plus the menu, the collection and the beauty one make eight. A new
    // template changes this number and possibly the lists above.
    EXPECT_EQ(SocialContentTemplateService::catalogue().size(), 8u);
}

TEST_F(SocialTemplatesTest, WithoutProductsTheDefaultTextsAndNoProductChoice) {
    auto e = editor(ofKind(BoutiqueType::pharmacieParapharmacie), "nouveaute", {}, {});
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->productChoices().isEmpty());
    // With no product to name, the caption falls back to "nos produits" and "Prix sur demande", so
    // the sentence still reads as complete.
    EXPECT_EQ(e->text(), QString::fromUtf8("✨ Nouveauté chez Boutique Kaloum !\nnos produits — Prix sur demande\nCommandez : https://shops.test/b/kaloum"));
}

TEST_F(SocialTemplatesTest, TheFirstProductAndUsablePromotionAreChosenAndAChangeReplacesTheText) {
    const std::vector<Produit> products{produit("P1", "Riz", 25000), produit("P2", "Huile", 9000)};
    // The expired promotion comes first in the list on purpose: taking the first entry without
    // checking it would offer VIEUX instead of AMI10.
    auto e = editor(shop(Map{{"slug", "kaloum"}}), "stock_limite", products, {expired(), promo("AMI10")});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->productChoices(), (QStringList{"Riz", "Huile"}));
    EXPECT_EQ(e->promotionChoices(), QStringList{"Promo AMI10 (AMI10)"}) << "only the usable promotions";
    // The first product is chosen without any action by the user, and its price of 25000 is
    // written with grouped thousands and the currency.
    EXPECT_EQ(e->text(), QString::fromUtf8("⏳ Dernières pièces !\nRiz — 25 000 FG\nhttps://shops.test/b/kaloum"));
    e->setText("mon texte");
    // Choosing a product rebuilds the whole caption from the template, so "mon texte" is replaced
    // and not merged with the new product line.
    e->chooseProduct(1);
    EXPECT_EQ(e->text(), QString::fromUtf8("⏳ Dernières pièces !\nHuile — 9 000 FG\nhttps://shops.test/b/kaloum")) << "edits lost";
}

// This template speaks of the whole range. Even with a product at hand the editor offers no
// choice, keeps the index at -1 and uses the same general wording as a shop without products.
TEST_F(SocialTemplatesTest, CollectionNeverPicksAProduct) {
    auto e = editor(ofKind(BoutiqueType::boutiqueVetementsMode), "collection_mode", {produit("P1", "Robe", 15000)}, {});
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->productChoices().isEmpty());
    EXPECT_EQ(e->productIndex(), -1);
    EXPECT_TRUE(e->text().startsWith(QString::fromUtf8("👗 Nouvelle arrivée Boutique Kaloum\nnos produits — Prix sur demande\n")));
}

// An expired promotion counts as none. The discount and the code then become empty while the words
// around them stay, which is why the expected line begins and ends with a space. With AMI10 the
// same line reads "-10% avec le code AMI10".
TEST_F(SocialTemplatesTest, PromotionTextsAreEmptyWithoutAUsablePromotionAndFilledWithOne) {
    auto none = editor(shop(Map{{"slug", "kaloum"}}), "promo", {}, {expired()});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->promotionChoices().isEmpty());
    EXPECT_EQ(none->text(), QString::fromUtf8("🔥 Promo chez Boutique Kaloum !\n avec le code \n👉 https://shops.test/b/kaloum"));
    auto one = editor(shop(Map{{"slug", "kaloum"}}), "promo", {}, {promo("AMI10")});
    EXPECT_EQ(one->text(), QString::fromUtf8("🔥 Promo chez Boutique Kaloum !\n-10% avec le code AMI10\n👉 https://shops.test/b/kaloum"));
}

TEST_F(SocialTemplatesTest, PhoneFallsBackToTheShopsAndBlankSitePhone) {
    // The map is built in a lambda called on the spot, since the kind has to be added before the
    // shop is made from it. The telephone of two spaces must count as missing, so that the caption
    // ends with 620000001 instead of blanks.
    const Boutique b = Boutique::fromJson("B1", [] {
        Map m = shopMap(Map{{"slug", "kaloum"}, {"telephone", "  "}});
        m.insert("type_activite", BoutiqueTypes::label(BoutiqueType::salonCoiffureEsthetique));
        return m;
    }());
    const std::optional<SocialContentTemplate> beaute = SocialContentTemplateService::find(SocialContentTemplateService::forBoutique(b), "soin_beaute");
    ASSERT_TRUE(beaute);
    EXPECT_TRUE(SocialContentTemplateService::buildCaption(presence, b, std::nullopt, std::nullopt, *beaute).endsWith(QString::fromUtf8("📱 620000001")));
}

TEST_F(SocialTemplatesTest, CopyKeepsTheEditorAndShareRecordsInstagramAndAsksToClose) {
    auto e = editor(shop(Map{{"slug", "kaloum"}}), "bio_link", {}, {});
    ASSERT_TRUE(e);
    // The spy has to exist before the first action to count its signals. Copying must leave the
    // count at 0, while sharing raises it to 1.
    QSignalSpy closing(e.get(), &SocialTemplateEditorState::closeRequested);
    e->setText("Mon texte");
    await(e->copy());
    EXPECT_EQ(clipboard.texts, QStringList{"Mon texte"});
    EXPECT_EQ(toasts, QStringList{QString::fromUtf8("Texte copié.")});
    EXPECT_EQ(closing.count(), 0);
    e->share();
    // The request to close is there as soon as share() returns, but the event is stored later and
    // needs the wait. The dialog thus does not stay open until the recording is done.
    EXPECT_EQ(closing.count(), 1);
    waitOrFail([&] { return events().size() == 1; }, "the share recorded");
    EXPECT_EQ(sheet.shared, QStringList{"Mon texte"});
    EXPECT_EQ(events().front().get("source").toString(), "instagram");
    // Enhancing adds new lines after the text and keeps what the user typed. It also still works
    // on the editor after a share.
    e->enhance();
    EXPECT_TRUE(e->text().startsWith("Mon texte\n"));
}

}  // namespace
