/*
 * Builds the texts for a shop, a product or a promotion, and sends them through the share sheet,
 * the browser opener or the clipboard. The usual order is to find the address or fail, send or
 * copy, then mark and count. The last step follows the wait, so an action that ends in an error is
 * not counted. Separate functions at the end finish a caption's text without sending anything.
 */
#include "social/social_share_service.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "platform/browser_launcher.h"
#include "platform/clipboard.h"
#include "platform/deployment_settings.h"
#include "platform/share_sheet.h"
#include "social/social_analytics_service.h"
#include "social/social_presence_service.h"

#include <QUrl>

namespace {
const QString ssSuccess = QStringLiteral("success");
}  // namespace

SocialShareService::SocialShareService(SocialPresenceService& presence, SocialAnalyticsService& analytics,
                                       platform::ShareSheet& sheet, platform::Clipboard& clipboard,
                                       platform::BrowserLauncher& browser, const platform::DeploymentSettings& settings,
                                       Notify notify)
    : presence_(presence), analytics_(analytics), sheet_(sheet), clipboard_(clipboard), browser_(browser), settings_(settings),
      notify_(std::move(notify)) {}

QString SocialShareService::shopDisplayName(const Boutique& boutique) { return SocialPresenceService::displayName(boutique); }

QString SocialShareService::publicPriceText(const Boutique& boutique, const Produit& produit) {
    if (!boutique.siteWeb.afficherPrix || !produit.includePrice) return tr(trKey("storefront_price_on_request"));
    // An online price replaces the normal one by being present, not by its size: an online 0 still
    // counts, and 4500 wins over 5000.
    const qint64 price = produit.prixVenteEnLigne ? *produit.prixVenteEnLigne : produit.prixVente;
    return Money::moneyFormat(docdb::Value(price), boutique.devise);
}

QString SocialShareService::buildShopMessage(const Boutique& boutique, const QString& url) {
    QStringList lines{trParams(QStringLiteral("social_share_shop_intro"), {{QStringLiteral("shop"), shopDisplayName(boutique)}})};
    const QString description = boutique.siteWeb.description.value_or(QString()).trimmed();
    if (!description.isEmpty()) lines << description;
    lines << url;
    // The trim drops the last line break when the address is empty.
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString SocialShareService::buildProductMessage(const Boutique& boutique, const Produit& produit, const QString& url) {
    const QString intro = trParams(QStringLiteral("social_share_product_intro"),
                                   {{QStringLiteral("product"), produit.nom},
                                    {QStringLiteral("price"), publicPriceText(boutique, produit)},
                                    {QStringLiteral("shop"), shopDisplayName(boutique)}});
    return intro.trimmed() + QLatin1Char('\n') + url;
}

QString SocialShareService::buildInstagramCaption(const Boutique& boutique) const {
    return trParams(QStringLiteral("ma_vitrine_ig_caption"),
                    {{QStringLiteral("shop"), shopDisplayName(boutique)}, {QStringLiteral("url"), presence_.shopUrl(boutique)}});
}

QString SocialShareService::buildPromotionMessage(const Boutique& boutique, const SocialPromotion& promotion) const {
    QString text = promotion.message.trimmed();
    // The promotion's own text is used without adding its discount or code; these enter only
    // through the default for a blank message.
    if (text.isEmpty())
        text = trParams(QStringLiteral("social_promotion_share_default"),
                        {{QStringLiteral("shop"), shopDisplayName(boutique)},
                         {QStringLiteral("promo"), promotion.discountLabel(boutique.devise)},
                         {QStringLiteral("code"), promotion.code}});
    return (text + QLatin1Char('\n') + presence_.shopUrl(boutique)).trimmed();
}

// The whole message is percent-encoded, or a & or # in it would end the text early: "a & b"
// becomes a%20%26%20b. The result is plain ASCII, so fromLatin1 loses nothing.
QString SocialShareService::whatsappAddress(const QString& message) const {
    return settings_.value(platform::Setting::whatsappClickToChatUrl) + QStringLiteral("?text=")
           + QString::fromLatin1(QUrl::toPercentEncoding(message));
}

QString SocialShareService::smsAddress(const QString& message) {
    return QStringLiteral("sms:?body=") + QString::fromLatin1(QUrl::toPercentEncoding(message));
}

QString SocialShareService::shareableShopUrl(const Boutique& boutique) const {
    const QString url = presence_.shopUrl(boutique);
    // No public host and no custom domain: there is nothing a customer could open, so nothing is
    // sent, marked or counted.
    if (url.isEmpty()) throw dorvik::Error(QString::fromLatin1(dorvik::Code::FailedPrecondition), trKey("storefront_address_not_configured"));
    return url;
}

// The same test as shareableShopUrl(), for callers that want an answer rather than an error.
bool SocialShareService::hasPublicAddress(const Boutique& boutique) const { return !presence_.shopUrl(boutique).isEmpty(); }

// An empty productId, the default, stands for a share that concerns no single product.
void SocialShareService::track(const Boutique& boutique, const QString& source, const QString& productId) {
    analytics_.trackShare(boutique.id, SocialPresenceService::entrepriseId(boutique), source, productId);
}

void SocialShareService::markShopSharedTracked(const Boutique& boutique, const QString& source) {
    // By now the link has been sent or copied; a shop without an id is just neither marked nor
    // counted.
    if (boutique.id.isEmpty()) return;
    presence_.markShopShared(boutique.id);
    track(boutique, source);
}

void SocialShareService::recordQrShared(const Boutique& boutique) { markShopSharedTracked(boutique, QStringLiteral("qr")); }

QCoro::Task<void> SocialShareService::copyText(QString text, QString messageKey) {
    clipboard_.setText(text);
    // notify_ may have been given empty, and calling an empty std::function throws.
    if (notify_) notify_(tr(messageKey), tr(ssSuccess));
    co_return;
}

QCoro::Task<void> SocialShareService::copyLink(QString url) {
    auto copying = copyText(url, trKey("social_link_copied"));
    co_await copying;
}

QCoro::Task<void> SocialShareService::shareShopLink(Boutique boutique, QString source) {
    // Comes first because it throws for a shop without an address, before the clipboard or the
    // sheet is touched.
    const QString url = shareableShopUrl(boutique);
    if (source == QStringLiteral("copy")) {
        auto copying = copyLink(url);
        co_await copying;
    } else {
        auto sharing = sheet_.shareText(buildShopMessage(boutique, url));
        co_await sharing;
    }
    markShopSharedTracked(boutique, source);
}

QCoro::Task<void> SocialShareService::shareShopViaWhatsApp(Boutique boutique) {
    const QString message = buildShopMessage(boutique, shareableShopUrl(boutique));
    // An error of the opener goes to the caller before anything is recorded.
    if (!browser_.open(QUrl(whatsappAddress(message), QUrl::StrictMode))) {
        auto sharing = sheet_.shareText(message);
        co_await sharing;
    }
    markShopSharedTracked(boutique, QStringLiteral("whatsapp"));
}

QCoro::Task<void> SocialShareService::shareShopViaSms(Boutique boutique) {
    const QString message = buildShopMessage(boutique, shareableShopUrl(boutique));
    bool opened = false;
    try {
        opened = browser_.open(QUrl(smsAddress(message), QUrl::StrictMode));
    } catch (const std::exception&) {
        // An error counts as a refusal here. The sheet is awaited after the block because C++ does
        // not allow co_await inside a catch handler.
        opened = false;
    }
    if (!opened) {
        auto sharing = sheet_.shareText(message);
        co_await sharing;
    }
    markShopSharedTracked(boutique, QStringLiteral("sms"));
}

QCoro::Task<void> SocialShareService::copyInstagramCaption(Boutique boutique) {
    // Called only for its error: without an address the caption would carry an empty link.
    shareableShopUrl(boutique);
    auto copying = copyText(buildInstagramCaption(boutique), trKey("ma_vitrine_ig_caption_copied"));
    co_await copying;
    markShopSharedTracked(boutique, QStringLiteral("instagram"));
}

QCoro::Task<void> SocialShareService::copyBioLink(Boutique boutique) {
    auto copying = copyText(presence_.buildBioLinkText(boutique), trKey("ma_vitrine_bio_copied"));
    co_await copying;
    markShopSharedTracked(boutique, QStringLiteral("bio"));
}

QCoro::Task<void> SocialShareService::shareText(Boutique boutique, QString source, QString text) {
    auto sharing = sheet_.shareText(text);
    co_await sharing;
    // A shop without an id still gets its share sheet; only the record is left out.
    if (!boutique.id.isEmpty()) track(boutique, source);
}

QCoro::Task<void> SocialShareService::shareProductLink(Boutique boutique, Produit produit) {
    // The product link is built separately; this call just stops the action when the shop has no
    // address.
    shareableShopUrl(boutique);
    auto copying = copyLink(presence_.productUrl(boutique, produit));
    co_await copying;
    // The link is already copied; marking and counting need both ids.
    if (boutique.id.isEmpty() || produit.id.isEmpty()) co_return;
    presence_.markProductShared(boutique.id, produit.id);
    track(boutique, QStringLiteral("copy"), produit.id);
}

QCoro::Task<void> SocialShareService::sharePromotion(Boutique boutique, SocialPromotion promotion) {
    const QString source = promotion.canal == QStringLiteral("all") ? QStringLiteral("instagram") : promotion.canal;
    auto sharing = shareText(boutique, source, buildPromotionMessage(boutique, promotion));
    co_await sharing;
}

namespace SocialCaptionEnhancerService {

// The type is compared exactly, accents and capitals included; an unset or unlisted type gets the
// last set.
QStringList hashtagsFor(const Boutique& boutique) {
    const QString type = boutique.typeActivite.value_or(QString());
    if (type == QStringLiteral("Restauration")) return {QStringLiteral("#Restaurant"), QStringLiteral("#MenuDuJour"), QStringLiteral("#Food")};
    if (type == QStringLiteral("Boutique de vêtements & mode"))
        return {QStringLiteral("#Mode"), QStringLiteral("#Style"), QStringLiteral("#Nouveauté")};
    if (type == QStringLiteral("Salon de coiffure & esthétique"))
        return {QStringLiteral("#Beauté"), QStringLiteral("#Coiffure"), QStringLiteral("#Soin")};
    if (type == QStringLiteral("Commerce générale")) return {QStringLiteral("#Shopping"), QStringLiteral("#Boutique"), QStringLiteral("#Promo")};
    return {QStringLiteral("#Shopping"), QStringLiteral("#Local"), QStringLiteral("#Dorvik")};
}

// Leading spaces stay, so an indented line keeps its shape; a line of spaces alone becomes empty
// and is dropped. From "Promo  ", a blank line and "  -20 %" come two lines, "Promo" and "  -20
// %".
QString polishLines(const QString& text) {
    QStringList kept;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
        if (!line.isEmpty()) kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

QString enhance(const Boutique& boutique, const QString& text) {
    QString out = text.trimmed();
    // Stops here so that a blank caption does not turn into hashtags alone.
    if (out.isEmpty()) return out;
    // Lower-cased for the search only; out keeps its capitals.
    const QString lower = out.toLower();
    if (!lower.contains(QStringLiteral("instagram")) && !lower.contains(QStringLiteral("vitrine")))
        out += QStringLiteral("\n\nDécouvrez sur Instagram");
    const QStringList tags = hashtagsFor(boutique);
    // One # anywhere keeps the tags out, which with the test above makes a second run change
    // nothing.
    if (!tags.isEmpty() && !out.contains(QLatin1Char('#'))) out += QStringLiteral("\n\n") + tags.mid(0, 3).join(QLatin1Char(' '));
    // Also removes the blank lines added above: "Nouvelle collection" ends as three lines, the
    // text, the Instagram line and the tags.
    return polishLines(out);
}

// The trim takes off the leading spaces that polishLines() would keep on the first line.
QString enhanceSms(const QString& text) { return polishLines(text.trimmed()); }

}  // namespace SocialCaptionEnhancerService
