#pragma once

#include "sale/social_promotion.h"
#include "social/coupon_admin_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class CouponAdminService;

// The social hub's short promotion form without its widgets. What it does not show is carried
// over from the edited promotion; its percentage and its code are held to the coupon form's rules,
// so the checkout's look-up by code never has two promotions to choose from.
class SocialPromotionFormState : public QObject {
    Q_OBJECT
public:
    using Outcome = CouponFormOutcome;

    SocialPromotionFormState(CouponAdminService& service, Boutique shop, std::optional<SocialPromotion> edited = std::nullopt,
                             QObject* parent = nullptr);

    bool editing() const { return edited_.has_value(); }
    const Boutique& shop() const { return shop_; }

    QString titre, code, valeur, message;
    QString type = QStringLiteral("percent");
    bool actif = true;
    // A channel outside the form's three is kept until one is chosen.
    QString canal = QStringLiteral("all");

    static const QStringList& channels();
    // The choice shown, or empty for a channel the form does not offer.
    QString shownChannel() const { return channels().contains(canal) ? canal : QString(); }
    void setType(const QString& t);
    void setCanal(const QString& c);
    bool isPercent() const { return type != QStringLiteral("fixed"); }

    qint64 valueStored() const;
    QString validationError() const;
    SocialPromotion built() const;

    bool busy() const { return busy_; }
    QCoro::Task<Outcome> save();
    Outcome remove();

signals:
    void changed();
    void busyChanged(bool busy);

private:
    void setBusy(bool on);

    CouponAdminService& service_;
    Boutique shop_;
    std::optional<SocialPromotion> edited_;
    bool busy_ = false;
};
