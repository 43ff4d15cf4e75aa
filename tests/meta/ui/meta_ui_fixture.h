/*
 * Sets up real sharing and Meta services for one shop over a test world, with fakes where they
 * would reach the back end, the browser, the clipboard or a printer. A test prepares the shop with
 * connect() and the back end with callable.answers, runs the code, then looks at callable.calls,
 * stored() and toastTexts(). All services share the same database and callable, so a settings
 * document written by a test is what each of them reads. The callable must be scripted before the
 * call is answered, or an empty map comes back.
 */
#pragma once

// One device with the application's indexes, the storefront's public host "shops.test", the shop
// "Boutique Kaloum" (B1 of E1), the sharing and Meta services over scripted callables and fakes
// of the platform's seams, and the Meta screens' sources over them.
#include "app_indexes/application_indexes.h"
#include "catalogue/produit.h"
#include "foundation/app_translations.h"
#include "catalogue/produit_image_loader.h"
#include "meta/meta_callable_keys.h"
#include "meta/meta_services.h"
#include "meta/ui/meta_ui_sources.h"
#include "platform/deployment_settings.h"
#include "session/boutique.h"
#include "session/callable_functions.h"
#include "social/social_analytics_service.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_pdf_services.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"
#include "support/fake_share_seams.h"
#include "support/recording_print_service.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"
#include "ui/toast_layer.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

#include <map>

// The callables a test scripts: answers by name (an empty map otherwise), each call kept; a
// held name waits until released.
class MetaUiCallable : public CallableFunctions {
public:
    std::vector<std::pair<QString, docdb::Map>> calls;
    std::map<QString, std::function<docdb::Map(const docdb::Map&)>> answers;
    QStringList held;  // answered once taken off
    // Name and request are taken by value, because the call may be suspended for a while and
    // outlive the caller's own copies.
    QCoro::Task<docdb::Map> call(QString name, docdb::Map request) override {
        // Recorded before the hold, so a test can wait for count() to show that a call is in
        // flight and act while it is pending.
        calls.emplace_back(name, request);
        // The list is read again every 5 milliseconds; clearing or shortening it is enough to
        // release the call, with no signal to send.
        while (held.contains(name)) {
            auto later = QCoro::sleepFor(std::chrono::milliseconds(5));
            co_await later;
        }
        // Looked up after the hold, so an answer scripted while the call was waiting is the one
        // given.
        auto it = answers.find(name);
        if (it == answers.end()) co_return docdb::Map{};
        co_return it->second(request);
    }
    int count(const QString& name) const {
        int n = 0;
        for (const auto& c : calls) n += c.first == name;
        return n;
    }
    // Searched from the end, so the newest request of that name is found; an empty map means it
    // was not called.
    docdb::Map last(const QString& name) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->first == name) return it->second;
        return {};
    }
};

class MetaUiFixture : public ::testing::Test {
protected:
    MetaUiFixture() {
        // The indexes are declared before any test body runs, so that its queries find them.
        declareApplicationIndexes(*world.local);
        world.setSetting(platform::Setting::storefrontPublicHost, QStringLiteral("shops.test"));
    }
    // The site's map is left out entirely when empty, which lets a test tell a shop without a site
    // from one with settings.
    static Boutique shop(docdb::Map siteWeb = {}) {
        docdb::Map m{{"nom", "Boutique Kaloum"}, {"devise", "GNF"}, {"entreprise", docdb::Map{{"id", "E1"}}}};
        if (!siteWeb.isEmpty()) m.insert("site_web", siteWeb);
        return Boutique::fromJson(QStringLiteral("B1"), m);
    }
    static Produit produit(const QString& id, const QString& image, qint64 prix = 25000, docdb::Map extra = {}) {
        docdb::Map m{{"nom", "Produit " + id}, {"prix_vente", prix}, {"image", image}, {"publie_en_ligne", true}};
        for (const auto& e : extra) m.insert(e.first, e.second);
        return Produit::fromJson(id, m);
    }
    // n products p1..pn with web pictures.
    static std::vector<Produit> withPictures(int n, int from = 1) {
        std::vector<Produit> out;
        for (int i = from; i < from + n; ++i) out.push_back(produit(QStringLiteral("p%1").arg(i), QStringLiteral("https://img.test/p%1.jpg").arg(i)));
        return out;
    }
    // The shop's settings as the server leaves them: a page id and which tokens it holds.
    void connect(const QString& pageId, bool pageToken, bool userToken, docdb::Map extra = {}) {
        docdb::Map m{{"facebook_page_id", pageId}};
        // A flag is written when the token is held and is otherwise absent, not stored as false.
        if (pageToken) m.insert("facebook_page_access_token_set", true);
        if (userToken) m.insert("meta_facebook_user_access_token_set", true);
        for (const auto& e : extra) m.insert(e.first, e.second);
        await(world.db().doc("social_commerce/B1").set(m));
    }
    docdb::Map stored(const QString& path) { return await(world.db().doc(path).get()).data(); }
    void answerPublished(int count = 3) {
        // The count is captured by value, since the scripted answer is called long after this
        // helper has returned.
        callable.answers[MetaCallableKeys::publishCarousel] = [count](const docdb::Map&) {
            return docdb::Map{{"ok", true}, {"messageKey", "social_facebook_carousel_published"}, {"postId", "page-1_post-1"},
                              {"params", docdb::Map{{"count", QString::number(count)}}}};
        };
    }
    QStringList toastTexts() const {
        QStringList out;
        for (const ToastCenter::Toast& t : toasts.visible()) out << t.title + ": " + t.message;
        return out;
    }
    MetaUiSources sources() {
        MetaUiSources s{world.db(), world.clock, world.session(), toasts, images, browser, clipboard, callable,
                        meta, settings, presence, analytics};
        s.share = &share;
        return s;
    }

    // Declared in the order of their needs: each service takes references to members above it.
    // Moving one up would hand it an object that is not built yet.
    TestWorld world;
    MetaUiCallable callable;
    FakeClipboard clipboard;
    FakeShareSheet sheet;
    RecordingBrowserLauncher browser;
    RecordingPrintService print;
    ToastCenter toasts{world.clock};
    ProduitImageLoader images{world.http(), QString()};
    SocialCommerceSettingsService settings{world.db(), world.guard(), callable};
    SocialPresenceService presence{world.db(), world.guard(), TestWorld::kv(), world.clock, world.settings(), settings};
    SocialAnalyticsService analytics{world.db(), world.guard(), world.clock};
    SocialShareService share{presence, analytics, sheet, clipboard, browser, world.settings(), [](const QString&, const QString&) {}};
    SocialProductCardService cards{presence, print};
    MetaServices meta{callable, world.db(), world.clock, browser, settings, presence, analytics, nullptr};
};
