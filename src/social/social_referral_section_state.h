#pragma once

#include "docdb/database.h"
#include "session/boutique.h"
#include "social/social_commerce_settings.h"
#include "social/social_referral_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class SessionUserSource;
class SocialShareService;

// The referral card's state: the shop's settings followed live, the switch, the reward, the code
// and its copy and share, without widgets.
class SocialReferralSectionState : public QObject {
    Q_OBJECT
public:
    SocialReferralSectionState(SocialCommerceSettingsService& settings, const SocialPresenceService& presence, SocialShareService& share,
                               const SessionUserSource& session, Boutique shop, QObject* parent = nullptr);
    ~SocialReferralSectionState() override;

    const Boutique& shop() const { return shop_; }
    bool hasShop() const { return !shop_.id.isEmpty(); }
    // The defaults until the first value arrives and after a listener error.
    const SocialCommerceSettings& settings() const { return settings_; }
    bool canManage() const;
    // Changes wait for the document: saving the defaults shown before it arrives would put a new
    // code over a stored one and clear the fields the card does not show.
    bool loaded() const { return loaded_; }
    bool busy() const { return busy_; }
    bool canCopy() const { return !settings_.referralCode.isEmpty(); }
    QString codeLine() const;
    QString message() const { return referral_.buildReferralMessage(shop_, settings_); }

    // Denied without the right to manage the networks; ignored before the document arrives
    // and while a code is being made.
    enum class Outcome { done, ignored, denied };
    QCoro::Task<Outcome> setEnabled(bool on);
    Outcome submitReward(const QString& text);
    QCoro::Task<void> copy();
    // A code is generated and stored first when none is; a tap while a share is under way is
    // ignored.
    QCoro::Task<Outcome> share();

signals:
    void changed();

private:
    Outcome mayChange() const;

    SocialCommerceSettingsService& settingsService_;
    SocialShareService& share_;
    const SessionUserSource& session_;
    SocialReferralService referral_;
    Boutique shop_;
    SocialCommerceSettings settings_ = SocialCommerceSettings::defaults();
    docdb::ListenerRegistration watch_;
    bool loaded_ = false;
    bool busy_ = false;
};
