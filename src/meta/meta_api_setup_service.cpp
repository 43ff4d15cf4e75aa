/*
 * Reads a shop's Facebook and Instagram connection from its stored settings, tests it where it
 * can, and clears it on request. A status starts from the shop document read afresh and the
 * settings stored under its id; those settings decide which tests run, and names in the test
 * answers take the place of the stored ones. Nothing is kept between calls, but the services held
 * by reference must outlive this object and its running coroutines. failureText turns a caught
 * exception into the text the sheet and the card show.
 */
#include "meta/meta_api_setup_service.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "meta/facebook_carousel_service.h"
#include "meta/meta_client_error.h"
#include "meta/meta_facebook_oauth_service.h"
#include "meta/meta_instagram_service.h"
#include "social/social_commerce_settings.h"
#include "social/social_commerce_settings_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMetaApiSetup, "dorvik.meta.setup")

namespace {
bool metaSetupFilled(const std::optional<QString>& v) { return v && !v->isEmpty(); }
}  // namespace

MetaApiSetupService::MetaApiSetupService(docdb::Database db, WriteGuardService* guard, SocialCommerceSettingsService& settings,
                                         FacebookCarouselService& carousel, MetaInstagramService& instagram,
                                         MetaFacebookOAuthService& oauth)
    : db_(std::move(db)), guard_(guard), settings_(settings), carousel_(carousel), instagram_(instagram), oauth_(oauth) {}

QCoro::Task<std::optional<Boutique>> MetaApiSetupService::fetchBoutique(QString boutiqueId) const {
    if (boutiqueId.isEmpty()) co_return std::nullopt;
    const docdb::Source source = guard_ ? firestoreReadOptions(*guard_) : docdb::Source::Default;
    auto reading = Boutique::find(db_, boutiqueId).get(source);
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists()) co_return std::nullopt;
    const docdb::Map data = snap.data();
    // A document that exists but has no fields counts as missing, so fromJson is never given an
    // empty map.
    if (data.isEmpty()) co_return std::nullopt;
    co_return Boutique::fromJson(boutiqueId, data);
}

QCoro::Task<MetaApiSetupStatus> MetaApiSetupService::loadStatus(Boutique boutique) const {
    if (!boutique.id.isEmpty()) {
        auto fetching = fetchBoutique(boutique.id);
        std::optional<Boutique> fresh = co_await fetching;
        // A shop that is not found keeps the copy that was passed in, and the settings are still
        // read under its id.
        if (fresh) boutique = std::move(*fresh);
    }
    SocialCommerceSettings s = SocialCommerceSettings::defaults();
    if (!boutique.id.isEmpty()) {
        auto reading = settings_.get(boutique.id);
        s = co_await reading;
    }
    MetaApiSetupStatus status;
    const QString pageId = s.facebookPageId.value_or(QString());
    if (!pageId.isEmpty() && (s.facebookPageAccessTokenSet || s.metaFacebookUserAccessTokenSet)) {
        auto testing = carousel_.testPageAccess(boutique, pageId);
        const FacebookCarouselResult page = co_await testing;
        status.facebookConnected = page.ok;
        const QString tested = page.params.value(QStringLiteral("page"));
        // The name from the test wins when the answer carries one, even if the test failed;
        // otherwise the stored name is shown.
        status.pageName = page.params.contains(QStringLiteral("page")) ? std::optional<QString>(tested) : s.facebookPageName;
    } else {
        // A page stored without a token marker counts as connected: no test can be made.
        status.facebookConnected = !pageId.isEmpty();
        status.pageName = s.facebookPageName;
    }
    if (metaSetupFilled(s.instagramBusinessAccountId)) {
        // A stored account id is enough to run this test, but the link counts only if the test
        // answers ok.
        auto testing = instagram_.testConnection(boutique);
        const InstagramConnectionResult ig = co_await testing;
        status.instagramConnected = ig.ok;
        status.instagramUser = ig.username ? ig.username : s.instagramUsername;
    } else {
        status.instagramUser = s.instagramUsername;
    }
    co_return status;
}

QCoro::Task<bool> MetaApiSetupService::disconnectFacebookPage(QString boutiqueId) const {
    if (boutiqueId.isEmpty()) co_return false;
    try {
        // The settings go first: if clearing them throws, the native login is left as it was.
        auto clearing = settings_.clearFacebookConnection(boutiqueId);
        co_await clearing;
        auto leaving = oauth_.logoutNativeSession();
        co_await leaving;
    } catch (const std::exception& e) {
        qCWarning(lcMetaApiSetup) << "disconnection failed:" << e.what();
        co_return false;
    }
    co_return true;
}

// The pointer must hold an exception, since rethrowing a null one is undefined; the sheet and the
// card pass std::current_exception() from a catch block. MetaClientError is caught first so that
// its translated message is kept as it is.
QString MetaApiSetupService::failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const MetaClientError& e) {
        return e.message();
    } catch (const std::exception& e) {
        if (metaNotConfigured(std::current_exception())) return AppTranslations::tr(QStringLiteral("meta_facebook_oauth_not_configured"));
        return WriteGuardService::errorText(e);
    } catch (...) {
        return AppTranslations::tr(QStringLiteral("meta_facebook_oauth_failed"));
    }
}
