// The Facebook page information sheet offscreen, in French and English, on a desktop and a
// phone: loaded (picture, figures, details, posts) and refused, with its links and refresh.
#include "catalogue/produit_image_loader.h"
#include "foundation/app_translations.h"
#include "meta/meta_callable_keys.h"
#include "meta/meta_facebook_page_info_state.h"
#include "meta/meta_services.h"
#include "meta/ui/meta_facebook_page_info_sheet.h"
#include "platform/http_client.h"
#include "session/callable_functions.h"
#include "social/social_analytics_service.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_presence_service.h"
#include "support/fake_share_seams.h"
#include "support/png_bytes.h"
#include "support/render_check.h"
#include "support/render_dir.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"
#include "ui/toast_layer.h"
#include "ui_theme_once.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Pictures by address: the page's and one post's are there, any other is missing.
class MpisPictures : public platform::HttpClient {
public:
    // The two known addresses answer 200 with a generated square of 120 pixels, blue for the page
    // and orange for the post, so the two can be told apart in the saved pictures. Any other
    // address answers 404 with an empty body.
    QCoro::Task<platform::HttpResponse> send(platform::HttpRequest request) override {
        platform::HttpResponse r;
        const QString url = request.url.toString();
        r.status = url == QLatin1String("https://img.test/awa.png") ? 200 : url == QLatin1String("https://img.test/p1.png") ? 200 : 404;
        if (r.status == 200) r.body = pngBytes(url.contains("awa") ? QColor(0x1877F2) : QColor(0xF59E0B), QSize(120, 120));
        co_return r;
    }
};

// The back end's page information answer, as the test sets it.
class MpisCallable : public CallableFunctions {
public:
    docdb::Map answer;
    int calls = 0;
    // Only the page information call is counted, so other calls the services make cannot disturb
    // the refresh test; those get an empty map.
    QCoro::Task<docdb::Map> call(QString name, docdb::Map) override {
        if (name == MetaCallableKeys::fetchPageInfo) ++calls;
        co_return name == MetaCallableKeys::fetchPageInfo ? answer : docdb::Map{};
    }
};

// The page as raw JSON, with the website left to the test. It has no "link" field on purpose, and
// its three posts differ: one complete, one without text or picture, one whose picture is missing.
QByteArray mpisPage(const QString& website) {
    QJsonArray posts;
    posts.append(QJsonObject{{"id", "p1"},
                             {"message", "Nouvel arrivage de pagnes wax et de sacs tressés à la main, disponibles en boutique dès samedi."},
                             {"created_time", "2026-12-01T10:30:00+0000"},
                             {"permalink_url", "https://facebook.test/p1"},
                             {"full_picture", "https://img.test/p1.png"}});
    // A message of blanks must show the "no text" label and not an empty card.
    posts.append(QJsonObject{{"id", "p2"}, {"message", "  "}, {"created_time", "2026-11-28T18:05:00+0000"}, {"permalink_url", "https://facebook.test/p2"}});
    // No date and no address for this post, and its picture answers 404; the card must still show
    // its text.
    posts.append(QJsonObject{{"id", "p3"}, {"message", "Photo manquante"}, {"full_picture", "https://img.test/missing.png"}});
    // The figures are chosen for their short forms: 1200 likes become "1.2k" and 1530000 followers
    // become "1.5M". The name is long enough to be cut in the header.
    const QJsonObject page{{"id", "104233"},
                           {"name", "Boutique Awa Mode et Accessoires de Conakry"},
                           {"about", "Mode, tissus et accessoires à Kaloum."},
                           {"category", "Boutique de vêtements"},
                           {"website", website},
                           {"username", "boutique.awa"},
                           {"fan_count", 1200},
                           {"followers_count", 1530000},
                           {"picture", QJsonObject{{"data", QJsonObject{{"url", "https://img.test/awa.png"}}}}},
                           {"posts", QJsonObject{{"data", posts}}}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// The real services run over a test world, with the callable, pictures, browser and clipboard
// faked. A test sets callable.answer, opens the sheet with open() and then reads the widgets, the
// browser's record or the toasts.
class MetaPageInfoSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        testui::installTheme();
        // The shop "sa" must have a page id and the flag that its token is held before the sheet
        // asks for the page.
        await(world.db().doc("social_commerce/sa").set(docdb::Map{{"facebook_page_id", "104233"}, {"facebook_page_name", "Boutique Awa"},
                                                                  {"facebook_page_access_token_set", true}}));
        // The answer carries the page's status and its body as text, not as a parsed map, so the
        // sheet's state does the parsing itself.
        callable.answer = docdb::Map{{MetaCallableKeys::status, 200}, {MetaCallableKeys::body, QString::fromUtf8(mpisPage("https://awa.test"))}};
    }
    // The locale is shared by the whole process, so it is put back for the tests that follow.
    void TearDown() override { AppTranslations::setLocale(AppTranslations::fallbackLocale); }

    // The sources refer to the fixture's members, so a sheet built from them must not outlive the
    // fixture.
    MetaUiSources sources() {
        return {world.db(), world.clock, world.session(), toasts, images, browser, clipboard, callable, meta, settings, presence, analytics};
    }
    static Boutique shop() {
        return Boutique::fromJson("sa", docdb::Map{{"nom", "Boutique A"}, {"devise", "GNF"}, {"entreprise", docdb::Map{{"id", "A"}}}});
    }
    // A window of that size with the sheet open over it, its answer shown.
    MetaFacebookPageInfoSheet* open(QSize size) {
        // Replacing the host destroys the window before it, with whatever was still open in it. A
        // sheet pointer from an earlier open() is therefore invalid after the next one.
        host = std::make_unique<QWidget>();
        host->setObjectName("metaRenderHost");
        host->resize(size);
        host->show();
        showMetaFacebookPageInfoSheet(host.get(), sources(), shop());
        // Null when the top overlay is not this sheet or none opened; callers must check it before
        // use.
        auto* sheet = qobject_cast<MetaFacebookPageInfoSheet*>(ModalOverlay::top(host.get()));
        if (!sheet) return nullptr;
        waitUntil([&] { return !sheet->state().loading(); }, "the page read");
        // The picture is fetched after the page is read, and a render taken earlier would lack it.
        // A refused page has no picture to wait for, so the error ends the wait as well.
        waitUntil([&] { return images.cachedThumbnail("https://img.test/awa.png", 160) || sheet->state().error(); }, "the page's picture");
        settlePosted();
        return sheet;
    }
    // The locale and the width are part of the name, as in page_info_loaded_fr_FR_390.png, so the
    // turns of the loop do not overwrite each other.
    void save(const QString& what, QSize size) {
        const QString tag = AppTranslations::locale() + "_" + QString::number(size.width());
        EXPECT_TRUE(host->grab().save(renders::renderDir("meta") + "/page_info_" + what + "_" + tag + ".png"));
    }
    static QString tr(const char* key) { return AppTranslations::tr(QString::fromUtf8(key)); }

    // The order of these members matters: each service is built from those above it and destroyed
    // before them.
    TestWorld world;
    ToastCenter toasts{world.clock};
    MpisPictures http;
    ProduitImageLoader images{http, QString()};
    RecordingBrowserLauncher browser;
    FakeClipboard clipboard;
    MpisCallable callable;
    SocialCommerceSettingsService settings{world.db(), world.guard(), callable};
    SocialPresenceService presence{world.db(), world.guard(), TestWorld::kv(), world.clock, world.settings(), settings};
    SocialAnalyticsService analytics{world.db(), world.guard(), world.clock};
    MetaServices meta{callable, world.db(), world.clock, browser, settings, presence, analytics, qobject_cast<QGuiApplication*>(qApp)};
    // Last, so that the window and its sheet are destroyed first, while the services they refer to
    // still exist.
    std::unique_ptr<QWidget> host;
};

TEST_F(MetaPageInfoSheetTest, RendersLoadedAndRefused) {
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, QSize(390, 844)}) {
            const std::string tag = (locale + " " + QString::number(size.width())).toStdString();
            // Set again on every turn, because the second half of the loop leaves the refused
            // answer in place.
            callable.answer = docdb::Map{{MetaCallableKeys::status, 200}, {MetaCallableKeys::body, QString::fromUtf8(mpisPage("https://awa.test"))}};
            MetaFacebookPageInfoSheet* sheet = open(size);
            ASSERT_TRUE(sheet) << tag;
            ASSERT_FALSE(sheet->state().error()) << tag;
            // An empty result means that all the texts and objects were found and nothing was
            // reported. The accepted entries name the texts that are cut on purpose, each with its
            // reason; any other cut text would be reported.
            EXPECT_EQ(renders::findingsIn(sheet, {.texts = {tr("meta_facebook_page_info_title"), tr("meta_facebook_page_info_subtitle"),
                                                            "Boutique de vêtements", "1.5M", "1.2k", "3", tr("meta_facebook_page_info_followers"),
                                                            tr("meta_facebook_page_info_likes"), tr("meta_facebook_page_info_recent"),
                                                            tr("meta_facebook_page_info_about"), tr("meta_facebook_page_info_details"),
                                                            tr("meta_facebook_page_info_id"), "104233", "@boutique.awa", "https://awa.test",
                                                            tr("meta_facebook_page_info_posts"), tr("meta_facebook_page_info_post_no_text"),
                                                            "Photo manquante"},
                                                  .objectNames = {"metaPageInfoPicture", "metaPageInfoName", "metaPageInfoStats",
                                                                  "metaPageInfoOpen", "metaPageInfoWebsite", "metaPageInfoPost_p1",
                                                                  "metaPageInfoPost_p2", "metaPageInfoPost_p3", "metaPageInfoRefresh"},
                                                  .accepted = {{"metaPageInfoName", "a long page name is cut at two lines"},
                                                               {"Nouvel arrivage de pagnes wax et de sacs tressés à la main, disponibles en boutique dès samedi.",
                                                                "a post's text is cut at three lines"}}}),
                      "")
                << tag;
            // The panel may take 86 % of the height, plus one pixel for rounding: at 844 this
            // gives 725.84, cut to 725, so up to 726 passes.
            EXPECT_LE(sheet->panelGeometry().height(), int(size.height() * 0.86) + 1) << tag;
            save("loaded", size);
            // The posts, at the end of the scroll.
            auto* scroll = sheet->findChild<QScrollArea*>("metaPageInfoScroll");
            ASSERT_TRUE(scroll) << tag;
            // The figures and the posts do not fit in one picture, so a second one is taken from
            // the bottom of the scroll.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            settlePosted();
            save("loaded_posts", size);
            sheet->close();
            settlePosted();

            // The call itself succeeds; the refusal is in the status and body it carries. The
            // error's message must then appear on a line of its own under the general failure
            // text.
            callable.answer = docdb::Map{{MetaCallableKeys::status, 400},
                                         {MetaCallableKeys::body, R"({"error":{"message":"Page introuvable","code":803}})"}};
            sheet = open(size);
            ASSERT_TRUE(sheet) << tag;
            EXPECT_EQ(renders::findingsIn(sheet, {.texts = {tr("meta_facebook_page_info_title"), tr("meta_facebook_page_info_failed") + "\nPage introuvable",
                                                            tr("refresh")},
                                                  .objectNames = {"metaPageInfoError", "metaPageInfoRetry"}}),
                      "")
                << tag;
            save("error", size);
            sheet->close();
            settlePosted();
        }
    }
}

TEST_F(MetaPageInfoSheetTest, LinksOpenOnlyOnTheWebAndRefreshAsksAgain) {
    // A header without "link" and a website on this machine: neither opens.
    callable.answer = docdb::Map{{MetaCallableKeys::status, 200}, {MetaCallableKeys::body, QString::fromUtf8(mpisPage("file:///etc/passwd"))}};
    // The website is shown whatever its scheme, so the row exists and can be clicked; refusing to
    // open it is left to the click.
    MetaFacebookPageInfoSheet* sheet = open(renders::desktop);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->findChild<QToolButton*>("metaPageInfoOpen"), Qt::LeftButton);
    auto* website = sheet->findChild<QWidget*>("metaPageInfoWebsite");
    ASSERT_TRUE(website);
    // The row is a plain widget and not a button, so the click is aimed at its centre.
    QTest::mouseClick(website, Qt::LeftButton, {}, website->rect().center());
    // Checked after both clicks: neither the header's button nor the website row reached the
    // browser.
    EXPECT_TRUE(browser.opened.empty());

    // A post opens its own address; the desktop refusing it shows the error toast.
    QWidget* post = sheet->findChild<QWidget*>("metaPageInfoPost_p1");
    ASSERT_TRUE(post);
    QTest::mouseClick(post, Qt::LeftButton, {}, post->rect().center());
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], QUrl("https://facebook.test/p1"));
    // The launcher now reports that the desktop refused the address. The same post is clicked
    // again, so the answer is the one thing that changed.
    browser.answer = false;
    QTest::mouseClick(post, Qt::LeftButton, {}, post->rect().center());
    // The newest toast is looked at, through back(), so an earlier one would not be taken for it.
    const auto shown = toasts.visible();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, ToastCenter::Kind::Error);
    EXPECT_EQ(shown.back().title, tr("error"));
    EXPECT_EQ(shown.back().message, tr("meta_facebook_page_info_open_failed"));

    // Refresh: asked again, the button held while it runs.
    const int before = callable.calls;
    auto* refresh = sheet->findChild<QToolButton*>("metaPageInfoRefresh");
    ASSERT_TRUE(refresh && refresh->isEnabled());
    QTest::mouseClick(refresh, Qt::LeftButton);
    // Both conditions are needed: the count alone is reached while the answer is still pending,
    // and "not loading" alone could be true before the new read starts.
    EXPECT_TRUE(waitUntil([&] { return callable.calls == before + 1 && !sheet->state().loading(); }, "the second read"));
    // Looked up again by name, so the check does not depend on the earlier button having survived
    // the redrawing.
    EXPECT_TRUE(sheet->findChild<QToolButton*>("metaPageInfoRefresh")->isEnabled());

}

}  // namespace
