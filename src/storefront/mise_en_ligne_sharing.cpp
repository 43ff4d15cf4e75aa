/*
 * Runs the shares of the wizard's last step and remembers which channels were used. The three
 * message channels go through runShare, which sets the channel's flag only once the share has
 * ended without an error; the QR code and the carousel are marked by their own calls. These flags
 * live as long as the object, and anyShared joins them with what the presence service knows of the
 * shop.
 */
#include "storefront/mise_en_ligne_sharing.h"

#include "foundation/app_translations.h"
#include "foundation/error_texts.h"
#include "session/boutique.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"

#include <QPointer>

// The shop is held by reference: it must outlive this object, and later changes to it are used by
// the next share.
MiseEnLigneSharing::MiseEnLigneSharing(SocialPresenceService* presence, SocialShareService* share, const Boutique& shop,
                                       std::function<QString()> previewUrl, QObject* parent)
    : QObject(parent), presence_(presence), share_(share), shop_(shop), previewUrl_(std::move(previewUrl)) {}

bool MiseEnLigneSharing::shopShared() const { return presence_ && presence_->hasSharedShop(shop_.id); }

bool MiseEnLigneSharing::anyShared() const {
    return shopShared() || sharedWhatsapp_ || sharedSms_ || sharedInstagram_ || shownQr_ || postedCarousel_;
}

QString MiseEnLigneSharing::finishKey() const {
    return anyShared() ? trKey("ma_vitrine_finish") : trKey("ma_vitrine_finish_without_share");
}

// The flag is a pointer to member, so one method serves the three channels. An exception is passed
// on through failed and leaves the flag as it was; if the object is gone after the wait, nothing
// is marked or emitted.
QCoro::Task<void> MiseEnLigneSharing::runShare(QCoro::Task<void> sharing, bool MiseEnLigneSharing::*flag) {
    QPointer<MiseEnLigneSharing> self(this);
    try {
        co_await sharing;
    } catch (...) {
        // The services tell their own outcomes; only an opener's error comes this far.
        if (self) emit failed(ErrorTexts::shown(std::current_exception()));
        co_return;
    }
    if (!self) co_return;
    this->*flag = true;
    emit changed();
}

QCoro::Task<void> MiseEnLigneSharing::shareWhatsapp() {
    if (!share_) co_return;
    QCoro::Task<void> t = runShare(share_->shareShopViaWhatsApp(shop_), &MiseEnLigneSharing::sharedWhatsapp_);
    co_await t;
}

QCoro::Task<void> MiseEnLigneSharing::shareSms() {
    if (!share_) co_return;
    QCoro::Task<void> t = runShare(share_->shareShopViaSms(shop_), &MiseEnLigneSharing::sharedSms_);
    co_await t;
}

QCoro::Task<void> MiseEnLigneSharing::copyInstagramCaption() {
    if (!share_) co_return;
    QCoro::Task<void> t = runShare(share_->copyInstagramCaption(shop_), &MiseEnLigneSharing::sharedInstagram_);
    co_await t;
}

// With a presence service its answer stands even when empty; the preview address is not used as a
// second choice.
QString MiseEnLigneSharing::showQr() const { return presence_ ? presence_->shopUrl(shop_) : previewUrl_(); }

// Without a share service there is nothing to record, but the step still shows the QR code as
// used.
void MiseEnLigneSharing::qrShared() {
    if (share_) share_->recordQrShared(shop_);
    shownQr_ = true;
    emit changed();
}

void MiseEnLigneSharing::markCarouselUsed() {
    postedCarousel_ = true;
    emit changed();
}
