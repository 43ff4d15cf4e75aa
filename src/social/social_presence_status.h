#pragma once

#include <QString>

#include <vector>

// One step of a shop's readiness checklist.
struct SocialChecklistItem {
    QString id;
    bool done = false;
    bool operator==(const SocialChecklistItem&) const = default;
};

namespace SocialChecklistIds {
inline const QString siteActive = QStringLiteral("site_active");
inline const QString productsPublished = QStringLiteral("products_published");
inline const QString instagramReady = QStringLiteral("instagram_ready");
inline const QString shopShared = QStringLiteral("shop_shared");
inline const QString productShared = QStringLiteral("product_shared");
}  // namespace SocialChecklistIds

// How far a shop has come online: its checklist in its fixed order, its published and
// not-yet-shared products, its public address and storefront switch.
struct SocialPresenceStatus {
    std::vector<SocialChecklistItem> checklist;
    int publishedCount = 0;
    int unsharedCount = 0;
    QString shopUrl;
    QString slug;
    bool siteActive = false;

    int completedSteps() const;
    // Done steps over all, in percent rounded half away from zero; 0 without steps.
    int maturityScore() const;
    SocialPresenceStatus withUnsharedCount(int count) const;
    bool done(const QString& id) const;
};
