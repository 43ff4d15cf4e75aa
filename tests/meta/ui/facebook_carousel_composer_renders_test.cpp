// The carousel composer's three steps and its preview offscreen, in French and English, on a
// desktop and a phone: what a person checks in each picture, and the buttons each step leaves.
#include "meta/ui/facebook_carousel_composer_sheet.h"
#include "meta/ui/facebook_carousel_preview_dialog.h"
#include "meta_ui_fixture.h"
#include "support/png_bytes.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/modal_overlay.h"
#include "ui/primary_button.h"
#include "ui_theme_once.h"

#include <QApplication>
#include <QPushButton>

namespace {

// Pictures by address: a colour of its own for each, none for an address holding "missing".
class PictureHttp : public platform::HttpClient {
public:
    // Answers without any network. The hue is the address's hash modulo 360, so one address keeps
    // one colour and pictures can be told apart in the renders.
    QCoro::Task<platform::HttpResponse> send(platform::HttpRequest request) override {
        platform::HttpResponse r;
        const QString url = request.url.toString();
        if (url.contains("missing")) {
            r.status = 404;
            co_return r;
        }
        r.status = 200;
        r.body = pngBytes(QColor::fromHsv(int(qHash(url) % 360), 120, 220), QSize(120, 120));
        co_return r;
    }
};

struct ComposerCase {
    QString locale;
    QSize size;
    // Gives for example "fr_FR_390". It ends both the test's name and the picture's file name, so
    // it keeps to letters, digits and underscores.
    std::string name() const { return (locale + QLatin1Char('_') + QString::number(size.width())).toStdString(); }
};

// Opens the real composer on a host widget of the size under test, walks it by clicking its
// buttons, and has `shoot` both save and check a picture at each stop. Locale and size come from
// the test parameter; the pictures come from `PictureHttp` through a loader of this fixture's own.
class ComposerRenders : public MetaUiFixture, public ::testing::WithParamInterface<ComposerCase> {
protected:
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(GetParam().locale);
    }
    void TearDown() override {
        // The preview may lie over the composer, so overlays are closed from the top until none is
        // left, while the host still exists.
        while (ModalOverlay::closeTop(QVariant(), host.get())) {}
        settlePosted();
        // The locale is global to the process; later tests expect it back in French.
        AppTranslations::setLocale("fr_FR");
    }
    // Same sources with the image loader alone exchanged for `shown`. The values are given by
    // position, so their order has to follow the members of `MetaUiSources`.
    MetaUiSources pictured() {
        MetaUiSources s = sources();
        return MetaUiSources{s.db, s.clock, s.session, s.toasts, shown, s.browser, s.clipboard, s.callable, s.meta, s.settings,
                             s.presence, s.analytics, s.share};
    }
    FacebookCarouselComposerSheet* openComposer(std::optional<std::vector<Produit>> products, QStringList ids = {}) {
        host = std::make_unique<QWidget>();
        host->setObjectName("composerHost");
        host->resize(GetParam().size);
        host->show();
        // An offscreen window is not made active by a person, so it is done by hand before the
        // sheet opens.
        QApplication::setActiveWindow(host.get());
        showFacebookCarouselComposerSheet(host.get(), pictured(), shop(), std::move(products), std::move(ids));
        settlePosted();
        // Null if no composer was opened, which is why the tests assert the pointer first.
        return host->findChild<FacebookCarouselComposerSheet*>();
    }
    // Saves the picture before checking it, so that a failed check still leaves something to look
    // at. The name is built as in "carousel_select_fr_FR_390.png".
    void shoot(const QString& what, const renders::Expect& expect) {
        settleFor(250);  // past the dots' easing
        host->grab().save(renders::renderDir("meta") + "/carousel_" + what + "_" + QString::fromStdString(GetParam().name()) + ".png");
        EXPECT_EQ(renders::findingsIn(host.get(), expect), "") << what.toStdString();
    }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
    // Six products for three situations: four with a picture, p5 with a web address that answers
    // 404 and an online price of 7000 beside 7500, and p6 with the placeholder picture. The first
    // five can be chosen; p6 cannot.
    std::vector<Produit> catalogue() {
        std::vector<Produit> out = withPictures(4);
        out.push_back(produit("p5", "https://img.test/missing.jpg", 7500, {{"prix_vente_en_ligne", 7000}}));
        out.push_back(produit("p6", "https://img.test/p6/default.jpg"));
        return out;
    }

    PictureHttp http;
    // Declared after `http`, which it is built on, and before `host`, so the widgets are destroyed
    // while the loader still exists.
    ProduitImageLoader shown{http, QString()};
    std::unique_ptr<QWidget> host;
};

// Goes through selection, message and publishing in one sheet, then opens the preview over it. The
// shop starts with a page id and no token, which leaves the first two steps usable and blocks the
// last.
TEST_P(ComposerRenders, TheThreeStepsAndThePreview) {
    connect("page-1", false, false);
    FacebookCarouselComposerSheet* c = openComposer(catalogue(), {"p2"});
    ASSERT_TRUE(c);
    // The products and the page id become known separately, so both are awaited before the first
    // picture.
    ASSERT_TRUE(waitUntil([&] { return c->state().initialised() && c->state().pageId().has_value(); }, "the composer"));
    auto* forward = c->findChild<PrimaryButton*>("carouselForward");
    auto* back = c->findChild<QPushButton*>("carouselBack");
    ASSERT_TRUE(forward && back);
    const QString step1 = trParams("social_facebook_carousel_guided_step", {{"current", "1"}, {"total", "3"}});
    // Index 4 of the catalogue is p5, so the price looked for is that of the product with an
    // online price. Its tile must be there although its picture fails to load.
    shoot("select", {.texts = {tr("social_facebook_carousel_sheet_title"), step1, tr("social_facebook_carousel_guided_select_title"),
                               tr("social_facebook_carousel_auto_select"), c->state().counterText(), "Produit p1", "Produit p5",
                               c->state().tilePrice(catalogue()[4]), tr("ma_vitrine_continue")},
                     .objectNames = {"carouselStepBar", "carouselClose", "carouselTile_p1", "carouselTile_p5"}});
    EXPECT_EQ(c->findChild<QWidget*>("carouselTile_p6"), nullptr) << "the placeholder picture is not offered";
    // There is no step before the first, so the back button is hidden.
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(forward->isEnabled());

    forward->click();
    settlePosted();
    // The count of 5 stands for p1 to p5.
    shoot("message", {.texts = {trParams("social_facebook_carousel_guided_step", {{"current", "2"}, {"total", "3"}}),
                                tr("social_facebook_carousel_guided_message_title"), tr("social_facebook_carousel_message"),
                                trParams("social_facebook_carousel_guided_selected_preview", {{"count", "5"}}), tr("back")},
                      .objectNames = {"carouselMessage", "carouselStrip"}});

    forward->click();
    settlePosted();
    shoot("publish", {.texts = {tr("social_facebook_carousel_guided_publish_title"), tr("social_facebook_carousel_token_required"),
                                tr("social_facebook_preview_carousel"), tr("social_facebook_share_caption"),
                                tr("social_facebook_publish_carousel")},
                      .objectNames = {"carouselSummary", "carouselWarning"}});
    EXPECT_FALSE(forward->isEnabled()) << "no token: no post";
    // Connected elsewhere meanwhile: the warning goes and the post may go.
    connect("page-1", true, false);
    ASSERT_TRUE(waitUntil([&] { return forward->isEnabled(); }, "the connection"));
    EXPECT_FALSE(c->findChild<QWidget*>("carouselWarning")->isVisible());

    c->openPreview();
    settlePosted();
    // Searched from the host, because the preview is an overlay beside the composer and not one of
    // its children.
    auto* preview = host->findChild<FacebookCarouselPreviewDialog*>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageCount(), 5);
    // Pages count from 0, so page 1 is the second slide: product p2, with the hint "2" of "5".
    preview->setPage(1);
    shoot("preview", {.texts = {tr("social_facebook_carousel_preview_title"), "Boutique Kaloum", tr("social_facebook_carousel_preview_sponsored"),
                                "Produit p2", "Like", "Comment", "Share",
                                trParams("social_facebook_carousel_preview_hint", {{"current", "2"}, {"total", "5"}})},
                      .objectNames = {"carouselPreviewPager", "carouselPreviewDots", "carouselPreviewClose", "carouselSlideCta"}});
}

TEST_P(ComposerRenders, AShopWithoutWebPicturesShowsTheEmptyText) {
    // Neither product qualifies: the first has the placeholder picture, the second a relative path
    // instead of a web address.
    FacebookCarouselComposerSheet* c =
        openComposer(std::vector<Produit>{produit("a", "https://img.test/default.jpg"), produit("b", "images/b.jpg")});
    ASSERT_TRUE(c);
    ASSERT_TRUE(waitUntil([&] { return c->state().initialised(); }, "the composer"));
    shoot("empty", {.texts = {tr("social_facebook_carousel_no_products"), tr("social_facebook_carousel_auto_select")}});
    auto* autoSelect = c->findChild<QPushButton*>("carouselAutoSelect");
    ASSERT_TRUE(autoSelect);
    // With nothing to choose from, neither the automatic selection nor the next step is offered.
    EXPECT_FALSE(autoSelect->isEnabled());
    EXPECT_FALSE(c->findChild<PrimaryButton*>("carouselForward")->isEnabled());
}

// Two languages by two sizes make four runs. The names hold the width but not the height, so sizes
// added for one language need different widths.
INSTANTIATE_TEST_SUITE_P(Widths, ComposerRenders,
                         ::testing::Values(ComposerCase{"fr_FR", renders::desktop}, ComposerCase{"fr_FR", QSize(390, 844)},
                                           ComposerCase{"en_US", renders::desktop}, ComposerCase{"en_US", QSize(390, 844)}),
                         [](const auto& info) { return info.param.name(); });

}  // namespace
