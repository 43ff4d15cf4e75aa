/*
 * Turns stored promotion maps into SocialPromotion values and back, judges whether a promotion
 * applies to an amount at a given time, and works out the discount. Reading is lenient with
 * numbers and texts but strict with the two dates. CouponService chains the checks for a cart:
 * first the rule that fails, then the discount. InfluencerPromoShare builds the link and the text
 * a customer receives, using the same capitalised code that is stored.
 */
#include "sale/social_promotion.h"

#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/storefront_urls.h"
#include "platform/deployment_settings.h"
#include "orders/social_promotion_keys.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// A stored value read as text and parsed as a whole number; reals read as 0 on purpose.
qint64 wholeNumber(const docdb::Value& v) {
    QString text;
    if (v.isInt()) text = QString::number(v.toInt());
    else if (v.isString()) text = v.toString();
    else return 0;
    // Text that is not entirely a whole number, such as "12.5" or an empty text, gives 0.
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
}

// Null is a valid "no date" and clears out. The false result is kept for a value of another type,
// which makes fromFirestore give up on the promotion.
bool readDate(const docdb::Value& v, std::optional<QDateTime>& out) {
    if (v.isNull()) { out.reset(); return true; }
    if (!v.isTimestamp()) return false;
    out = v.toDateTime();
    return true;
}

QString optionalText(const docdb::Value& v) {
    if (v.isNull()) return QString();
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

// An empty date becomes the removal marker rather than null, so a merge drops the stored field. A
// write that is not a merge has to strip these markers first.
docdb::Value dateOrRemove(const std::optional<QDateTime>& d) {
    if (!d) return docdb::FieldValue::deleteField();
    return docdb::Value(docdb::Timestamp::fromDateTime(*d));
}
// Blank text counts as absent: "  " gives the removal marker, and " Awa " is stored as "Awa".
docdb::Value textOrRemove(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() ? docdb::FieldValue::deleteField() : docdb::Value(t);
}
}  // namespace

std::optional<SocialPromotion> SocialPromotion::fromFirestore(const QString& id, const docdb::Map& map) {
    SocialPromotion p;
    p.id = id;
    p.titre = optionalText(map.value(SocialPromotionKeys::titre));
    const QString canal = optionalText(map.value(SocialPromotionKeys::canal));
    // An absent or null canal keeps the default "all". Assigning the converted text directly would
    // replace it with an empty one.
    if (map.contains(SocialPromotionKeys::canal) && !map.value(SocialPromotionKeys::canal).isNull()) p.canal = canal;
    p.message = optionalText(map.value(SocialPromotionKeys::message));
    p.influenceurNom = optionalText(map.value(SocialPromotionKeys::influenceurNom));
    // Codes are trimmed and capitalised on reading and writing alike, so " awa10 " and "AWA10" are
    // the same coupon.
    p.code = optionalText(map.value(SocialPromotionKeys::code)).trimmed().toUpper();
    // Anything but exactly "fixed" is treated as a percentage.
    p.type = map.value(SocialPromotionKeys::type).toString() == QStringLiteral("fixed") ? QStringLiteral("fixed")
                                                                                     : QStringLiteral("percent");
    const docdb::Value actif = map.value(SocialPromotionKeys::actif);
    // Only a stored false switches a promotion off. A missing, null or non-boolean value leaves it
    // active.
    p.actif = !(actif.isBool() && !actif.toBool());
    p.valeur = wholeNumber(map.value(SocialPromotionKeys::valeur));
    p.montantMinimum = wholeNumber(map.value(SocialPromotionKeys::montantMinimum));
    p.utilisationMax = int(wholeNumber(map.value(SocialPromotionKeys::utilisationMax)));
    p.utilisations = int(wholeNumber(map.value(SocialPromotionKeys::utilisations)));
    p.commandesAttribuees = wholeNumber(map.value(SocialPromotionKeys::commandesAttribuees));
    p.caAttribue = wholeNumber(map.value(SocialPromotionKeys::caAttribue));
    p.reductionsAccordees = wholeNumber(map.value(SocialPromotionKeys::reductionsAccordees));
    if (!readDate(map.value(SocialPromotionKeys::dateDebut), p.dateDebut)) return std::nullopt;
    if (!readDate(map.value(SocialPromotionKeys::dateFin), p.dateFin)) return std::nullopt;
    return p;
}

// The result is meant for a merge as it stands. It carries utilisations, which a caller updating
// an existing promotion must take out to keep the stored count.
docdb::Map SocialPromotion::toFirestore() const {
    docdb::Map m;
    m.insert(SocialPromotionKeys::titre, titre);
    m.insert(SocialPromotionKeys::code, code.trimmed().toUpper());
    m.insert(SocialPromotionKeys::type, isPercent() ? QStringLiteral("percent") : QStringLiteral("fixed"));
    m.insert(SocialPromotionKeys::valeur, valeur);
    m.insert(SocialPromotionKeys::actif, actif);
    m.insert(SocialPromotionKeys::canal, canal);
    m.insert(SocialPromotionKeys::message, textOrRemove(message));
    m.insert(SocialPromotionKeys::dateDebut, dateOrRemove(dateDebut));
    m.insert(SocialPromotionKeys::dateFin, dateOrRemove(dateFin));
    m.insert(SocialPromotionKeys::montantMinimum, montantMinimum);
    m.insert(SocialPromotionKeys::utilisationMax, utilisationMax);
    m.insert(SocialPromotionKeys::utilisations, utilisations);
    m.insert(SocialPromotionKeys::influenceurNom, textOrRemove(influenceurNom));
    m.insert(SocialPromotionKeys::updatedAt, docdb::FieldValue::serverTimestamp());
    return m;
}

// Both bounds are inclusive: at exactly dateFin the promotion has not expired, and at exactly
// dateDebut it has started. An unset date sets no limit.
bool SocialPromotion::isExpired(const QDateTime& now) const { return dateFin && *dateFin < now; }
bool SocialPromotion::isNotStarted(const QDateTime& now) const { return dateDebut && *dateDebut > now; }

// Applies the same conditions as validationErrorKey except the minimum amount, so the two must
// change together. With utilisationMax 3, the third use is still allowed and a fourth is not.
bool SocialPromotion::isUsable(const QDateTime& now) const {
    return actif && !isExpired(now) && !isNotStarted(now) && (utilisationMax < 1 || utilisations < utilisationMax);
}

bool SocialPromotion::isInfluencer() const {
    return canal == QStringLiteral("influencer") || !influenceurNom.trimmed().isEmpty();
}

// Falls back to the title, so a promotion marked only by its canal still has a name to show.
QString SocialPromotion::displayInfluencerName() const {
    const QString n = influenceurNom.trimmed();
    return n.isEmpty() ? titre : n;
}

// 15 percent of 250 is 37.5 and gives 38. A fixed 500 off 300 is cut to 299, so at least one unit
// stays payable, and an amount of 1 gets no discount.
qint64 SocialPromotion::computeDiscountAmount(qint64 amount) const {
    if (amount <= 0 || valeur <= 0) return 0;
    qint64 d = valeur;
    if (isPercent()) d = qint64(std::round(double(amount * valeur) / 100.0));  // halves away from zero
    return std::clamp<qint64>(d, 0, amount - 1);
}

// The order decides which message is shown: a promotion both switched off and expired reports
// coupon_inactive. The minimum comes last, as it is the one rule that depends on the amount.
QString SocialPromotion::validationErrorKey(qint64 amount, bool skipMinimum, const QDateTime& now) const {
    if (!actif) return QStringLiteral("coupon_inactive");
    if (isExpired(now)) return QStringLiteral("coupon_expired");
    if (isNotStarted(now)) return QStringLiteral("coupon_not_started");
    if (utilisationMax > 0 && utilisations >= utilisationMax) return QStringLiteral("coupon_limit_reached");
    if (!skipMinimum && montantMinimum > 0 && amount < montantMinimum) return QStringLiteral("coupon_min_amount");
    return QString();
}

QString SocialPromotion::discountLabel(const QString& currency) const {
    if (isPercent()) return QStringLiteral("-%1%").arg(valeur);
    // A currency with cents shows the stored cents in major units ("-5,00 USD").
    const int decimals = Money::getCurrencyDecimals(currency);
    // For a currency with 2 decimals, 500 is divided by 100 and shown with two decimals. Without
    // decimals the stored number is already in major units.
    const QString n = decimals > 0 ? Money::formatFrenchNumber(double(valeur) / std::pow(10.0, decimals), decimals)
                                   : QString::number(valeur);
    return QStringLiteral("-%1 %2").arg(n, currency);
}

QString SocialPromotion::offerText(const QString& currency) const {
    if (isPercent()) {
        const bool english = AppTranslations::locale() == AppTranslations::englishLocale;
        return QString::number(valeur) + (english ? QStringLiteral("%") : QStringLiteral(" %"));
    }
    return Money::moneyFormat(docdb::Value(valeur), currency);
}

// ok alone does not mean a discount was granted: an empty cart gives ok with an errorKey and a
// discount of 0. Callers need to look at all three.
CouponApplyResult CouponService::validateCoupon(const SocialPromotion& promotion, qint64 amount, const QDateTime& now) {
    CouponApplyResult r;
    // Below an amount of 1 the minimum is skipped, so an empty cart is told to add items rather
    // than that it is under the minimum. The other rules still apply.
    const QString key = promotion.validationErrorKey(amount, amount < 1, now);
    if (!key.isEmpty()) {
        r.errorKey = key;
        r.promotion = promotion;
        if (key == QStringLiteral("coupon_min_amount"))
            r.params.insert(QStringLiteral("amount"), QString::number(promotion.montantMinimum));
        return r;
    }
    if (amount < 1) {
        r.ok = true;
        r.errorKey = QStringLiteral("storefront_cart_coupon_need_items");
        r.promotion = promotion;
        return r;
    }
    const qint64 discount = promotion.computeDiscountAmount(amount);
    // Reached when valeur is 0 or less, or when the result rounds down to nothing: 1 percent of 40
    // is 0.4 and gives 0. The promotion is left out of this result.
    if (discount < 1) {
        r.errorKey = QStringLiteral("coupon_invalid_value");
        return r;
    }
    r.ok = true;
    r.promotion = promotion;
    r.discount = discount;
    return r;
}

// With code "awa10" and slug "Shop" the path is /b/shop/c/AWA10. With a custom domain it is
// /c/AWA10, as no slug is put in the path. Only the scheme, host and port come from the storefront
// address; its own path is dropped.
QString InfluencerPromoShare::trackingUrl(const platform::DeploymentSettings& settings, const QString& code,
                                          const QString& customDomain, const QString& slug) {
    const QString c = code.trimmed().toUpper();
    const QString domain = customDomain.trimmed();
    const QUrl base(StorefrontService::publicStorefrontUrl(settings.value(platform::Setting::storefrontPublicHost), slug, domain));
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    // QUrl gives -1 when the address names no port.
    if (base.port() != -1) url.setPort(base.port());
    const QString path = domain.isEmpty()
                             ? QStringLiteral("/b/%1/c/%2").arg(slug.trimmed().toLower(), c)
                             : QStringLiteral("/c/%1").arg(c);
    // Decoded mode takes the path as literal text, so a percent sign in a code is encoded in the
    // link instead of being read as the start of an escape.
    url.setPath(path, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

QString InfluencerPromoShare::shareText(const SocialPromotion& promotion, const QString& currency,
                                        const QString& shopName, const QString& trackingUrl) {
    // A hashtag ends at the first blank or sign: the name's letters and digits only.
    QString hashtag;
    // Underscores are kept as well, since they do not end a hashtag: "Awa Bah_2" becomes
    // "AwaBah_2".
    for (const QChar c : promotion.displayInfluencerName())
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) hashtag += c;
    return AppTranslations::trParams(QStringLiteral("influencer_promo_share_template"),
                                     {{QStringLiteral("discount"), promotion.offerText(currency)},
                                      {QStringLiteral("shop"), shopName},
                                      {QStringLiteral("code"), promotion.code.trimmed().toUpper()},
                                      {QStringLiteral("url"), trackingUrl},
                                      {QStringLiteral("influencer"), hashtag}});
}
