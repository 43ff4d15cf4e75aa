/*
 * Keeps a local copy of one shop's settings, filled by a listener, and turns the user's actions
 * into a save, a new code, a copy or a share. Saves do not touch the local copy: a change shows
 * once the listener delivers it. Two flags hold actions back: loaded_, which the listener sets and
 * clears, and busy_, held while a code or a share is awaited.
 */
#include "social/social_referral_section_state.h"

#include "foundation/app_translations.h"
#include "roles/user_action.h"
#include "session/session_user_source.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_share_service.h"

#include <QPointer>

SocialReferralSectionState::SocialReferralSectionState(SocialCommerceSettingsService& settings, const SocialPresenceService& presence,
                                                       SocialShareService& share, const SessionUserSource& session, Boutique shop,
                                                       QObject* parent)
    : QObject(parent), settingsService_(settings), share_(share), session_(session), referral_(settings, presence, share),
      shop_(std::move(shop)) {
    if (!hasShop()) return;
    QPointer<SocialReferralSectionState> self(this);
    watch_ = settingsService_.watch(
        shop_.id,
        [self](const SocialCommerceSettings& value) {
            if (!self) return;
            self->settings_ = value;
            self->loaded_ = true;
            emit self->changed();
        },
        [self](const QString&) {
            if (!self) return;
            // Going back to the defaults must also clear loaded_, or the next save would write
            // them over the stored document.
            self->settings_ = SocialCommerceSettings::defaults();
            self->loaded_ = false;
            emit self->changed();
        });
}

SocialReferralSectionState::~SocialReferralSectionState() { watch_.remove(); }

bool SocialReferralSectionState::canManage() const { return session_.can(UserAction::gererReseaux); }

QString SocialReferralSectionState::codeLine() const {
    if (settings_.referralCode.isEmpty()) return QString();
    return AppTranslations::tr(trKey("social_referral_code")) + QStringLiteral(": ") + settings_.referralCode;
}

// The right is checked first, so a user without it gets denied even before the document arrives.
// Here done only means that the change may go ahead.
SocialReferralSectionState::Outcome SocialReferralSectionState::mayChange() const {
    if (!canManage()) return Outcome::denied;
    if (!loaded_ || busy_) return Outcome::ignored;
    return Outcome::done;
}

QCoro::Task<SocialReferralSectionState::Outcome> SocialReferralSectionState::setEnabled(bool on) {
    if (const Outcome may = mayChange(); may != Outcome::done) co_return may;
    SocialCommerceSettings next = settings_.copyWith({.referralEnabled = on});
    // Switching off, or on with a code present, needs no wait and is saved at once. Only on with
    // an empty code goes further.
    if (!on || !next.referralCode.isEmpty()) {
        settingsService_.save(shop_.id, next);
        co_return Outcome::done;
    }
    // The service saves what it returns, with the programme on.
    busy_ = true;
    emit changed();
    QPointer<SocialReferralSectionState> self(this);
    auto ensuring = referral_.ensureReferralCode(shop_.id, shop_.nom, next);
    // The error is held back so that busy_ is cleared and changed() sent before it reaches the
    // caller; otherwise the card would stay blocked.
    std::exception_ptr failed;
    try {
        co_await ensuring;
    } catch (...) {
        failed = std::current_exception();
    }
    if (self) {
        self->busy_ = false;
        emit self->changed();
    }
    if (failed) std::rethrow_exception(failed);
    co_return Outcome::done;
}

// The text is saved as typed; buildReferralMessage() trims it and puts the default reward in place
// of a blank one.
SocialReferralSectionState::Outcome SocialReferralSectionState::submitReward(const QString& text) {
    if (const Outcome may = mayChange(); may != Outcome::done) return may;
    settingsService_.save(shop_.id, settings_.copyWith({.referralRewardLabel = text}));
    return Outcome::done;
}

QCoro::Task<void> SocialReferralSectionState::copy() {
    if (!canCopy()) co_return;
    auto copying = share_.copyText(message(), trKey("social_caption_copied"));
    co_await copying;
}

QCoro::Task<SocialReferralSectionState::Outcome> SocialReferralSectionState::share() {
    if (busy_) co_return Outcome::ignored;
    SocialCommerceSettings current = settings_;
    // Sharing an existing code needs no right to manage; only making one changes the document and
    // goes through mayChange().
    if (current.referralCode.isEmpty()) {
        if (const Outcome may = mayChange(); may != Outcome::done) co_return may;
    }
    const Boutique shop = shop_;
    QPointer<SocialReferralSectionState> self(this);
    // Busy until the share sheet is done: a second tap would make a second code or a second share.
    busy_ = true;
    emit changed();
    std::exception_ptr failed;
    try {
        if (current.referralCode.isEmpty()) {
            auto ensuring = referral_.ensureReferralCode(shop.id, shop.nom, current);
            current = co_await ensuring;
        }
        // referral_ belongs to this object; once it is gone, no sheet is opened.
        if (self) {
            auto sharing = referral_.shareReferralProgram(shop, current);
            co_await sharing;
        }
    } catch (...) {
        failed = std::current_exception();
    }
    if (!self) co_return Outcome::ignored;
    busy_ = false;
    emit changed();
    if (failed) std::rethrow_exception(failed);
    co_return Outcome::done;
}
