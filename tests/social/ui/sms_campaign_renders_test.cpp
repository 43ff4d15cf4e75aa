// The SMS campaign page (empty, with a selection, a refusal), its selection sheet (a search,
// send to all), and the hub's campaign card and sheet offscreen, in French and English, on a
// desktop and a phone.
#include "../social_campaign_fixture.h"
#include "foundation/app_translations.h"
#include "foundation/navigator.h"
#include "session/api_service.h"
#include "social/sms_campaign_page_state.h"
#include "social/social_bulk_sms_service.h"
#include "social/social_campaign_service.h"
#include "social/ui/sms_campaign_page.h"
#include "social/ui/social_campaign_section.h"
#include "support/fake_http_client.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "social/social_campaign_sheet_state.h"
#include "ui/bottom_sheet.h"
#include "ui/field_box.h"
#include "ui/modal_overlay.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the SMS service a fixed token without a sign-in. As a coroutine it has the task type the
// service's token callback returns.
QCoro::Task<QString> smsRenderToken() { co_return QStringLiteral("token"); }

struct SmsRenderCase {
    QString locale;
    QSize size;
    // For example fr_FR_390. It serves as the test's suffix, where GoogleTest allows only letters,
    // digits and underscores, and as the end of the picture's file name.
    std::string name() const { return (locale + QLatin1Char('_') + QString::number(size.width())).toStdString(); }
};

// The page needs a navigator, but these tests follow no route: calls are dropped and only the
// returns are counted.
struct SmsRenderNav : Navigator {
    int backs = 0;
    void push(const QString&, const docdb::Map&) override {}
    void replaceAll(const QString&, const docdb::Map&) override {}
    void back() override { ++backs; }
};

// Runs each test once per language and window size. The widgets made by root() live in pages until
// TearDown, so one test can open several pages side by side.
class SmsCampaignRenders : public SocialCampaignFixture, public ::testing::WithParamInterface<SmsRenderCase> {
protected:
    void SetUp() override {
        testui::installTheme();
        AppTranslations::setLocale(GetParam().locale);
        // Starts from the fixture's ordinary shop and adds the SMS account fields, so the document
        // keeps its other values. It is written before any page opens, as the campaign card reads
        // the account from the database.
        docdb::Map m = shopMap();
        m.insert("sid", "sid");
        m.insert("token", "t");
        m.insert("sender_name", "Kaloum");
        await(world.db().doc("boutiques/B1").set(m));
    }
    void TearDown() override {
        // Overlays first, then the pages under them, while the services they use are still alive.
        while (ModalOverlay::closeTop()) {}
        pages.clear();
        AppTranslations::setLocale("fr_FR");
    }
    QWidget* root() {
        auto* r = new QWidget;
        r->setObjectName("smsRenderRoot");
        r->resize(GetParam().size);
        new QVBoxLayout(r);
        // Without margins the page fills the whole window, so a phone case really has its full 390
        // pixels.
        r->layout()->setContentsMargins(0, 0, 0, 0);
        pages.emplace_back(r);
        return r;
    }
    SMSCampaignPage* openPage(QWidget* r) {
        auto* page = new SMSCampaignPage(SmsCampaignPageSources{session, segments, sms, world.db(), world.guard(), toasts}, shop(), false, nav);
        // The layout makes the page a child of r, which then owns it; the returned pointer lives
        // as long as r does.
        r->layout()->addWidget(page);
        r->show();
        // The customers load after the page is built. Checks and pictures taken earlier would see
        // the loading state.
        waitOrFail([&] { return !page->state().isLoading(); }, "the customers");
        settlePosted();
        return page;
    }
    void save(QWidget* r, const QString& what) {
        r->grab().save(renders::renderDir("social") + "/" + what + "_" + QString::fromStdString(GetParam().name()) + ".png");
        EXPECT_EQ(renders::controlsOutsideOf(r), "") << what.toStdString();
    }
    void putCustomers(int n) {
        for (int i = 0; i < n; ++i)
            putClient(QStringLiteral("c%1").arg(i), QStringLiteral("Mariama Diallo %1").arg(i), "62000000" + QString::number(i), "B1",
                      "Quartier Almamya, Kaloum");
    }
    QString tr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

    FakeHttpClient http;
    SocialBulkSmsService sms{http, [] { return smsRenderToken(); }};
    ToastCenter toasts{world.clock};
    SmsRenderNav nav;
    // Declared last, so any remaining widget is destroyed before the services above it.
    std::vector<std::unique_ptr<QWidget>> pages;
};

TEST_P(SmsCampaignRenders, PageEmptyWithASelectionAndARefusal) {
    QWidget* r = root();
    SMSCampaignPage* page = openPage(r);
    EXPECT_EQ(renders::findingsIn(r, {.texts = {tr("sms_campaign"), tr("selected"), tr("displayed"), tr("client_selection"),
                                                tr("your_sms_message"), tr("cancel")},
                                      .objectNames = {"smsCampaignSelectionTile", "smsCampaignMessage", "smsCampaignSend"}}),
              "");
    save(r, "sms_campaign_empty");

    QWidget* r2 = root();
    // Added only after the first page has finished loading, so that page stays empty and the
    // second one loads five customers.
    putCustomers(5);
    SMSCampaignPage* full = openPage(r2);
    // The selection is a working copy. Toggling it changes nothing on the page until
    // confirmSelection hands it back, as when the user confirms the sheet.
    SmsCampaignSelection sel = full->state().openSelection();
    // Four of the five, so the title and the button show a partial selection rather than everyone.
    for (int i = 0; i < 4; ++i) sel.toggle(sel.list()[size_t(i)]);
    full->state().confirmSelection(sel);
    // One character over the limit of 160, the shortest message that must be refused.
    full->messageField()->setPlainText(QString(161, 'a'));
    // Awaited to its end, so the error is already on the page when the picture is checked.
    await(full->submit());
    settlePosted();
    EXPECT_EQ(renders::findingsIn(r2, {.texts = {full->state().selectionTitle(), tr("message_max_160_chars"),
                                                 full->state().sendButtonLabel()},
                                       .objectNames = {"smsCampaignTileNames", "smsCampaignMessageError"}}),
              "");
    save(r2, "sms_campaign_selection_refusal");
    (void)page;
}

TEST_P(SmsCampaignRenders, SelectionSheetSearchAndSendToAll) {
    // Six customers numbered 0 to 5, so the search for "Diallo 1" below can match one name only.
    // With more than ten, "Diallo 10" would match as well.
    putCustomers(6);
    QWidget* r = root();
    SMSCampaignPage* page = openPage(r);
    BottomSheet* sheet = page->openSelectionSheet();
    settlePosted();
    auto* search = sheet->findChild<QLineEdit*>("smsCampaignSearch");
    ASSERT_TRUE(search);
    search->setText("Diallo 1");
    settlePosted();
    EXPECT_EQ(renders::findingsIn(r, {.texts = {tr("client_selection"), tr("select_all"), tr("deselect_all"),
                                                "Mariama Diallo 1"},
                                      .objectNames = {"smsCampaignSendToAll", "smsCampaignSearch", "smsCampaignClients"}}),
              "");
    save(r, "sms_campaign_sheet_search");
    // No name contains this, so the sheet must show its message for an empty result, with the term
    // in it.
    search->setText("zzz");
    settlePosted();
    EXPECT_EQ(renders::findingsIn(r, {.texts = {trParams(trKey("no_client_found_for_search"), {{"term", "zzz"}})}}), "");
    auto* all = sheet->findChild<SwitchButton*>("smsCampaignSendToAll");
    ASSERT_TRUE(all);
    all->setChecked(true);
    // Emitted with the new state, so the sheet's handler runs with true and updates the count and
    // the confirm button.
    emit all->toggled(true);
    settlePosted();
    // The search still holds "zzz" and lists nobody, yet the count is 6: sending to all covers
    // every customer and ignores the filter.
    EXPECT_EQ(renders::findingsIn(r, {.texts = {trParams(trKey("send_to_all_clients_count"), {{"count", "6"}}), tr("confirm") + " (6)"}}),
              "");
    save(r, "sms_campaign_sheet_all");
}

TEST_P(SmsCampaignRenders, CampaignCardAndSheet) {
    putCustomers(3);
    const SocialCampaignService campaigns(segments, sms, world.db(), world.guard());
    const SocialCampaignSources sources{segments, campaigns, presence, world.db(), world.guard(), toasts};
    QWidget* r = root();
    auto* section = new SocialCampaignSection(sources, shop());
    // Leaves 32 pixels of the window's width free, so on a phone the card gets at most 390 - 32 =
    // 358 pixels.
    section->setMaximumWidth(GetParam().size.width() - 32);
    r->layout()->addWidget(section);
    // Takes the spare height, which would otherwise stretch the card down the whole window.
    static_cast<QVBoxLayout*>(r->layout())->addStretch();
    r->show();
    // The hint appears once the shop's SMS account has been read and found, so the text itself is
    // the sign that the load is over.
    waitOrFail([&] { return section->subtitle()->text() == tr("social_campaigns_hint"); }, "the shop's SMS account");
    EXPECT_EQ(renders::findingsIn(r, {.texts = {tr("social_campaigns_title"), tr("social_campaigns_hint")}}), "");
    save(r, "social_campaign_card");
    BottomSheet* sheet = section->open();
    auto* content = sheet->findChild<SocialCampaignSheet*>();
    ASSERT_TRUE(content);
    // The count is an optional that stays empty until the segment has been computed, which keeps
    // "not known yet" apart from zero.
    waitOrFail([&] { return content->state().recipientCount().has_value(); }, "the segment's count");
    settlePosted();
    // The sheet opens on the segment of customers inactive for 30 days, and all three customers
    // put above fall into it.
    EXPECT_EQ(renders::findingsIn(r, {.texts = {tr("social_campaign_segment"), tr("social_segment_inactive_30"),
                                                trParams(trKey("social_campaign_recipients"), {{"count", "3"}}),
                                                tr("social_enhance_caption"), tr("social_campaign_send")},
                                      .objectNames = {"socialCampaignMessage"}}),
              "");
    save(r, "social_campaign_sheet");
}

// Two languages by two sizes, four runs of each test. The names come from name() and must stay
// distinct, or GoogleTest rejects the suite and the pictures overwrite each other.
INSTANTIATE_TEST_SUITE_P(Widths, SmsCampaignRenders,
                         ::testing::Values(SmsRenderCase{"fr_FR", renders::desktop}, SmsRenderCase{"fr_FR", QSize(390, 844)},
                                           SmsRenderCase{"en_US", renders::desktop}, SmsRenderCase{"en_US", QSize(390, 844)}),
                         [](const auto& info) { return info.param.name(); });

}  // namespace
