// The coupon list, the coupon form, the hub's promotions section and its short form offscreen,
// in French and English, on a desktop and a phone: what a person checks in each picture.
#include "../coupon_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/query_list_model.h"
#include "social/coupon_form_state.h"
#include "social/coupon_page_state.h"
#include "social/social_promotions_section_state.h"
#include "social/ui/coupon_form_sheet.h"
#include "social/ui/coupon_page.h"
#include "social/ui/social_promotion_form_sheet.h"
#include "social/ui/social_promotions_section.h"
#include "support/render_check.h"
#include "ui/card_delegate.h"
#include "support/render_dir.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// One look to render: a language and a window size. name() joins the language and the width, such
// as fr_FR_390, and serves both as the test's suffix and in the picture's file name. Only letters,
// digits and underscores may appear, as GoogleTest requires of test names.
struct CuiCase {
    QString locale;
    QSize size;
    std::string name() const { return (locale + QLatin1Char('_') + QString::number(size.width())).toStdString(); }
};

// Puts the real widgets into an offscreen window, waits until their data has loaded, then checks
// the expected texts and object names and saves a picture. Expected texts come from tr(), so one
// check serves both languages. window() owns what it shows until TearDown(), and ctx() ties the
// widgets to the fixture's clipboard and toasts, where the tests read the effects.
class CouponUiRenders : public CouponFixture, public ::testing::WithParamInterface<CuiCase> {
protected:
    void SetUp() override {
        // Theme and language are set before a test builds its first widget, so that the widgets
        // are made with both.
        testui::installTheme();
        AppTranslations::setLocale(GetParam().locale);
    }
    void TearDown() override {
        // The windows are destroyed first, while the fixture's objects they work with are still
        // alive. The language is shared by the whole process and is set back for the tests that
        // follow.
        pages.clear();
        AppTranslations::setLocale("fr_FR");
    }
    CouponUiContext ctx() { return CouponUiContext{coupons, world.clock, world.settings(), clipboard, toastCenter, share}; }
    // Wraps a page in a shown window of the case's size. The layout makes the content a child of
    // the window, which pages owns, so tests must not delete the widgets they create. With a null
    // content it returns a bare window, used as a host for sheets.
    QWidget* window(QWidget* content) {
        auto* root = new QWidget;
        root->setObjectName("couponRenderPage");
        root->resize(GetParam().size);
        auto* l = new QVBoxLayout(root);
        // Without margins the page gets the full width, so a phone case really has 390 pixels to
        // fit into.
        l->setContentsMargins(0, 0, 0, 0);
        if (content) l->addWidget(content);
        root->show();
        // Posted events are handled before returning, so that layout work queued by show() is done
        // when a test measures or clicks.
        settlePosted();
        pages.emplace_back(root);
        return root;
    }
    // Handles pending events, then writes a picture such as coupon_list_fr_FR_390.png. It also
    // fails the test when a control lies outside the window, which a narrow phone layout would
    // provoke first.
    void save(QWidget* root, const QString& what) {
        settlePosted();
        root->grab().save(renders::renderDir("social") + "/coupon_" + what + "_" + QString::fromStdString(GetParam().name()) + ".png");
        EXPECT_EQ(renders::controlsOutsideOf(root), "") << what.toStdString();
    }
    QString tr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
    // Reads the trailing text of each row from the model: the cards are drawn by a delegate, so
    // there is no label to search for it.
    QStringList listTexts(QListView* v) {
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, 0).data(QueryListModel::TrailingRole).toString();
        return out;
    }
    ToastCenter toastCenter{world.clock};
    std::vector<std::unique_ptr<QWidget>> pages;
};

TEST_P(CouponUiRenders, ListEmptyWithCouponsAndSearchingWithNoMatch) {
    {
        // The empty list must be shown before the first put() below. The block only limits the
        // names: this window stays in pages until TearDown().
        auto* page = new CouponPage(ctx(), shopIn("USD"));
        QWidget* root = window(page);
        // The coupons load after the page is built, so the test waits for the state to settle on
        // empty and not merely for the widget to exist.
        ASSERT_TRUE(waitUntil([&] { return page->state()->body() == CouponPageState::Body::empty; }, "the empty list"));
        EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("coupons_empty"), tr("coupons_empty_hint"), tr("coupon_stat_total"),
                                                       tr("coupon_filter_influencer"), tr("coupon_add")},
                                             .objectNames = {"couponAdd", "couponSearch"}}),
                  "");
        save(root, "list_empty");
    }
    // The value of a fixed coupon is held in cents for a dollar shop: 1250 / 100 gives the 12,50
    // expected below. The decimal comma is expected in the English cases too.
    put(promo("DOLLAR", [](SocialPromotion& p) { p.type = "fixed"; p.valeur = 1250; p.titre = "Douze cinquante"; }));
    put(promo("AWA15", [](SocialPromotion& p) { p.canal = "influencer"; p.influenceurNom = "awa_gn"; p.utilisations = 3; }));
    auto* page = new CouponPage(ctx(), shopIn("USD"));
    QWidget* root = window(page);
    ASSERT_TRUE(waitUntil([&] { return page->list()->model()->rowCount() == 2; }, "the two tickets"));
    EXPECT_EQ(renders::findingsIn(root, {.texts = {"DOLLAR", "AWA15", tr("coupon_stat_uses"), tr("coupon_filter_all")},
                                         .objectNames = {"couponList", "couponFigures", "couponAdd"}}),
              "");
    // A fixed coupon of 12,50 $ reads in dollars on its ticket, not in stored cents.
    EXPECT_TRUE(listTexts(page->list()).contains("-12,50")) << listTexts(page->list()).join("|").toStdString();
    save(root, "list");
    // Matches neither DOLLAR nor AWA15. The "2" expected next shows that the figures still count
    // both coupons, not just those the search leaves.
    page->findChild<QLineEdit*>("couponSearch")->setText("zzz");
    settlePosted();
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("coupon_search_empty"), "2"}, .objectNames = {"couponNoMatch"}}), "");
    save(root, "list_no_match");
}

TEST_P(CouponUiRenders, ListWithoutAShopOrWithoutTheRight) {
    // A shop without an id: the page asks for a shop to be chosen and builds no add button at all,
    // rather than hiding one.
    auto* none = new CouponPage(ctx(), shop({}, QString()));
    QWidget* root = window(none);
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("please_select_destination_shop")}}), "");
    EXPECT_EQ(none->findChild<QPushButton*>("couponAdd"), nullptr);
    // Signed in before the second page is built, so that page is created under the rights of this
    // user.
    signInAs(QStringLiteral("Collaborateur"));
    auto* readOnly = new CouponPage(ctx(), shop());
    QWidget* page = window(readOnly);
    EXPECT_EQ(readOnly->findChild<QPushButton*>("couponAdd"), nullptr);
    // The empty list invites to create only who may.
    ASSERT_TRUE(waitUntil([&] { return readOnly->state()->body() == CouponPageState::Body::empty; }, "the empty list"));
    EXPECT_EQ(renders::findingsIn(page, {.texts = {tr("coupons_empty"), tr("coupons_empty_hint_readonly")}}), "");
    // A label may exist with the text and be hidden, so only one that would be seen on the page
    // counts as an invitation.
    for (const QLabel* l : page->findChildren<QLabel*>())
        EXPECT_FALSE(l->isVisibleTo(page) && l->text() == tr("coupons_empty_hint")) << "an invitation to create, without the right";
}

TEST_P(CouponUiRenders, FormNewEditingAnInfluencerAndRefused) {
    // A bare window, on which both sheets of this test open in turn.
    QWidget* host = window(nullptr);
    CouponFormSheet* fresh = showCouponFormSheet(ctx(), host, shopIn("GNF"));
    ASSERT_NE(fresh, nullptr);
    settlePosted();
    // Section titles are shown in capitals, so the translated text is raised the same way before
    // it is compared.
    EXPECT_EQ(renders::findingsIn(host, {.texts = {tr("coupon_add"), tr("coupon_section_info").toUpper(), tr("coupon_type_percent"),
                                                   tr("coupon_value_percent"), tr("coupon_max_uses_label"), tr("coupon_start_date"),
                                                   tr("save"), tr("cancel")},
                                         .objectNames = {"couponCode", "couponChannel", "couponSave"}}),
              "");
    save(host, "form_new");
    // Refused: an empty form says why and stays open.
    fresh->save();
    settlePosted();
    // The toast layer is put on the host before the picture is taken, so that the refusal can be
    // seen in it.
    ToastLayer::of(host, toastCenter);
    // Stops the test here when no toast is shown: back() on an empty list is undefined.
    ASSERT_FALSE(toastCenter.visible().isEmpty());
    EXPECT_EQ(toastCenter.visible().back().message, tr("coupon_invalid"));
    EXPECT_TRUE(fresh->isOpen());
    save(host, "form_refused");
    // Closed before the second sheet opens on the same host, so that the next checks do not find
    // the texts of this one.
    fresh->close();
    settlePosted();

    const QString id = put(promo("AWA15", [](SocialPromotion& p) { p.canal = "influencer"; p.influenceurNom = "Awa Diallo"; }));
    // The attributed orders and turnover are written straight into the stored document. byCode()
    // is called only afterwards, so the form can receive them.
    await(world.db().doc("boutiques/B1/promotions_sociales/" + id).update(docdb::Map{{"commandes_attribuees", 4}, {"ca_attribue", 250000}}));
    CouponFormSheet* edit = showCouponFormSheet(ctx(), host, shopIn("GNF", docdb::Map{{"slug", "kaloum"}}), byCode("AWA15"));
    settlePosted();
    EXPECT_EQ(renders::findingsIn(host, {.texts = {tr("coupon_edit"), tr("coupon_influencer_stats").toUpper(), tr("coupon_influencer_share_kit"),
                                                   tr("delete"), tr("coupon_influencer_name")},
                                         .objectNames = {"couponShareKit", "couponDelete", "couponInfluencer"}}),
              "");
    save(host, "form_influencer");
    edit->close();
}

TEST_P(CouponUiRenders, PromotionsSectionAndItsShortForm) {
    const QDateTime now = world.clock.now();
    put(promo("INSTA10", [](SocialPromotion& p) { p.canal = "instagram"; }));
    // Ended two days before the test's clock, which makes it inactive by date alone. It still has
    // a line in the section, hence the wait for two.
    put(promo("OLD", [now](SocialPromotion& p) { p.dateFin = now.addDays(-2); }));
    auto* section = new SocialPromotionsSection(ctx(), shop());
    QWidget* root = window(section);
    ASSERT_TRUE(waitUntil([&] { return section->state()->lines().size() == 2; }, "the two promotions"));
    settlePosted();
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_promotions_title"), tr("social_promotions_hint"), "Promo INSTA10",
                                                   "OLD • -10% • " + tr("social_promotion_inactive")},
                                         .objectNames = {"socialPromotionAdd"}}),
              "");
    save(root, "section");
    // The short form opens over the section in the same window, so the checks after it search
    // both.
    SocialPromotionFormSheet* form = showSocialPromotionFormSheet(ctx(), root, shop(), byCode("INSTA10"));
    settlePosted();
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_promotion_edit"), tr("social_promotion_type"), tr("social_promotion_channel"),
                                                   "Instagram", tr("delete")},
                                         .objectNames = {"socialPromotionSave", "socialPromotionDelete", "socialPromotionActive"}}),
              "");
    save(root, "short_form");
    form->close();
}

// A tap on an influencer's share glyph copies his kit; a tap elsewhere on the card opens its form.
TEST_P(CouponUiRenders, ATapOnTheShareGlyphCopiesTheKitAndElsewhereOpensTheForm) {
    put(promo("AWA15", [](SocialPromotion& p) { p.canal = "influencer"; p.influenceurNom = "Awa Diallo"; }));
    auto* page = new CouponPage(ctx(), shop(docdb::Map{{"slug", "kaloum"}}));
    QWidget* root = window(page);
    ASSERT_TRUE(waitUntil([&] { return page->list()->model()->rowCount() == 1; }, "the ticket"));
    settlePosted();
    // visualRect() answers in the viewport's coordinates, which is why the clicks go to the
    // viewport and not to the list itself.
    const QRect card = page->list()->visualRect(page->list()->model()->index(0, 0));
    // The glyph is a painted spot, not a button. Its place is asked from the delegate, so the test
    // follows the card if its layout moves.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, CardDelegate::menuRect(card).center());
    settlePosted();
    ASSERT_EQ(clipboard.texts.size(), 1);
    EXPECT_TRUE(clipboard.text().contains("https://shops.test/b/kaloum/c/AWA15"));
    // The first tap must only copy: a form found here would mean that it had also counted as a tap
    // on the card.
    EXPECT_EQ(root->findChild<CouponFormSheet*>(), nullptr);
    // A point 40 pixels in and 20 down from the card's corner, away from the glyph.
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(40, 20));
    settlePosted();
    EXPECT_NE(root->findChild<CouponFormSheet*>(), nullptr);
    // Still one text, so opening the form has copied nothing more.
    EXPECT_EQ(clipboard.texts.size(), 1);
}

// Two languages at two sizes make four runs of each test. Suffixes must be unique and carry only
// the width, so two sizes of equal width in one language would clash.
INSTANTIATE_TEST_SUITE_P(Looks, CouponUiRenders,
                         ::testing::Values(CuiCase{"fr_FR", renders::desktop}, CuiCase{"fr_FR", QSize(390, 844)},
                                           CuiCase{"en_US", renders::desktop}, CuiCase{"en_US", QSize(390, 844)}),
                         [](const auto& info) { return info.param.name(); });

}  // namespace
