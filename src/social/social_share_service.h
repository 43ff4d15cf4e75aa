#pragma once

#include "catalogue/produit.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class SocialAnalyticsService;
class SocialPresenceService;
namespace platform {
class BrowserLauncher;
class Clipboard;
class DeploymentSettings;
class ShareSheet;
}  // namespace platform

// The one set of share and copy actions of a shop, a product or a promotion: share sheet,
// WhatsApp click-to-chat, SMS link or clipboard. Each is recorded as a share with its source;
// the shop and product ones also mark this device's checklist.
class SocialShareService {
public:
    // The success toast: its message and title, both translated.
    using Notify = std::function<void(const QString& message, const QString& title)>;
    SocialShareService(SocialPresenceService& presence, SocialAnalyticsService& analytics, platform::ShareSheet& sheet,
                       platform::Clipboard& clipboard, platform::BrowserLauncher& browser,
                       const platform::DeploymentSettings& settings, Notify notify);

    static QString shopDisplayName(const Boutique& boutique);
    // The product's price as the public sees it, or "storefront_price_on_request" when the shop
    // or the product hides prices.
    static QString publicPriceText(const Boutique& boutique, const Produit& produit);
    static QString buildShopMessage(const Boutique& boutique, const QString& url);
    static QString buildProductMessage(const Boutique& boutique, const Produit& produit, const QString& url);
    QString buildInstagramCaption(const Boutique& boutique) const;
    QString buildPromotionMessage(const Boutique& boutique, const SocialPromotion& promotion) const;
    QString whatsappAddress(const QString& message) const;
    static QString smsAddress(const QString& message);

    // "copy": the shop address on the clipboard; any other source: the share sheet with the
    // shop message. Then the shop is marked and the share recorded.
    QCoro::Task<void> shareShopLink(Boutique boutique, QString source = QStringLiteral("instagram"));
    // The opener's refusal falls back to the share sheet; its error reaches the caller and
    // records nothing.
    QCoro::Task<void> shareShopViaWhatsApp(Boutique boutique);
    // A refusal or an error of the opener falls back to the share sheet; recorded in both cases.
    QCoro::Task<void> shareShopViaSms(Boutique boutique);
    QCoro::Task<void> copyInstagramCaption(Boutique boutique);
    QCoro::Task<void> copyBioLink(Boutique boutique);
    QCoro::Task<void> copyLink(QString url);
    QCoro::Task<void> copyText(QString text, QString messageKey);
    // The share sheet, then a record with the source; no mark.
    QCoro::Task<void> shareText(Boutique boutique, QString source, QString text);
    QCoro::Task<void> shareProductLink(Boutique boutique, Produit produit);
    // The promotion's message (or the default text) with the shop address; the source is its
    // channel, "instagram" for every channel.
    QCoro::Task<void> sharePromotion(Boutique boutique, SocialPromotion promotion);
    // The shop's QR code copied or saved from its dialog: marked and recorded as "qr". Opening
    // the dialog alone counts for nothing.
    void recordQrShared(const Boutique& boutique);

    // The shop's public address; a dorvik::Error ("storefront_address_not_configured") when the
    // deployment has no public host and the shop no custom domain. Each shop share starts here.
    QString shareableShopUrl(const Boutique& boutique) const;
    bool hasPublicAddress(const Boutique& boutique) const;

private:
    void markShopSharedTracked(const Boutique& boutique, const QString& source);
    void track(const Boutique& boutique, const QString& source, const QString& productId = QString());

    SocialPresenceService& presence_;
    SocialAnalyticsService& analytics_;
    platform::ShareSheet& sheet_;
    platform::Clipboard& clipboard_;
    platform::BrowserLauncher& browser_;
    const platform::DeploymentSettings& settings_;
    Notify notify_;
};

// Finishes a caption: an Instagram line unless it speaks of Instagram or the storefront, three
// hashtags of the shop's kind unless it has one, no blank lines or trailing spaces.
namespace SocialCaptionEnhancerService {
QString enhance(const Boutique& boutique, const QString& text);
// An SMS is only tidied: no Instagram line and no hashtags, which a text message cannot follow.
QString enhanceSms(const QString& text);
QString polishLines(const QString& text);
QStringList hashtagsFor(const Boutique& boutique);
}  // namespace SocialCaptionEnhancerService
