#pragma once

// A back end on loopback (each engine) with the Meta Graph stand-in as its Graph API and login
// dialog, shop "sa" of enterprise A with a social manager, and the device's Meta services as
// that manager over the real callables. The fake browser follows the login address the way a
// browser does, so the stand-in's redirect reaches the back end's callback.
#include "../backend/document_api_fixture.h"
#include "app_indexes/application_indexes.h"
#include "backend/meta_stand_in/meta_stand_in.h"
#include "meta/app_foreground.h"
#include "meta/facebook_carousel_service.h"
#include "meta/meta_facebook_oauth_service.h"
#include "meta/meta_functions_caller.h"
#include "meta/meta_instagram_service.h"
#include "meta/meta_oauth_feedback.h"
#include "meta/meta_oauth_launcher.h"
#include "platform/browser_launcher.h"
#include "platform/meta_settings.h"
#include "session/boutique.h"
#include "session/callable_functions.h"
#include "social/social_analytics_service.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_presence_service.h"
#include "support/test_world.h"
#include "support/wait_until.h"

// Whether the application is in the foreground, as the test says.
class FakeForeground : public AppForeground {
public:
    FakeForeground() : AppForeground(nullptr) {}
    // Starts true so that a flow does not wait for a return; a test sets it to false to hold the
    // chooser back.
    bool resumedNow = true;
    bool isResumed() const override { return resumedNow; }
    // Emits the signal and leaves resumedNow as it was, so a wait that ends here ended on the
    // signal and not on a second look at isResumed().
    void comeBack() { emit resumed(); }
};

// What the login showed.
class RecordingMetaFeedback : public MetaOAuthFeedback {
public:
    // Kept in order of arrival, so a test can compare the whole sequence and not just its last
    // entry.
    QStringList shown;  // "error: …", "success: …", "wait", "closed"
    void showWait() override { shown << QStringLiteral("wait"); }
    void closeWait() override { shown << QStringLiteral("closed"); }
    void showError(const QString& message, const QString&) override { shown << QStringLiteral("error: ") + message; }
    void showSuccess(const QString& message, const QString&) override { shown << QStringLiteral("success: ") + message; }
    // QStringList::last() must not be called on an empty list, hence the check.
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }
};

// Opens each address by asking for it, redirects followed; or runs the test's own step.
class FollowingBrowser : public platform::BrowserLauncher {
public:
    explicit FollowingBrowser(platform::HttpClient& http) : http_(http) {}
    std::vector<QUrl> opened;
    // Runs inside open(), so whatever it does is finished before the launcher gets its answer.
    std::function<void(const QUrl&)> onOpen;  // none: follow the address
    // Counts followed addresses whose request has ended; an address handled by onOpen does not
    // raise it.
    int finished = 0;
    bool open(const QUrl& url) override {
        opened.push_back(url);
        if (onOpen) {
            onOpen(url);
            return true;
        }
        // The task is dropped on purpose: a QCoro task starts at the call and runs on without its
        // handle, so open() returns true before the response is there. This browser must outlive
        // the request.
        follow(url);
        return true;
    }

private:
    // The address is taken by value because the coroutine goes on after open() has returned and
    // the caller's reference may be gone.
    QCoro::Task<void> follow(QUrl url) {
        platform::HttpRequest r;
        r.url = url;
        auto sending = http_.send(r);
        co_await sending;
        ++finished;
    }
    platform::HttpClient& http_;
};

// A desktop that opens nothing.
class RefusingBrowser : public platform::BrowserLauncher {
public:
    bool open(const QUrl&) override { return false; }
};

// The callables a test scripts: answers by name, each call kept.
class ScriptedCallable : public CallableFunctions {
public:
    std::vector<std::pair<QString, docdb::Map>> calls;
    std::map<QString, std::function<docdb::Map(const docdb::Map&)>> answers;
    QCoro::Task<docdb::Map> call(QString name, docdb::Map request) override {
        // Recorded before the lookup, so a call without a scripted answer is counted too.
        calls.emplace_back(name, request);
        auto it = answers.find(name);
        // A name without an answer gets an empty map, not an error. A test that wants a failure
        // scripts an answer that throws, and the exception reaches whoever awaits the call.
        if (it == answers.end()) co_return docdb::Map{};
        co_return it->second(request);
    }
    int count(const QString& name) const {
        int n = 0;
        // The comparison adds 0 or 1: three calls of which two bear the name give 2.
        for (const auto& c : calls) n += c.first == name;
        return n;
    }
};

class MetaFixture : public docapi::DocumentApiTest {
protected:
    void SetUp() override {
        DocumentApiTest::SetUp();
        declareApplicationIndexes(*db);
        ASSERT_NE(graph.listen(), 0);
        world.setSetting(platform::Setting::metaGraphApiHost, graph.host());
        world.setSetting(platform::Setting::metaLoginDialogHost, graph.host());
        // The id and the secret must equal those given to the graph member below.
        world.setSetting(platform::Setting::metaAppId, QStringLiteral("app-1"));
        world.setSetting(platform::Setting::metaAppSecret, QStringLiteral("app-secret-1"));
        QString back = server->apiBaseUrl();
        if (back.endsWith(QLatin1Char('/'))) back.chop(1);
        if (back.endsWith(QLatin1String("/api"))) back.chop(4);
        world.setSetting(platform::Setting::metaOAuthRedirectBase, back);
        world.setSetting(platform::Setting::storefrontPublicHost, QStringLiteral("shops.test"));
        seed("roles/reseaux", docdb::Map{{"nom", "Reseaux"}, {"permissions", docapi::names({"gererReseaux", "consulterReseaux"})},
                                         {"entreprise", docapi::entrepriseOf("A")}});
        // Reads but does not manage: the role for checking that a caller of the right enterprise
        // and shop is still refused.
        seed("roles/lecteur", docdb::Map{{"nom", "Lecteur"}, {"permissions", docapi::names({"consulterReseaux"})},
                                         {"entreprise", docapi::entrepriseOf("A")}});
        manager = makeUser("reseaux@dorvik.test", "secret-r", "A",
                           docdb::Map{{"code", "5555"}, {"role", "Reseaux"}, {"status", true}, {"boutique", docapi::shopOf("sa")}});
        reader = makeUser("lecteur@dorvik.test", "secret-l", "A",
                          docdb::Map{{"code", "6666"}, {"role", "Lecteur"}, {"status", true}, {"boutique", docapi::shopOf("sa")}});
        // Same role, enterprise and shop as the manager, so a refusal of this user can rest on
        // nothing but being somebody else.
        colleague = makeUser("collegue@dorvik.test", "secret-c", "A",
                             docdb::Map{{"code", "7777"}, {"role", "Reseaux"}, {"status", true}, {"boutique", docapi::shopOf("sa")}});
        // In order: page id, page name, page token, Instagram account id and Instagram user name.
        // Tests clear the last two to play a page without an account or without a name.
        graph.pages.push_back({"page-1", "Boutique Awa", "page-token-1", "ig-1", "boutique.awa"});
        // The token is asked for through the lambda and is the manager's; calls as somebody else
        // go through refusal().
        callable = std::make_unique<ApiCallableFunctions>(world.http(), [this]() -> QCoro::Task<QString> { co_return tokenFor(manager); });
        caller = std::make_unique<MetaFunctionsCaller>(*callable);
        settings = std::make_unique<SocialCommerceSettingsService>(docdb::Database(db), world.guard(), *callable);
        presence = std::make_unique<SocialPresenceService>(docdb::Database(db), world.guard(), TestWorld::kv(), world.clock, world.settings(), *settings);
        analytics = std::make_unique<SocialAnalyticsService>(docdb::Database(db), world.guard(), world.clock);
        carousel = std::make_unique<FacebookCarouselService>(*caller, docdb::Database(db), *settings, *presence, *analytics, world.clock);
        instagram = std::make_unique<MetaInstagramService>(*caller, *settings, *presence, *analytics, world.clock);
    }

    // The shop's stored settings with a connection: a cached page token, a user token, or both.
    void connect(bool pageToken, bool userToken, docdb::Map extra = {}) {
        docdb::Map m{{"facebook_page_id", "page-1"}, {"facebook_page_name", "Boutique Awa"}};
        if (pageToken) m.insert("facebook_page_access_token", "page-token-1");
        if (userToken) m.insert("meta_facebook_user_access_token", graph.userToken);
        for (const auto& e : extra) m.insert(e.first, e.second);
        seed("social_commerce/sa", m);
    }
    static Boutique shop(docdb::Map siteWeb = {}) {
        docdb::Map m{{"nom", "Boutique A"}, {"devise", "GNF"}, {"entreprise", docdb::Map{{"id", "A"}}}};
        // Left out when empty, so shop() stands for a shop that has no website settings.
        if (!siteWeb.isEmpty()) m.insert("site_web", siteWeb);
        return Boutique::fromJson(QStringLiteral("sa"), m);
    }
    static FacebookCarouselSlide slide(int i) {
        return {QStringLiteral("https://shops.test/p/p%1").arg(i), QStringLiteral("https://img.test/p%1.jpg").arg(i),
                QStringLiteral("Produit %1").arg(i), QStringLiteral("1 000 GNF")};
    }
    // Numbered from 1: slides(2) gives the products p1 and p2, and slides(0) an empty list.
    static std::vector<FacebookCarouselSlide> slides(int n) {
        std::vector<FacebookCarouselSlide> out;
        for (int i = 1; i <= n; ++i) out.push_back(slide(i));
        return out;
    }
    // "code: message" of a refused call as that user, "" when answered.
    QString refusal(const platform::AuthUser& who, const QString& name, const docdb::Map& request) {
        // A callable of its own for this user. It stays alive until the await below has ended,
        // which the token lambda needs. Other exception types are not caught and fail the test.
        ApiCallableFunctions as(world.http(), [this, who]() -> QCoro::Task<QString> { co_return tokenFor(who); });
        try {
            await(as.call(name, request));
        } catch (const CallableError& e) {
            return e.code() + ": " + e.message();
        }
        return {};
    }

    MetaStandIn graph{QStringLiteral("app-1"), QStringLiteral("app-secret-1")};
    platform::AuthUser manager, reader, colleague;
    // Declared in the order they are built on one another. Members are destroyed in reverse, so a
    // service goes before those that were handed to it.
    std::unique_ptr<ApiCallableFunctions> callable;
    std::unique_ptr<MetaFunctionsCaller> caller;
    std::unique_ptr<SocialCommerceSettingsService> settings;
    std::unique_ptr<SocialPresenceService> presence;
    std::unique_ptr<SocialAnalyticsService> analytics;
    std::unique_ptr<FacebookCarouselService> carousel;
    std::unique_ptr<MetaInstagramService> instagram;
};
