/*
 * Drives the set-up sheet through its asynchronous actions: load the status, log in to Facebook,
 * link Instagram, disconnect. An action raises its own flag, awaits a service, lowers the flag and
 * then calls loadStatus, so what the sheet shows comes from a fresh read and not from the action's
 * answer. The four flags together make busy(), which keeps a second user action out. The actions
 * hold their own copy of the shared alive_ flag and check it after an await before they touch a
 * member again.
 */
#include "meta/meta_api_setup_sheet_state.h"

#include "foundation/app_translations.h"
#include "meta/instagram_connection_result.h"
#include "meta/meta_api_setup_service.h"
#include "meta/meta_facebook_oauth_service.h"
#include "meta/meta_instagram_service.h"
#include "meta/meta_oauth_feedback.h"

namespace {

// The login's page chooser: a sheet closed meanwhile chooses nothing.
QCoro::Task<std::optional<QString>> metaSetupChoose(std::shared_ptr<bool> alive, MetaApiSetupSheetState* state,
                                                    QList<MetaFacebookOAuthPageOption> pages) {
    // Read through the shared flag before state is used, because the login may ask for a page
    // after the sheet object has been destroyed.
    if (!*alive) co_return std::nullopt;
    auto picking = state->pickOAuthPage(std::move(pages));
    std::optional<QString> chosen = co_await picking;
    co_return chosen;
}

}  // namespace

MetaApiSetupSheetState::MetaApiSetupSheetState(Services services, Boutique shop, std::function<void()> onChanged, Ports ports,
                                               QObject* parent)
    : QObject(parent), services_(std::move(services)), given_(std::move(shop)), onChanged_(std::move(onChanged)), ports_(std::move(ports)) {}

// Coroutines still suspended share this flag and see it turn false; without that they would resume
// and use a destroyed object.
MetaApiSetupSheetState::~MetaApiSetupSheetState() { *alive_ = false; }

void MetaApiSetupSheetState::close() { *alive_ = false; }

void MetaApiSetupSheetState::set(bool& flag, bool on) {
    if (flag == on) return;
    flag = on;
    emit changed();
}

MetaApiSetupSheetState::Chip MetaApiSetupSheetState::instagramChip() const {
    if (instagramConnected()) return Chip::done;
    // Instagram is linked through the page, so this step stays idle until Facebook is connected
    // and only then becomes the current one.
    return facebookConnected() ? Chip::current : Chip::idle;
}

QString MetaApiSetupSheetState::allOkText() const {
    const MetaApiSetupStatus s = status_.value_or(MetaApiSetupStatus{});
    return trParams(QStringLiteral("meta_setup_all_ok"),
                    {{QStringLiteral("page"), s.pageName.value_or(QString())}, {QStringLiteral("instagram"), s.instagramUser.value_or(QString())}});
}

QCoro::Task<void> MetaApiSetupSheetState::loadStatus() {
    const std::shared_ptr<bool> alive = alive_;
    if (!*alive) co_return;
    set(loading_, true);
    MetaApiSetupService& setup = services_.setup;
    // Worked on as a local and stored only together with a status, so active_ and status_ come
    // from the same load.
    Boutique shop = given_;
    std::optional<MetaApiSetupStatus> status;
    std::optional<QString> failure;
    try {
        auto fetching = setup.fetchBoutique(given_.id);
        std::optional<Boutique> fresh = co_await fetching;
        if (!*alive) co_return;
        if (fresh) shop = std::move(*fresh);
        auto computing = setup.loadStatus(shop);
        status = co_await computing;
    } catch (...) {
        // Said with a retry, so the sheet never spins for ever on a status it cannot have.
        failure = MetaApiSetupService::failureText(std::current_exception());
    }
    if (!*alive) co_return;
    // After a failure the previous shop and status stay in place beside the new loadError_; a load
    // that works clears the error, because failure is then empty.
    if (status) {
        active_ = std::move(shop);
        status_ = std::move(status);
    }
    loadError_ = std::move(failure);
    loading_ = false;
    emit changed();
}

QCoro::Task<void> MetaApiSetupSheetState::connectFacebook() {
    const std::shared_ptr<bool> alive = alive_;
    if (!*alive || busy()) co_return;
    // The id is copied before the first await, since activeBoutique() returns a reference into a
    // member that a reload replaces.
    const QString id = activeBoutique().id;
    if (id.isEmpty()) co_return;
    set(connectingFacebook_, true);
    // The service takes the feedback by reference for the whole login; this copy in the coroutine
    // frame keeps it alive if the sheet is destroyed meanwhile.
    const std::shared_ptr<MetaOAuthFeedback> feedback = services_.feedback;
    MetaFacebookOAuthService::Chooser chooser = [alive, self = this](QList<MetaFacebookOAuthPageOption> pages) {
        return metaSetupChoose(alive, self, std::move(pages));
    };
    auto flow = services_.oauth.connectWithFacebook(id, std::move(chooser), *feedback);
    const bool connected = co_await flow;
    if (!*alive) co_return;
    set(connectingFacebook_, false);
    if (!connected) {
        // If the login failed, it has already shown its error through the feedback, so only the
        // status is read again.
        auto reloading = loadStatus();
        co_await reloading;
        co_return;
    }
    if (onChanged_) onChanged_();
    // The callback is outside code and may have closed the sheet.
    if (!*alive) co_return;
    auto reloading = loadStatus();
    co_await reloading;
    // The new page's Instagram account follows without a further tap.
    if (*alive && facebookConnected() && !instagramConnected()) {
        // Silent, so a page whose Instagram account cannot be linked raises no error straight
        // after a successful login.
        auto linking = connectInstagram(true);
        co_await linking;
    }
}

QCoro::Task<std::optional<QString>> MetaApiSetupSheetState::pickOAuthPage(QList<MetaFacebookOAuthPageOption> pages) {
    if (pages.isEmpty() || !ports_.choosePage) co_return std::nullopt;
    auto choosing = ports_.choosePage(std::move(pages));
    std::optional<QString> chosen = co_await choosing;
    co_return chosen;
}

QCoro::Task<void> MetaApiSetupSheetState::connectInstagram(bool silent) {
    const std::shared_ptr<bool> alive = alive_;
    const std::shared_ptr<MetaOAuthFeedback> feedback = services_.feedback;
    // The silent call follows on from connectFacebook and skips the busy check; a tap is refused
    // while another action runs.
    if (!silent && busy()) co_return;
    if (!facebookConnected()) {
        if (!silent && *alive) feedback->showError(T("meta_instagram_facebook_required"), T("error"));
        co_return;
    }
    if (!*alive) co_return;
    set(connectingInstagram_, true);
    InstagramConnectionResult result;
    try {
        auto linking = services_.instagram.discoverAndSave(activeBoutique());
        result = co_await linking;
    } catch (...) {
        // An unreadable settings document would otherwise leave the sheet busy for good.
        result = InstagramConnectionResult::refused(QStringLiteral("meta_instagram_discover_failed"),
                                                    MetaApiSetupService::failureText(std::current_exception()));
    }
    if (!*alive) co_return;
    set(connectingInstagram_, false);
    auto reloading = loadStatus();
    co_await reloading;
    if (!*alive) co_return;
    if (result.ok) {
        if (onChanged_) onChanged_();
        if (!*alive) co_return;
        // A tap gets the service's own message; the silent link speaks only when the reloaded
        // status is ready, and then with that status's names.
        if (!silent) feedback->showSuccess(trParams(result.messageKey, result.params), T("success"));
        else if (ready()) feedback->showSuccess(allOkText(), T("success"));
        co_return;
    }
    if (silent) co_return;
    QString message = T(result.messageKey);
    if (result.rawError) message += QLatin1Char('\n') + *result.rawError;
    feedback->showError(message, T("error"));
}

QCoro::Task<void> MetaApiSetupSheetState::disconnectFacebook() {
    const std::shared_ptr<bool> alive = alive_;
    if (!*alive || busy() || !ports_.confirmDisconnect) co_return;
    const std::shared_ptr<MetaOAuthFeedback> feedback = services_.feedback;
    auto asking = ports_.confirmDisconnect();
    const bool confirmed = co_await asking;
    // No flag is raised while the confirmation is open, so another action may have begun in the
    // meantime; busy() is therefore asked again.
    if (!confirmed || !*alive || busy()) co_return;
    set(disconnecting_, true);
    auto clearing = services_.setup.disconnectFacebookPage(activeBoutique().id);
    const bool cleared = co_await clearing;
    if (!*alive) co_return;
    set(disconnecting_, false);
    auto reloading = loadStatus();
    co_await reloading;
    if (!*alive) co_return;
    if (cleared) {
        if (onChanged_) onChanged_();
        if (!*alive) co_return;
        feedback->showSuccess(T("meta_facebook_disconnect_success"), T("success"));
    } else {
        feedback->showError(T("meta_facebook_disconnect_failed"), T("error"));
    }
}
