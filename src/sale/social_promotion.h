#pragma once

#include "docdb/value.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace platform {
class DeploymentSettings;
}

enum class SocialPromotionType { percent, fixed };

// A shop's promotion, which is also a checkout coupon. Money fields are in the shop's stored
// money unit (cents for the currencies with cents).
class SocialPromotion {
public:
    QString id;
    QString titre;
    QString code;
    QString type = QStringLiteral("percent");  // "percent" or "fixed"
    qint64 valeur = 0;                          // a percentage, or an amount off
    bool actif = true;
    QString canal = QStringLiteral("all");      // "influencer" marks influencer promotions
    QString message;                            // empty: absent
    std::optional<QDateTime> dateDebut;
    std::optional<QDateTime> dateFin;
    qint64 montantMinimum = 0;
    int utilisationMax = 0;                     // below 1: unlimited
    int utilisations = 0;
    QString influenceurNom;                     // empty: absent
    qint64 commandesAttribuees = 0;             // the three counters are kept by others: read only
    qint64 caAttribue = 0;
    qint64 reductionsAccordees = 0;

    // Nothing when "date_debut" or "date_fin" holds anything but a timestamp or null.
    static std::optional<SocialPromotion> fromFirestore(const QString& id, const docdb::Map& map);
    // Never holds the id, "created_at" or the counters; cleared optional fields hold the
    // field-removal marker, so a merge removes them.
    docdb::Map toFirestore() const;

    SocialPromotionType promotionType() const {
        return type == QStringLiteral("fixed") ? SocialPromotionType::fixed : SocialPromotionType::percent;
    }
    bool isPercent() const { return promotionType() == SocialPromotionType::percent; }

    // The date tests compare with now, the caller's clock's time.
    bool isExpired(const QDateTime& now) const;
    bool isNotStarted(const QDateTime& now) const;
    bool isUsable(const QDateTime& now) const;
    bool isInfluencer() const;
    QString displayInfluencerName() const;

    // Never reaches the amount: clamped to 0 .. amount - 1.
    qint64 computeDiscountAmount(qint64 amount) const;
    // The first rule failed for this amount, or an empty text.
    QString validationErrorKey(qint64 amount, bool skipMinimum, const QDateTime& now) const;
    QString discountLabel(const QString& currency) const;
    // The offer as a customer reads it in a sentence: "15 %" ("15%" in English), or the amount as
    // the shop's prices show it ("250 050 FG"); no minus sign.
    QString offerText(const QString& currency) const;
};

struct CouponApplyResult {
    bool ok = false;
    QString errorKey;                      // empty: none
    std::optional<SocialPromotion> promotion;
    qint64 discount = 0;
    QMap<QString, QString> params;         // the "@name" values of errorKey's text
};

namespace CouponService {
CouponApplyResult validateCoupon(const SocialPromotion& promotion, qint64 amount, const QDateTime& now);
}

namespace InfluencerPromoShare {
QString trackingUrl(const platform::DeploymentSettings& settings, const QString& code, const QString& customDomain,
                    const QString& slug);
// The template with the offer as offerText, the code in capitals as it is typed at the till and
// the influencer's name as one hashtag word ("#AwaBah").
QString shareText(const SocialPromotion& promotion, const QString& currency, const QString& shopName,
                  const QString& trackingUrl);
}
