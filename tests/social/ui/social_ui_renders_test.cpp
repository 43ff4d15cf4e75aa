// The QR dialog (idle and saving), the maturity badges and the analytics card offscreen, in
// French and English, on a desktop and a phone: what a person checks in each picture.
#include "foundation/app_translations.h"
#include "social/social_analytics_summary.h"
#include "social/ui/social_analytics_enriched_card.h"
#include "social/ui/social_maturity_badge.h"
#include "social/ui/desktop_share_seams.h"
#include "social/ui/social_qr_dialog.h"
#include "support/fake_share_seams.h"
#include "support/qr_decode.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/test_world.h"
#include "support/wait_until.h"
#include "ui/modal_overlay.h"
#include "ui/primary_button.h"
#include "ui/theme.h"
#include "ui_theme_once.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct SuiCase {
    QString locale;
    QSize size;
    // For the phone case this gives "fr_FR_390". gtest accepts only letters, digits and
    // underscores in a parameter name, and the same text ends the picture file names. The height
    // is left out, so two cases of one locale must differ in width.
    std::string name() const { return (locale + QLatin1Char('_') + QString::number(size.width())).toStdString(); }
};

class SocialUiRenders : public ::testing::TestWithParam<SuiCase> {
protected:
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(GetParam().locale);
    }
    // The locale is set through a static call and outlives the fixture, so each test puts French
    // back for whatever runs next in the process.
    void TearDown() override { AppTranslations::setLocale("fr_FR"); }
    // The widget in a page of the case's size, laid out and shown offscreen.
    QWidget* page(QWidget* content) {
        // The page has no parent. The scroll area, the holder and the content become its
        // descendants as they are added, so deleting the root deletes them too, and a caller may
        // pass content made without a parent.
        auto* root = new QWidget;
        root->setObjectName("socialRenderPage");
        root->resize(GetParam().size);
        auto* scroll = new QScrollArea(root);
        // The holder follows the width of the viewport, so a narrow case really squeezes the
        // content.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* holder = new QWidget;
        auto* col = new QVBoxLayout(holder);
        col->addWidget(content, 0, Qt::AlignHCenter | Qt::AlignTop);
        // The stretch takes the spare height and leaves the content at the top.
        col->addStretch();
        scroll->setWidget(holder);
        auto* l = new QVBoxLayout(root);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(scroll);
        root->show();
        // Qt posts its layout requests as events. They have to run before anything is measured or
        // grabbed, or the checks would see an unfinished layout.
        settlePosted();
        // From here the fixture owns the page, so a test that stops at an ASSERT still has its
        // widgets deleted.
        pages.emplace_back(root);
        return root;
    }
    void save(QWidget* root, const QString& what) {
        root->grab().save(renders::renderDir("social") + "/" + what + "_" + QString::fromStdString(GetParam().name()) + ".png");
        // Beyond writing the picture, each save also checks the geometry. An empty text means no
        // finding, and the picture's name is added to a failure so that it can be looked up.
        EXPECT_EQ(renders::controlsOutsideOf(root), "") << what.toStdString();
    }
    QString tr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
    TestWorld world;
    FakeClipboard clipboard;
    FakeSaveFileDialog saveDialog;
    // Declared last and so destroyed first: the widgets go before the clipboard, the save dialog
    // and the world they were tested with.
    std::vector<std::unique_ptr<QWidget>> pages;
};

TEST_P(SocialUiRenders, QrDialogIdleAndSaving) {
    // The address carries a query and a fragment on purpose. Both the text shown and the decoded
    // code are expected without them.
    auto* dialog = new SocialQrDialog({"Chez Nous", tr("social_show_shop_qr"), "https://shops.test/b/chez-nous?utm=1#x"}, clipboard,
                                      saveDialog, nullptr);
    // At most 380 wide, with 32 left over for margins: the 390 wide phone gives 358.
    dialog->setFixedWidth(std::min(380, GetParam().size.width() - 32));
    QWidget* root = page(dialog);
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_show_shop_qr"), "Chez Nous", tr("social_qr_scan_hint"),
                                                   "https://shops.test/b/chez-nous", tr("social_copy_link"), tr("social_qr_save_image")},
                                         .objectNames = {"socialQrCode", "socialQrClose"}}),
              "");
    // Only the capture region is grabbed, at the size it has on screen, so the decoding tests the
    // code as displayed and not the data it was made from.
    const QImage code = dialog->captureRegion()->grab().toImage();
    EXPECT_EQ(decodeQrCodes(code), QStringList{"https://shops.test/b/chez-nous"}) << "the code on screen reads";
    save(root, "qr_dialog_idle");
    // Saving: both buttons held until the dialog answers.
    emit dialog->state().savingChanged(true);
    // This local hides the fixture's save(), which is why the last line of the test calls it
    // through this->.
    auto* save = dialog->findChild<PrimaryButton*>("socialQrSave");
    auto* copy = dialog->findChild<QPushButton*>("socialQrCopy");
    ASSERT_TRUE(save && copy);
    EXPECT_TRUE(save->isLoading());
    EXPECT_FALSE(copy->isEnabled());
    // The loading state may change the layout, so posted events run again before the second look.
    settlePosted();
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_show_shop_qr"), tr("social_copy_link")}}), "");
    this->save(root, "qr_dialog_saving");
}

TEST_P(SocialUiRenders, QrDialogWithoutShopNameHasNoNameLine) {
    auto* dialog = new SocialQrDialog({"", tr("ma_vitrine_share_qr"), "chez-nous"}, clipboard, saveDialog, nullptr);
    dialog->setFixedWidth(std::min(380, GetParam().size.width() - 32));
    QWidget* root = page(dialog);
    // With an empty shop name the label is not created at all, rather than left blank. The plain
    // "chez-nous", which is no full address, is shown as it was given.
    EXPECT_EQ(dialog->findChild<QWidget*>("socialQrShopName"), nullptr);
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("ma_vitrine_share_qr"), "chez-nous"}}), "");
}

TEST_P(SocialUiRenders, MaturityBadges) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    std::vector<SocialMaturityBadge*> badges;
    // The scores sit on both sides of the two limits, 40 and 80, where the colour changes.
    for (int score : {39, 40, 79, 80}) {
        badges.push_back(buildSocialMaturityBadge(score, row));
        h->addWidget(badges.back());
    }
    QWidget* root = page(row);
    QStringList texts;
    for (int score : {39, 40, 79, 80}) texts << trParams("social_maturity_score", {{"score", QString::number(score)}});
    EXPECT_EQ(renders::findingsIn(root, {.texts = texts}), "");
    // 39 is in the lowest band, 40 and 79 share the middle one, and 80 opens the highest. Moving a
    // limit by one breaks one of these four lines.
    EXPECT_EQ(badges[0]->color(), QColor(0xFFF44336u));
    EXPECT_EQ(badges[1]->color(), QColor(0xFFFF5722u));
    EXPECT_EQ(badges[2]->color(), QColor(0xFFFF5722u));
    EXPECT_EQ(badges[3]->color(), QColor(0xFF4CAF50u));
    save(root, "maturity_badges");
}

TEST_P(SocialUiRenders, AnalyticsCardZeroAndFull) {
    // showSummary() is not called here, so this is the card as it stands before any figures
    // arrive. Its rates must read "0 %" although there are no views to divide by.
    auto* zero = new SocialAnalyticsEnrichedCard(nullptr, "B1", {});
    zero->setMinimumWidth(std::min(520, GetParam().size.width() - 32));
    QWidget* root = page(zero);
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_analytics_title"), tr("social_analytics_views"), tr("social_analytics_shares"),
                                                   tr("social_analytics_weekly"), tr("social_analytics_views_7d"), "0 %"}}),
              "");
    // The check is turned round: a finding is wanted. The same page has just passed without one,
    // so what is found here is the missing title.
    EXPECT_FALSE(renders::findingsIn(root, {.texts = {tr("social_analytics_top_products")}}).empty()) << "no top products without views";
    save(root, "analytics_zero");

    SocialAnalyticsSummary full;
    // The rates expected below come from these figures: 3 clicks for 40 views is 7.5 %, and 1
    // click for 20 weekly views is 5 %. The decimal comma is expected in both locales.
    full.viewsTotal = 40;
    full.whatsappClicks = 3;
    full.sharesTotal = 12;
    full.weeklyViews = 20;
    full.weeklyWhatsappClicks = 1;
    full.viewsBySource = {{"instagram", 25}, {"whatsapp", 15}, {"facebook", 0}};
    // Seven products, already in falling order of views, to show that the list stops after the
    // fifth.
    full.productViews = {{"P1", 9}, {"P2", 7}, {"P3", 5}, {"P4", 4}, {"P5", 3}, {"P6", 2}, {"P7", 1}};
    // Only P1 and P2 have a name here. P3 and P5 are then expected under their ids.
    auto* card = new SocialAnalyticsEnrichedCard(nullptr, "B1", {{"P1", "Riz parfumé 25 kg"}, {"P2", "Huile"}});
    card->setMinimumWidth(std::min(520, GetParam().size.width() - 32));
    card->showSummary(full);
    QWidget* fullRoot = page(card);
    EXPECT_EQ(renders::findingsIn(fullRoot, {.texts = {"7,5 %", "5 %", "12", "Riz parfumé 25 kg", "P3", "P5", tr("social_analytics_by_source"),
                                                       "instagram", "whatsapp"}}),
              "");
    EXPECT_FALSE(renders::findingsIn(fullRoot, {.texts = {"P6"}}).empty()) << "five products only";
    EXPECT_FALSE(renders::findingsIn(fullRoot, {.texts = {"facebook"}}).empty()) << "a source of 0 is not listed";
    save(fullRoot, "analytics_full");
}

// Two locales by two sizes. gtest expands the cases when it starts, so the tests written further
// down on the same fixture run under them as well.
INSTANTIATE_TEST_SUITE_P(Widths, SocialUiRenders,
                         ::testing::Values(SuiCase{"fr_FR", renders::desktop}, SuiCase{"fr_FR", QSize(390, 844)},
                                           SuiCase{"en_US", renders::desktop}, SuiCase{"en_US", QSize(390, 844)}),
                         [](const auto& info) { return info.param.name(); });

}  // namespace

// Opened over a window, the dialog is laid out by its overlay: every piece keeps its room, the
// code never running over the hint and the address below it.
TEST_P(SocialUiRenders, QrDialogOverAWindowGivesTheCodeItsRoom) {
    auto host = std::make_unique<QWidget>();
    host->resize(GetParam().size.width(), 900);
    host->show();
    showSocialQrDialog(host.get(), {"Boutique Kaloum", tr("ma_vitrine_share_qr"), "https://boutiques.dorvik.test/b/boutique-kaloum"}, clipboard,
                       saveDialog, nullptr);
    settlePosted();
    auto* dialog = host->findChild<SocialQrDialog*>();
    ASSERT_TRUE(dialog);
    const QWidget* code = dialog->captureRegion();
    const QWidget* link = dialog->findChild<QWidget*>("socialQrLink");
    ASSERT_TRUE(code && link);
    // A layout short of room would press the dialog below its minimum hint, and its pieces would
    // then overlap.
    EXPECT_GE(dialog->height(), dialog->minimumSizeHint().height());
    // geometry() is relative to the parent, so this comparison means something only while the two
    // widgets share one.
    EXPECT_GE(link->geometry().top(), code->geometry().bottom()) << "the address sits below the code";
    host->grab().save(renders::renderDir("social") + "/qr_dialog_overlay_" + QString::fromStdString(GetParam().name()) + ".png");
    // The overlay is closed while its host still exists. The host is deleted when the test
    // returns.
    if (ModalOverlay* top = ModalOverlay::top(host.get())) top->close();
}

// A shared message ending in a long tracked address stays inside the share card, and the copy
// hands over the message exactly as written.
TEST_P(SocialUiRenders, ShareSheetWrapsALongAddressAndCopiesItAsWritten) {
    auto host = std::make_unique<QWidget>();
    host->resize(GetParam().size.width(), 900);
    host->show();
    const QString text = "Parrainez vos amis chez Boutique Kaloum !\nCode : BOUT790A\n"
                         "https://boutiques.dorvik.test/b/boutique-kaloum?utm_source=referral&utm_medium=social&utm_campaign=bout790a"
                         "&utm_content=parrainage";
    // Declared after the host, so it is destroyed before the window it was given.
    DesktopShareSheet sheet(clipboard, host.get());
    // The result is held but not awaited, because the card has to be examined and clicked while
    // the sheet is open.
    auto sharing = sheet.shareText(text);
    settlePosted();
    QWidget* card = host->findChild<QWidget*>("socialShareSheet");
    ASSERT_TRUE(card);
    EXPECT_EQ(renders::findingsIn(card, {.texts = {tr("social_share_sheet_copy")}}), "");
    host->grab().save(renders::renderDir("social") + "/share_sheet_" + QString::fromStdString(GetParam().name()) + ".png");
    // No object name is given, so this takes the first primary button found in the card. A second
    // one added there could change which button is clicked.
    auto* copy = card->findChild<PrimaryButton*>();
    ASSERT_TRUE(copy);
    copy->click();
    // Line breaks and the whole query must survive: the wrapping concerns the display, not the
    // text copied.
    EXPECT_EQ(clipboard.text(), text);
}
