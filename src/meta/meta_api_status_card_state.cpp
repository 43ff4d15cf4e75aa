/*
 * Turns the last known Meta status and the last failure into the card's badge, message, rows and
 * main button. load() asks the set-up service, stores status, error and flags together and then
 * emits changed(). openSetup() hands the sheet a callback that starts a reload, and reloads once
 * more when the sheet closes, whether or not it called back. The coroutines and that callback
 * check a shared alive flag, as they may run after the card is gone.
 */
#include "meta/meta_api_status_card_state.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "meta/meta_client_error.h"
#include "meta/meta_api_setup_service.h"

MetaApiStatusCardState::MetaApiStatusCardState(MetaApiSetupService& setup, Boutique shop, std::function<void()> onChanged,
                                               OpenSetup openSetup, QObject* parent)
    : QObject(parent), setup_(setup), shop_(std::move(shop)), onChanged_(std::move(onChanged)), openSetup_(std::move(openSetup)) {}

MetaApiStatusCardState::~MetaApiStatusCardState() { *alive_ = false; }

QString MetaApiStatusCardState::badgeText() const {
    // The order decides: a failed reload keeps the previous status_, so a shop that was ready
    // still reads "OK" with loadError_ set. A missing configuration sets loadError_ too, so it is
    // asked before the general failure.
    if (ready()) return QStringLiteral("OK");
    if (notConfigured_) return AppTranslations::tr(QStringLiteral("meta_setup_badge_not_configured"));
    if (loadError_) return AppTranslations::tr(QStringLiteral("meta_setup_badge_unavailable"));
    return AppTranslations::tr(facebookConnected() ? QStringLiteral("meta_setup_badge_instagram_missing")
                                                   : QStringLiteral("meta_setup_badge_facebook_missing"));
}

QString MetaApiStatusCardState::messageKey() const {
    if (ready()) return QStringLiteral("meta_setup_card_ready");
    if (facebookConnected()) return QStringLiteral("meta_setup_card_instagram_pending");
    return QStringLiteral("meta_setup_card_facebook_pending");
}

MetaApiStatusCardState::Row MetaApiStatusCardState::facebookRow() const {
    const QString name = status_ ? status_->pageName.value_or(QString()) : QString();
    return {facebookConnected(), name.isEmpty() ? QStringLiteral("Facebook") : name};
}

MetaApiStatusCardState::Row MetaApiStatusCardState::instagramRow() const {
    const QString user = status_ ? status_->instagramUser.value_or(QString()) : QString();
    // A user "shop" reads "@shop"; without a name the platform's name stands alone, with no sign
    // before it.
    return {instagramConnected(), user.isEmpty() ? QStringLiteral("Instagram") : QLatin1Char('@') + user};
}

QString MetaApiStatusCardState::mainLabelKey() const {
    if (ready()) return QStringLiteral("meta_setup_card_edit");
    if (facebookConnected()) return QStringLiteral("meta_setup_card_continue");
    return QStringLiteral("meta_setup_card_connect_facebook");
}

QCoro::Task<void> MetaApiStatusCardState::load() {
    const std::shared_ptr<bool> alive = alive_;
    if (!*alive) co_return;
    loading_ = true;
    emit changed();
    std::optional<MetaApiSetupStatus> status;
    std::optional<QString> failure;
    bool unset = false;
    try {
        auto reading = setup_.loadStatus(shop_);
        status = co_await reading;
    } catch (...) {
        // Said on the card, its buttons usable: never a progress bar for ever.
        failure = MetaApiSetupService::failureText(std::current_exception());
        // Asked inside the catch block, because std::current_exception() is null once the
        // exception is no longer being handled.
        unset = metaNotConfigured(std::current_exception());
    }
    if (!*alive) co_return;
    if (status) status_ = std::move(status);
    loadError_ = std::move(failure);
    notConfigured_ = unset;
    loading_ = false;
    emit changed();
}

QCoro::Task<void> MetaApiStatusCardState::openSetup() {
    const std::shared_ptr<bool> alive = alive_;
    if (!*alive || !openSetup_) co_return;
    auto onSheetChanged = [alive, this] {
        if (!*alive) return;
        // The callback is a plain function and cannot await, so the reload is started in the
        // background and the card's owner is told without waiting for it.
        runInBackground(load(), logBackgroundFailure(QStringLiteral("Meta status card")));
        if (onChanged_) onChanged_();
    };
    auto showing = openSetup_(std::move(onSheetChanged));
    co_await showing;
    if (!*alive) co_return;
    auto reloading = load();
    co_await reloading;
}
