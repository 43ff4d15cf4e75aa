#pragma once

#include "docdb/database.h"
#include "foundation/query_list_model.h"
#include "sale/social_promotion.h"
#include "session/boutique.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class CouponAdminService;
namespace platform {
class Clipboard;
class Clock;
class DeploymentSettings;
}  // namespace platform

// The coupon screen without its widgets: the shop's promotions followed live, their figures,
// the search and the filter over the list, and the influencer's share kit.
class CouponPageState : public QObject {
    Q_OBJECT
public:
    enum class Body { noShop, loading, empty, noMatch, list };
    struct Figures {
        int total = 0;
        int usable = 0;
        qint64 uses = 0;
    };
    // What a copy of the share kit ends with: the toast's key, and whether it is an error.
    struct Outcome {
        QString messageKey;
        bool error = false;
    };

    // formatter: what the list's cards draw of each promotion's document.
    CouponPageState(CouponAdminService& service, const platform::Clock& clock, const platform::DeploymentSettings& settings,
                    platform::Clipboard& clipboard, Boutique shop, QueryListModel::Formatter formatter = {},
                    QObject* parent = nullptr);
    ~CouponPageState() override;

    const Boutique& shop() const { return shop_; }
    bool hasShop() const { return !shop_.id.isEmpty(); }
    bool canManage() const;
    // The empty list's hint: an invitation to create only for who may.
    QString emptyHintKey() const;
    QDateTime now() const;

    // The live list of the promotions that pass the search and the filter; none without a shop.
    QueryListModel* list() const { return list_; }
    std::optional<SocialPromotion> promotionAt(int row) const;

    Body body() const;
    // Over every promotion of the shop, whatever the search and the filter.
    Figures figures() const;
    const std::vector<SocialPromotion>& promotions() const { return promotions_; }

    QString search() const { return search_; }
    void setSearch(const QString& text);
    // "all", "active", "inactive" or "influencer".
    QString filter() const { return filter_; }
    void setFilter(const QString& filter);
    bool passes(const SocialPromotion& promotion) const;

    // The kit on the clipboard, or the refusal without a stored slug.
    Outcome copyShareKit(const SocialPromotion& promotion) const;

signals:
    // The promotions, the figures or the body changed.
    void changed();
    void filterChanged();

private:
    CouponAdminService& service_;
    const platform::Clock& clock_;
    const platform::DeploymentSettings& settings_;
    platform::Clipboard& clipboard_;
    Boutique shop_;
    QueryListModel* list_ = nullptr;
    docdb::ListenerRegistration watch_;
    std::vector<SocialPromotion> promotions_;
    bool loaded_ = false;
    QString search_;
    QString filter_ = QStringLiteral("all");
};
