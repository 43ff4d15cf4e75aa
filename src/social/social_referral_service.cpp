/*
 * Makes a shop's code, tags its address with it and puts both into the message that is shared. The
 * code has to be settled first, through ensureReferralCode(): the message takes whatever the
 * settings hold, even an empty code. The shop address comes from presence_, and the share sheet is
 * reached through share_.
 */
#include "social/social_referral_service.h"

#include "foundation/app_translations.h"
#include "foundation/storefront_urls.h"
#include "social/social_commerce_settings_service.h"
#include "social/social_presence_service.h"
#include "social/social_share_service.h"

#include <QUuid>

#include <stdexcept>

// Other characters are dropped before counting: "Le Café 24" leaves LECAF24 and gives LECA, while
// "Été" leaves one letter and gives SHOP.
QString SocialReferralService::generateCode(const QString& shopName) {
    QString kept;
    for (const QChar c : shopName) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) kept += c;
    }
    kept = kept.toUpper();
    const QString prefix = kept.size() < 4 ? QStringLiteral("SHOP") : kept.left(4);
    // These digits stand before the UUID's fixed version digit, so all four are random: 65,536
    // suffixes for a prefix.
    const QString suffix = QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toUpper();
    return prefix + suffix;
}

// The parameters are taken by value because the coroutine still reads them after its wait.
QCoro::Task<SocialCommerceSettings> SocialReferralService::ensureReferralCode(QString boutiqueId, QString shopName,
                                                                               SocialCommerceSettings settings) const {
    if (!settings.referralCode.isEmpty()) co_return settings;
    auto reading = settings_.get(boutiqueId);
    const SocialCommerceSettings stored = co_await reading;
    const QString code = stored.referralCode.isEmpty() ? generateCode(shopName) : stored.referralCode;
    // Only the code comes from the stored document; the other fields are the caller's.
    SocialCommerceSettings out = settings.copyWith({.referralEnabled = true, .referralCode = code});
    settings_.save(boutiqueId, out);
    co_return out;
}

QString SocialReferralService::referralUrl(const Boutique& boutique, const QString& code) const {
    const QString address = presence_.shopUrl(boutique);
    if (address.trimmed().isEmpty()) return address;
    try {
        return StorefrontService::appendUtmParams(address, code.toLower(), QStringLiteral("parrainage"));
    } catch (const std::invalid_argument&) {
        return address;
    }
}

QString SocialReferralService::buildReferralMessage(const Boutique& boutique, const SocialCommerceSettings& settings) const {
    const QString reward = settings.referralRewardLabel.trimmed();
    return trParams(trKey("social_referral_share_message"),
                    {{QStringLiteral("shop"), SocialShareService::shopDisplayName(boutique)},
                     {QStringLiteral("reward"), reward.isEmpty() ? tr(trKey("social_referral_default_reward")) : reward},
                     {QStringLiteral("code"), settings.referralCode},
                     {QStringLiteral("url"), referralUrl(boutique, settings.referralCode)}});
}

QCoro::Task<void> SocialReferralService::shareReferralProgram(Boutique boutique, SocialCommerceSettings settings) const {
    // Built before the shop is moved into the call below.
    const QString message = buildReferralMessage(boutique, settings);
    auto sharing = share_.shareText(std::move(boutique), QStringLiteral("referral"), message);
    co_await sharing;
}
