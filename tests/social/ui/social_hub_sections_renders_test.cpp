// The social hub's referral, bio-link, template and calendar sections and the template editor
// offscreen, in French and English, on a desktop and a phone: what a person checks in each
// picture, and what the controls allow.
#include "../coupon_fixture.h"
#include "foundation/app_translations.h"
#include "social/social_content_templates_section_state.h"
#include "social/social_editorial_calendar_section_state.h"
#include "social/social_referral_section_state.h"
#include "social/social_template_editor_state.h"
#include "social/ui/social_bio_link_section.h"
#include "social/ui/social_content_templates_section.h"
#include "social/ui/social_editorial_calendar_section.h"
#include "social/ui/social_referral_section.h"
#include "social/ui/social_template_editor_sheet.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "ui/primary_button.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using docdb::Map;

namespace {

struct ShsCase {
    QString locale;
    QSize size;
    // For example en_US_390. It names both the test run and its pictures, so it has to be unique
    // per case and made of letters, digits and underscores only.
    std::string name() const { return (locale + QLatin1Char('_') + QString::number(size.width())).toStdString(); }
};

// Hosts one section at a time in a scrolling page and runs each test per language and window size.
// A test builds its section, passes it to window(), which takes it over, then checks texts, width
// and picture.
class SocialHubSectionsRenders : public CouponFixture, public ::testing::WithParamInterface<ShsCase> {
protected:
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(GetParam().locale);
        // A fixed now keeps the calendar's days, and so its object names and pictures, the same on
        // every run.
        world.clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));  // a Tuesday
    }
    void TearDown() override {
        // The pages go before the language is set back and while the services their sections use
        // still exist.
        pages.clear();
        AppTranslations::setLocale("fr_FR");
    }
    // A restaurant with a storefront colour of its own.
    static Boutique resto() {
        Map m = shopMap(Map{{"slug", "chez-awa"}, {"couleur_principale", "#C2185B"}, {"titre", "Chez Awa"}});
        // The map holds the activity as its label, because the shop is then read with fromJson as
        // from a stored document.
        m.insert("type_activite", BoutiqueTypes::label(BoutiqueType::restauration));
        return Boutique::fromJson("B1", m);
    }
    // The content in a scrolling page of the case's size, as the hub hosts it.
    QWidget* window(QWidget* content) {
        auto* root = new QWidget;
        root->setObjectName("socialHubSectionsPage");
        root->resize(GetParam().size);
        auto* scroll = new QScrollArea(root);
        // The holder then takes the viewport's width and cannot be narrower than its content's
        // minimum. Only content that is too wide gives the horizontal bar a range, and fitsWidth
        // relies on this.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* holder = new QWidget;
        auto* col = new QVBoxLayout(holder);
        col->setContentsMargins(16, 16, 16, 16);
        col->addWidget(content);
        // Keeps a short section at the top at its natural height instead of stretching it over the
        // page.
        col->addStretch();
        scroll->setWidget(holder);
        // Remembers the newest page only, so fitsWidth speaks about the last window() call.
        scroll_ = scroll;
        auto* l = new QVBoxLayout(root);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(scroll);
        root->show();
        settlePosted();
        pages.emplace_back(root);
        return root;
    }
    void save(QWidget* root, const QString& what) {
        // Changes made just before, such as a button becoming enabled, are applied through posted
        // events and must be in place before the grab.
        settlePosted();
        root->grab().save(renders::renderDir("social") + "/hub_" + what + "_" + QString::fromStdString(GetParam().name()) + ".png");
        EXPECT_EQ(renders::controlsOutsideOf(root), "") << what.toStdString();
    }
    QString tr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }
    // The section fits the page's width: nothing cut off at the right edge of a phone.
    bool fitsWidth() {
        settlePosted();
        // A maximum of zero means there is nothing to scroll to sideways. Without any page yet,
        // the answer is false.
        return scroll_ && scroll_->horizontalScrollBar()->maximum() == 0;
    }
    SocialReferralSection* referral() {
        // Gives a new section and state at each call. It has no parent until window() puts it in a
        // layout, so it must be passed there.
        return new SocialReferralSection(new SocialReferralSectionState(settings, presence, share, session, resto()), toastCenter);
    }
    // The order counts: the template editor starts with the first product, and index 1 in its list
    // is "Huile".
    std::vector<Produit> products{produit("P1", "Riz parfumé 25 kg", 25000), produit("P2", "Huile", 9000)};
    ToastCenter toastCenter{world.clock};
    std::vector<std::unique_ptr<QWidget>> pages;
    QScrollArea* scroll_ = nullptr;
};

TEST_P(SocialHubSectionsRenders, ReferralOffThenOnWithItsCode) {
    auto* section = referral();
    QWidget* root = window(section);
    // The settings are read from the database after the section is built, and the switch shows
    // their real value only once they are loaded.
    ASSERT_TRUE(waitUntil([&] { return section->state()->loaded(); }, "the settings"));
    settlePosted();
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_referral_title"), tr("social_referral_hint"), tr("social_referral_enabled")},
                                         .objectNames = {"socialReferralEnabled"}}),
              "");
    EXPECT_FALSE(section->findChild<QWidget*>("socialReferralShare")->isVisible()) << "off: no reward, code or buttons";
    EXPECT_TRUE(fitsWidth());
    save(root, "referral_off");

    // A real click, so the section's own handling runs: it turns the programme on and makes a
    // code. The code arrives later, which is why it is waited for and not read at once.
    section->findChild<QCheckBox*>("socialReferralEnabled")->click();
    ASSERT_TRUE(waitUntil([&] { return !section->state()->settings().referralCode.isEmpty(); }, "the code shown"));
    settlePosted();
    const QString code = section->state()->settings().referralCode;
    // Only the start of the code is fixed. The rest is taken from the state, and the check below
    // looks for that same value on the page.
    EXPECT_TRUE(code.startsWith("BOUT"));
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_referral_reward"), tr("social_referral_code") + ": " + code,
                                                   tr("social_copy_caption"), tr("social_referral_share")},
                                         .objectNames = {"socialReferralReward", "socialReferralCopy", "socialReferralShare"}}),
              "");
    EXPECT_TRUE(section->findChild<QPushButton*>("socialReferralCopy")->isEnabled());
    // Typing is saved only on Enter.
    auto* reward = section->findChild<QLineEdit*>("socialReferralReward");
    QTest::keyClicks(reward, "Un jus offert");
    settlePosted();
    // Read from the database and not from the state, because the rule concerns what is written.
    EXPECT_EQ(stored("social_commerce/B1").value("referral_reward_label").toString(), "");
    // Enter is what starts the write, and the state takes the new label when it is done.
    QTest::keyClick(reward, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return section->state()->settings().referralRewardLabel == "Un jus offert"; }, "the reward saved"));
    EXPECT_TRUE(fitsWidth());
    save(root, "referral_on");
}

TEST_P(SocialHubSectionsRenders, ReferralIsReadOnlyWithoutTheRight) {
    // Stored before the section is built, with the programme on but no code. That is the case
    // where a user with the right would have a code made.
    await(world.db().doc("social_commerce/B1").set(Map{{"referral_enabled", true}}));
    signInAs(QStringLiteral("Collaborateur"));
    auto* section = referral();
    QWidget* root = window(section);
    ASSERT_TRUE(waitUntil([&] { return section->state()->loaded(); }, "the settings"));
    settlePosted();
    EXPECT_FALSE(section->findChild<QCheckBox*>("socialReferralEnabled")->isEnabled());
    // The reward field is read-only rather than disabled, while the switch is disabled outright.
    EXPECT_TRUE(section->findChild<QLineEdit*>("socialReferralReward")->isReadOnly());
    EXPECT_FALSE(section->findChild<QPushButton*>("socialReferralCopy")->isEnabled()) << "no code to copy";
    // The share button can still be clicked without the right. The refusal comes from the action
    // itself and reaches the user as a toast.
    section->findChild<QPushButton*>("socialReferralShare")->click();
    ASSERT_TRUE(waitUntil([&] { return !toastCenter.visible().isEmpty(); }, "the refusal"));
    EXPECT_EQ(toastCenter.visible().front().message, tr("access_denied"));
    // Checked in the database: the refusal has to come before anything is generated or written.
    EXPECT_EQ(stored("social_commerce/B1").value("referral_code").toString(), "") << "no code made";
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_referral_title"), tr("social_referral_share")}}), "");
}

TEST_P(SocialHubSectionsRenders, BioLinkInTheShopsColour) {
    auto* section = new SocialBioLinkSection(presence, share, resto());
    QWidget* root = window(section);
    // Built by the same service and for the same shop as the section's text, so the test compares
    // what is shown and copied without fixing the wording.
    const QString bio = presence.buildBioLinkText(resto());
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_bio_link_title"), tr("social_bio_link_hint"), bio, tr("social_copy_bio"),
                                                   tr("social_share_bio")},
                                         .objectNames = {"socialBioLinkBox"}}),
              "");
    section->findChild<QPushButton*>("socialBioLinkCopy")->click();
    // Copying ends after the click returns, so the clipboard is waited for.
    ASSERT_TRUE(waitUntil([&] { return !clipboard.texts.isEmpty(); }, "the bio copied"));
    EXPECT_EQ(clipboard.texts.last(), bio);
    // This list belongs to the fixture and is not toastCenter. The comparison also fails if the
    // message were shown twice.
    EXPECT_EQ(toasts, QStringList{tr("social_bio_copied")});
    EXPECT_TRUE(fitsWidth());
    save(root, "bio_link");
}

TEST_P(SocialHubSectionsRenders, TemplatesStripAndItsEditor) {
    auto* section = new SocialContentTemplatesSection(std::make_unique<SocialContentTemplatesSectionState>(
        presence, share, world.clock, resto(), products, std::vector<SocialPromotion>{promo("AMI10")}));
    QWidget* root = window(section);
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_templates_title"), tr("social_templates_hint"), tr("social_template_nouveaute_title"),
                                                   tr("social_template_menu_title")},
                                         .objectNames = {"socialTemplate_nouveaute", "socialTemplate_menu_du_jour", "socialTemplatesStrip"}}),
              "");
    // The cards have a fixed width, and more of them make the strip scroll inside itself. The next
    // check makes sure that they do not widen the page.
    EXPECT_EQ(section->findChild<QWidget*>("socialTemplate_nouveaute")->width(), 160);
    EXPECT_TRUE(fitsWidth());
    save(root, "templates");

    // Opens the first template, the one whose title is expected below.
    SocialTemplateEditorSheet* sheet = section->openEditor(0);
    ASSERT_TRUE(sheet);
    settlePosted();
    EXPECT_EQ(renders::findingsIn(root, {.texts = {tr("social_template_nouveaute_title"), tr("social_template_pick_product"),
                                                   tr("social_template_pick_promo"), tr("social_enhance_caption"), tr("social_copy_caption"),
                                                   tr("social_share_caption")},
                                         .objectNames = {"socialTemplateProduct", "socialTemplatePromotion", "socialTemplateText"}}),
              "");
    auto* text = sheet->findChild<QPlainTextEdit*>("socialTemplateText");
    // The text is already filled in from the first product, before the user has chosen anything.
    EXPECT_TRUE(text->toPlainText().contains(QString::fromUtf8("Riz parfumé 25 kg")));
    EXPECT_TRUE(fitsWidth());
    save(root, "template_editor");
    // A product chosen after an edit replaces the edited text.
    text->setPlainText("mon brouillon");
    // Index 1 is "Huile". The change of index alone refills the text, so the draft set just before
    // is lost.
    sheet->findChild<QComboBox*>("socialTemplateProduct")->setCurrentIndex(1);
    EXPECT_TRUE(text->toPlainText().contains("Huile"));
    // The sheet deletes itself after the share. A QPointer turns null at that moment, where the
    // plain pointer would be left dangling; it has to be made before the click.
    QPointer<SocialTemplateEditorSheet> alive(sheet);
    sheet->findChild<PrimaryButton*>("socialTemplateShare")->click();
    ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }, "the editor closed by the share"));
    // Closing the editor and recording the share are separate steps that may end at different
    // times, so each has its own wait.
    ASSERT_TRUE(waitUntil([&] { return events().size() == 1; }, "the share recorded"));
    // The event's source says which channel the share went to.
    EXPECT_EQ(events().front().get("source").toString(), "instagram");
}

TEST_P(SocialHubSectionsRenders, CalendarWeek) {
    auto* section = new SocialEditorialCalendarSection(std::make_unique<SocialEditorialCalendarSectionState>(
        presence, share, world.clock, resto(), products, std::vector<Produit>{products.front()}, std::vector<SocialPromotion>{promo("AMI10")}));
    QWidget* root = window(section);
    QStringList texts{tr("social_calendar_title"), tr("social_calendar_hint")};
    // The expected texts are taken from the state's own lines, so the check is that each day's
    // subtitle and number reach the screen, whatever the language.
    for (const auto& line : section->state().lines()) texts << line.subtitle << line.dayNumber;
    // The week starts today and not on a Monday: from Tuesday 5 March, seven days counting the
    // first one end on 11 March.
    EXPECT_EQ(renders::findingsIn(root, {.texts = texts, .objectNames = {"socialCalendarDay_20240305", "socialCalendarDay_20240311"}}), "");
    // One badge per day, so a missing or doubled day shows up even if the first and last are
    // right.
    EXPECT_EQ(section->findChildren<QWidget*>("socialCalendarBadge").size(), 7);
    EXPECT_TRUE(fitsWidth());
    save(root, "calendar");
}

// Both languages at both sizes. The phone cases are where fitsWidth matters most, since the
// sections have only 390 - 32 = 358 pixels between the page's margins.
INSTANTIATE_TEST_SUITE_P(Looks, SocialHubSectionsRenders,
                         ::testing::Values(ShsCase{"fr_FR", renders::desktop}, ShsCase{"fr_FR", QSize(390, 844)},
                                           ShsCase{"en_US", renders::desktop}, ShsCase{"en_US", QSize(390, 844)}),
                         [](const auto& info) { return info.param.name(); });

}  // namespace
