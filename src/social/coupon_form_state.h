#pragma once

#include "social/coupon_form_core.h"

#include <QDateTime>

#include <vector>

namespace platform {
class Clipboard;
class DeploymentSettings;
}  // namespace platform

// The coupon form without its widgets: every condition of a coupon as typed, the save rules,
// the delete, and the influencer's share kit from the unsaved values. Amounts are typed in the
// currency's main unit and kept in the stored unit.
class CouponFormState : public CouponFormCore {
    Q_OBJECT
public:
    struct Stat {
        QString labelKey;
        QString value;
    };

    CouponFormState(CouponAdminService& service, const platform::DeploymentSettings& settings, platform::Clipboard& clipboard,
                    Boutique shop, std::optional<SocialPromotion> edited = std::nullopt, QObject* parent = nullptr);

    QString montantMinimum, utilisationMax, influenceur;
    std::optional<QDateTime> dateDebut, dateFin;

    void setCanal(const QString& c);
    bool showsInfluencerName() const { return canal == QStringLiteral("influencer"); }
    bool showsStats() const { return editing() && showsInfluencerName(); }
    // The three figures as they were when the form opened.
    const std::vector<Stat>& stats() const { return stats_; }

    // Picked dates are the local midnight of their day.
    void setDateDebut(std::optional<QDate> day);
    void setDateFin(std::optional<QDate> day);
    // Where a picker opens: the chip's date, else today for the start and in 30 days for the end.
    static QDate pickerStart(const std::optional<QDateTime>& current, const QDate& today, bool end);

    qint64 minimumStored() const;
    int maxUses() const;

    QString validationError() const override;
    SocialPromotion built() const override;

    // The kit of the unsaved values: the toast's key, and whether it is an error.
    Outcome copyShareKit() const;

private:
    const platform::DeploymentSettings& settings_;
    platform::Clipboard& clipboard_;
    std::vector<Stat> stats_;
};
