#pragma once

#include "session/boutique.h"
#include "social/social_commerce_settings.h"

#include <QCoro/QCoroTask>
#include <QString>

class SocialCommerceSettingsService;
class SocialPresenceService;
class SocialShareService;

// A shop's referral programme: its code, its tracked storefront link and the message that
// carries both. Nothing records a referral: the code and the tags travel with the message.
class SocialReferralService {
public:
    SocialReferralService(const SocialCommerceSettingsService& settings, const SocialPresenceService& presence, SocialShareService& share)
        : settings_(settings), presence_(presence), share_(share) {}

    // Four ASCII letters or digits of the name upper-cased ("SHOP" when fewer remain), then
    // four upper-case hex digits of a random version-4 UUID.
    static QString generateCode(const QString& shopName);

    // The settings unchanged when they hold a code. Otherwise the stored document is read first,
    // so that a code stored elsewhere is kept rather than replaced; only when none is stored is
    // one generated. Either way the programme is turned on and the copy saved.
    QCoro::Task<SocialCommerceSettings> ensureReferralCode(QString boutiqueId, QString shopName, SocialCommerceSettings settings) const;

    // The shop's address tagged for the campaign of the lower-cased code; an address that is
    // blank or does not parse comes back as it is.
    QString referralUrl(const Boutique& boutique, const QString& code) const;
    QString buildReferralMessage(const Boutique& boutique, const SocialCommerceSettings& settings) const;
    // The share sheet with the message, recorded as a "referral" share.
    QCoro::Task<void> shareReferralProgram(Boutique boutique, SocialCommerceSettings settings) const;

private:
    const SocialCommerceSettingsService& settings_;
    const SocialPresenceService& presence_;
    SocialShareService& share_;
};
