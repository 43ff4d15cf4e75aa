#pragma once

#include "sale/social_promotion.h"
#include "session/boutique.h"
#include "social/coupon_admin_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// What the coupon form and the social hub's short promotion form share without their widgets:
// the fields both show, the value typed in the currency's main unit and kept in the stored
// unit, the checked save and the delete, with one busy flag.
class CouponFormCore : public QObject {
    Q_OBJECT
public:
    using Outcome = CouponFormOutcome;

    bool editing() const { return edited_.has_value(); }
    const Boutique& shop() const { return shop_; }
    const std::optional<SocialPromotion>& edited() const { return edited_; }

    QString titre, code, valeur, message;
    QString type = QStringLiteral("percent");
    bool actif = true;
    QString canal = QStringLiteral("all");

    void setType(const QString& t);
    bool isPercent() const { return type != QStringLiteral("fixed"); }
    // The value in the stored unit (a percentage as is); 0 when blank or unreadable.
    qint64 valueStored() const;

    // The first refusal of the typed values, or empty.
    virtual QString validationError() const = 0;
    // The promotion the form saves.
    virtual SocialPromotion built() const = 0;

    bool busy() const { return busy_; }
    QCoro::Task<Outcome> save();
    Outcome remove();

signals:
    void changed();
    void busyChanged(bool busy);

protected:
    // savedKey: the toast of a saved promotion. The shared fields are read from edited.
    CouponFormCore(CouponAdminService& service, Boutique shop, std::optional<SocialPromotion> edited, QString savedKey,
                   QObject* parent);
    // The edited promotion (its counters carried, never written) with the shared fields as typed.
    SocialPromotion builtShared() const;
    // The first refusal both forms make, under the form's own key for missing values.
    QString sharedValidationError(const QString& invalidKey) const;

    Boutique shop_;
    std::optional<SocialPromotion> edited_;

private:
    void setBusy(bool on);

    CouponAdminService& service_;
    QString savedKey_;
    bool busy_ = false;
};
