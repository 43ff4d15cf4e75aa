#pragma once

#include "sale/social_promotion.h"
#include "social/coupon_admin_service.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class CouponAdminService;
namespace platform {
class Clipboard;
class DeploymentSettings;
}  // namespace platform

// The coupon form without its widgets: every condition of a coupon as typed, the save rules,
// the delete, and the influencer's share kit from the unsaved values. Amounts are typed in the
// currency's main unit and kept in the stored unit.
class CouponFormState : public QObject {
    Q_OBJECT
public:
    using Outcome = CouponFormOutcome;
    struct Stat {
        QString labelKey;
        QString value;
    };

    CouponFormState(CouponAdminService& service, const platform::DeploymentSettings& settings, platform::Clipboard& clipboard,
                    Boutique shop, std::optional<SocialPromotion> edited = std::nullopt, QObject* parent = nullptr);

    bool editing() const { return edited_.has_value(); }
    const Boutique& shop() const { return shop_; }
    const std::optional<SocialPromotion>& edited() const { return edited_; }

    QString titre, code, valeur, montantMinimum, utilisationMax, message, influenceur;
    QString type = QStringLiteral("percent");
    bool actif = true;
    QString canal = QStringLiteral("all");
    std::optional<QDateTime> dateDebut, dateFin;

    void setType(const QString& t);
    void setCanal(const QString& c);
    bool isPercent() const { return type != QStringLiteral("fixed"); }
    bool showsInfluencerName() const { return canal == QStringLiteral("influencer"); }
    bool showsStats() const { return editing() && showsInfluencerName(); }
    // The three figures as they were when the form opened.
    const std::vector<Stat>& stats() const { return stats_; }

    // Picked dates are the local midnight of their day.
    void setDateDebut(std::optional<QDate> day);
    void setDateFin(std::optional<QDate> day);
    // Where a picker opens: the chip's date, else today for the start and in 30 days for the end.
    static QDate pickerStart(const std::optional<QDateTime>& current, const QDate& today, bool end);

    // The value in the stored unit (a percentage as is); 0 when blank or unreadable.
    qint64 valueStored() const;
    qint64 minimumStored() const;
    int maxUses() const;

    // The first refusal of the typed values, or empty.
    QString validationError() const;
    // The promotion the form saves.
    SocialPromotion built() const;

    bool busy() const { return busy_; }
    QCoro::Task<Outcome> save();
    Outcome remove();
    // The kit of the unsaved values: the toast's key, and whether it is an error.
    Outcome copyShareKit() const;

signals:
    void changed();
    void busyChanged(bool busy);

private:
    void setBusy(bool on);

    CouponAdminService& service_;
    const platform::DeploymentSettings& settings_;
    platform::Clipboard& clipboard_;
    Boutique shop_;
    std::optional<SocialPromotion> edited_;
    std::vector<Stat> stats_;
    bool busy_ = false;
};
