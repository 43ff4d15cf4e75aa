// The product share panel: which ways a product is offered, each way run to its end with the
// callback and the panel closed, the Instagram outcomes, an action that raises, and the panel
// offscreen with and without a web picture in both languages at desktop and phone widths.
#include "meta/ui/meta_ui_fixture.h"
#include "meta/ui/social_product_share_sheet.h"
#include "social/ui/social_services.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/modal_overlay.h"
#include "ui_theme_once.h"

#include <QApplication>

namespace {

// Runs the panel's state without its widget. panel() ties the state's hooks and signals to the
// recording fields at the end of the class, and the tests read those after each action. The fields
// add up over a whole test, so a later step either clears told first or expects the running total.
class SharePanelTest : public MetaUiFixture {
protected:
    // One request to open the composer. Only the presence of the callback is kept, because the
    // callback itself is run on the spot.
    struct Opened {
        std::optional<std::vector<Produit>> products;
        QStringList ids;
        bool withCallback = false;
    };
    // The defaults give the barest panel: no product list, no callback and the standard shop. The
    // signal connections capture the fixture, so the returned state must be gone before the
    // fixture is; a local in the test body meets that.
    std::unique_ptr<ProductSharePanelState> panel(Produit product, std::optional<std::vector<Produit>> published = std::nullopt,
                                                  std::function<void()> onShared = {}, Boutique where = shop()) {
        auto s = std::make_unique<ProductSharePanelState>(
            ProductSharePanelState::Services{share, cards, meta.instagram(), [this](bool on) { waits << on; },
                                             [this](std::optional<std::vector<Produit>> products, QStringList ids, std::function<void()> cb) {
                                                 composers.push_back({std::move(products), std::move(ids), bool(cb)});
                                                 // Stands for a composer whose post succeeds at once,
                                                 // so the carousel's callback can be counted without
                                                 // a composer. Calling an empty std::function would
                                                 // throw, hence the check.
                                                 if (cb) cb();
                                             }},
            ProductSharePanelState::Args{std::move(where), std::move(product), std::move(published), std::move(onShared)});
        // The signal brings the message first and the title second; told keeps them as "title:
        // message".
        QObject::connect(s.get(), &ProductSharePanelState::failed, [this](const QString& m, const QString& t) { told << t + ": " + m; });
        QObject::connect(s.get(), &ProductSharePanelState::succeeded, [this](const QString& m, const QString& t) { told << t + ": " + m; });
        // A close is only counted and the state stays alive, which lets one test run several
        // actions on the same panel.
        QObject::connect(s.get(), &ProductSharePanelState::closeRequested, [this] { ++closes; });
        return s;
    }
    // Links an Instagram account to the page and makes the publish call succeed. The assignment
    // replaces an earlier answer, so a test can go from a refusal to a success.
    void instagramConnected() {
        connect("page-1", true, false, {{"instagram_business_account_id", "ig-1"}});
        callable.answers[MetaCallableKeys::instagramPublish] = [](const docdb::Map&) {
            return docdb::Map{{"ok", true}, {"messageKey", "meta_instagram_published"}, {"mediaId", "m-1"}};
        };
    }
    QStringList told;
    // Each entry is one switch of the wait: true when it goes up, false when it comes down.
    QList<bool> waits;
    std::vector<Opened> composers;
    int closes = 0;
};

TEST_F(SharePanelTest, OnlyAProductWithAWebPictureIsOfferedForFacebookAndInstagram) {
    // Spaces around an address do not matter. The default picture is refused although it is on the
    // web, and so are an empty text, a path on the device and a file address.
    const std::vector<std::pair<QString, bool>> cases = {{"https://img.test/p1.jpg", true}, {"  https://img.test/p1.jpg ", true},
                                                         {"https://img.test/default.jpg", false}, {"", false},
                                                         {"/home/awa/photos/p1.jpg", false}, {"file:///tmp/p1.jpg", false}};
    for (const auto& [image, offered] : cases) EXPECT_EQ(panel(produit("p1", image))->hasPublicImage(), offered) << image.toStdString();
}

TEST_F(SharePanelTest, HiddenPricesShowPriceOnRequest) {
    // The first check ties the panel to the share service's own price text, so the two cannot
    // drift apart. The second pins the wording for a shop that hides its prices.
    EXPECT_EQ(panel(produit("p1", ""))->priceText(), SocialShareService::publicPriceText(shop(), produit("p1", "")));
    EXPECT_EQ(panel(produit("p1", ""), std::nullopt, {}, shop({{"afficher_prix", false}}))->priceText(), "Prix sur demande");
}

TEST_F(SharePanelTest, WithoutProductsOrCallbackEveryActionStillWorks) {
    auto s = panel(produit("p1", "https://img.test/p1.jpg"));
    await(s->copyLink());
    ASSERT_EQ(clipboard.texts.size(), 1);
    EXPECT_TRUE(clipboard.texts.front().endsWith("/p/p1"));
    await(s->shareCard());
    ASSERT_EQ(print.shared.size(), 1u);
    // PDF files open with these four characters, so the card is handed over as a PDF and not as a
    // picture.
    EXPECT_TRUE(print.shared.front().second.startsWith("%PDF"));
    // Connected only at this point: copying the link and sharing the card have already worked
    // without an Instagram account.
    instagramConnected();
    await(s->publishToInstagram());
    EXPECT_EQ(callable.count(MetaCallableKeys::instagramPublish), 1);
    s->openFacebookCarousel();
    ASSERT_EQ(composers.size(), 1u);
    EXPECT_FALSE(composers[0].products.has_value()) << "the composer reads the products itself";
    EXPECT_EQ(composers[0].ids, QStringList{"p1"});
    EXPECT_FALSE(composers[0].withCallback);
    // One close for each of the four actions: link, card, Instagram and carousel.
    EXPECT_EQ(closes, 4);
}

TEST_F(SharePanelTest, EachActionCallsBackOnceAndTheCarouselGetsTheProductsAndTheCallback) {
    int shared = 0;
    auto s = panel(produit("p1", "https://img.test/p1.jpg"), withPictures(3), [&] { ++shared; });
    await(s->copyLink());
    EXPECT_EQ(shared, 1);
    await(s->shareCard());
    EXPECT_EQ(shared, 2);
    // The count goes from 2 to 3 through the composer's callback alone. If the panel also called
    // back by itself, it would reach 4.
    s->openFacebookCarousel();
    ASSERT_EQ(composers.size(), 1u);
    EXPECT_EQ(composers[0].products->size(), 3u);
    EXPECT_TRUE(composers[0].withCallback);
    EXPECT_EQ(shared, 3) << "the composer's post calls the panel's callback";
}

TEST_F(SharePanelTest, InstagramOutcomesAreToldAndWithoutAnAccountTheSetUpIsNamed) {
    int shared = 0;
    auto s = panel(produit("p1", "https://img.test/p1.jpg"), std::nullopt, [&] { ++shared; });
    // No account is linked yet. That is still an outcome and not an exception, so the callback
    // runs and the panel closes as after a success.
    await(s->publishToInstagram());
    EXPECT_EQ(told, QStringList{T("error") + ": " + T("meta_instagram_share_not_connected")});
    EXPECT_EQ(waits, (QList<bool>{true, false}));
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(closes, 1);

    connect("page-1", true, false, {{"instagram_business_account_id", "ig-1"}});
    // A refusal arrives as a normal reply with ok set to false. The translated message comes first
    // and the raw error follows on its own line.
    callable.answers[MetaCallableKeys::instagramPublish] = [](const docdb::Map&) {
        return docdb::Map{{"ok", false}, {"messageKey", "meta_instagram_publish_failed"}, {"rawError", "Image too small (code 36003)"}};
    };
    told.clear();
    await(s->publishToInstagram());
    EXPECT_EQ(told, QStringList{T("error") + ": " + T("meta_instagram_publish_failed") + "\nImage too small (code 36003)"});
    instagramConnected();
    told.clear();
    await(s->publishToInstagram());
    EXPECT_EQ(told, QStringList{T("success") + ": " + T("meta_instagram_published")});
    // Three outcomes, three calls: not connected, refused and published. shared is not reset
    // between them, unlike told.
    EXPECT_EQ(shared, 3);
}

TEST_F(SharePanelTest, AnActionThatRaisesKeepsThePanelOpenAndCallsNothingBack) {
    int shared = 0;
    auto s = panel(produit("p1", "https://img.test/p1.jpg"), std::nullopt, [&] { ++shared; });
    // The settings cannot be read: the post raises before any outcome.
    await(world.db().doc("social_commerce/B1").set(docdb::Map{{"last_meta_sync_at", "not a date"}}));
    // The exception passes through the action to its caller, so neither the callback nor the close
    // is reached, but the wait must still come down.
    EXPECT_ANY_THROW(await(s->publishToInstagram()));
    EXPECT_EQ(shared, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(waits, (QList<bool>{true, false})) << "the wait does not stay up";
}

struct PanelCase {
    QString locale;
    QSize size;
    // Gives for example "fr_FR_390". It names both the test and its picture, so two cases with the
    // same language and width would clash even if their heights differ.
    std::string name() const { return (locale + QLatin1Char('_') + QString::number(size.width())).toStdString(); }
};

class SharePanelRenders : public MetaUiFixture, public ::testing::WithParamInterface<PanelCase> {
protected:
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(GetParam().locale);
    }
    void TearDown() override {
        // Closes overlay after overlay until none is left, while the host they sit on still
        // exists.
        while (ModalOverlay::closeTop(QVariant(), host.get())) {}
        settlePosted();
        // The language is shared by the whole process; without this the English cases would leak
        // into later tests.
        AppTranslations::setLocale("fr_FR");
    }
    // Assigning the new host destroys the one before it, along with its sheet, so a pointer from
    // an earlier call is dead after the next. The result is null when no sheet was opened, which
    // is why callers assert it first.
    SocialProductShareSheet* open(const Produit& product, Boutique where) {
        host = std::make_unique<QWidget>();
        host->resize(GetParam().size);
        host->show();
        QApplication::setActiveWindow(host.get());
        showSocialProductShareSheet(host.get(), sources(), social.share(), social.cards(), std::move(where), product);
        settlePosted();
        return host->findChild<SocialProductShareSheet*>();
    }
    void shoot(const QString& what, const renders::Expect& expect) {
        settleFor(60);
        // The picture is saved before the check, so a failing case still leaves an image to look
        // at.
        host->grab().save(renders::renderDir("social") + "/product_share_" + what + "_" + QString::fromStdString(GetParam().name()) + ".png");
        EXPECT_EQ(renders::findingsIn(host.get(), expect), "") << what.toStdString();
    }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
    // Declared before host because members are destroyed in reverse order: the widgets go first,
    // while the services they were given still exist.
    SocialServices social{world.db(), world.guard(), TestWorld::kv(), world.clock, world.settings(), callable, toasts, print};
    std::unique_ptr<QWidget> host;
};

TEST_P(SharePanelRenders, WithAndWithoutAWebPicture) {
    SocialProductShareSheet* pictured = open(produit("p1", "https://img.test/p1.jpg", 125000), shop());
    ASSERT_TRUE(pictured);
    shoot("with_picture", {.texts = {tr("social_share_product_title"), "Produit p1", pictured->state().priceText(),
                                     tr("social_facebook_carousel_from_product"), tr("social_facebook_carousel_from_product_hint"),
                                     tr("social_share_instagram"), tr("social_share_instagram_hint"), tr("social_copy_product_link"),
                                     tr("social_share_product_card")},
                           .objectNames = {"shareRowCarousel", "shareRowInstagram", "shareRowLink", "shareRowCard"}});
    while (ModalOverlay::closeTop(QVariant(), host.get())) {}
    settlePosted();

    // Combines the default picture with hidden prices, so one image covers both the missing rows
    // and the price on request.
    SocialProductShareSheet* plain = open(produit("p2", "https://img.test/default.jpg"), shop({{"afficher_prix", false}}));
    ASSERT_TRUE(plain);
    shoot("without_picture", {.texts = {tr("social_share_product_title"), "Produit p2", tr("storefront_price_on_request"),
                                        tr("social_copy_product_link"), tr("social_share_product_card")},
                              .objectNames = {"shareRowLink", "shareRowCard"}});
    // The expectations above only name rows that must be present; the absence of the other two
    // needs its own lookup.
    EXPECT_EQ(plain->findChild<QWidget*>("shareRowCarousel"), nullptr);
    EXPECT_EQ(plain->findChild<QWidget*>("shareRowInstagram"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Widths, SharePanelRenders,
                         ::testing::Values(PanelCase{"fr_FR", renders::desktop}, PanelCase{"fr_FR", QSize(390, 844)},
                                           PanelCase{"en_US", renders::desktop}, PanelCase{"en_US", QSize(390, 844)}),
                         [](const auto& info) { return info.param.name(); });

}  // namespace
