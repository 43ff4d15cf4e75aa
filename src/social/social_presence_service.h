#pragma once

#include "catalogue/produit.h"
#include "docdb/database.h"
#include "session/boutique.h"
#include "social/social_presence_status.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class SocialCommerceSettingsService;
class WriteGuardService;
namespace platform {
class Clock;
class DeploymentSettings;
class KeyValueStore;
}  // namespace platform

// A shop's presence online as the hubs ask about it: the readiness checklist, the public shop
// and product addresses, its published and unshared products, the bio text and contact phone,
// and this device's marks of what was shared. Writes nothing to the database.
class SocialPresenceService {
public:
    SocialPresenceService(docdb::Database db, WriteGuardService& guard, platform::KeyValueStore& store, platform::Clock& clock,
                          const platform::DeploymentSettings& settings, SocialCommerceSettingsService& socialSettings);

    // From the database: the published count (answered by the server) and, with the Meta part,
    // the shop's social settings. Fails when either read fails: callers keep their last status.
    QCoro::Task<SocialPresenceStatus> loadStatus(Boutique boutique, bool includeMetaChecklist = true) const;
    QCoro::Task<SocialPresenceStatus> loadHubStatus(Boutique boutique) const { return loadStatus(std::move(boutique), false); }
    // From this device alone: the cached count, Instagram never ready.
    SocialPresenceStatus localHubStatus(const Boutique& boutique) const;
    static SocialPresenceStatus withUnsharedCount(const SocialPresenceStatus& status, int count) {
        return status.withUnsharedCount(count);
    }

    QString shopUrl(const Boutique& boutique) const;
    QString productUrl(const Boutique& boutique, const Produit& produit) const;
    QString productUrl(const Boutique& boutique, const QString& produitId) const;
    static QString slug(const Boutique& boutique);
    static QString entrepriseId(const Boutique& boutique);
    // The storefront title trimmed when not blank, else the shop's name as stored.
    static QString displayName(const Boutique& boutique);

    // The count of published products; 0 without an enterprise, without a read.
    QCoro::Task<int> countPublished(Boutique boutique) const;
    // At most 50 published products, in the database's order; none without an enterprise.
    QCoro::Task<std::vector<Produit>> getPublishedProducts(Boutique boutique) const;
    // Among the first 8 published products, those this device has not shared.
    QCoro::Task<std::vector<Produit>> getUnsharedPublishedProducts(Boutique boutique) const;

    bool hasSharedShop(const QString& boutiqueId) const;
    bool hasSharedAnyProduct(const QString& boutiqueId) const;
    bool isProductShared(const QString& boutiqueId, const QString& produitId) const;
    void markShopShared(const QString& boutiqueId) const;
    void markProductShared(const QString& boutiqueId, const QString& produitId) const;
    void cachePublishedCount(const QString& boutiqueId, int count) const;
    std::optional<int> cachedPublishedCount(const QString& boutiqueId) const;

    // The storefront's phone when one is stored (a blank one included), else the shop's; none
    // when that is blank.
    static std::optional<QString> contactPhone(const Boutique& boutique);
    // "social_bio_link_body" filled with the display name, the shop address and the phone.
    QString buildBioLinkText(const Boutique& boutique) const;

private:
    std::vector<SocialChecklistItem> checklist(const Boutique& boutique, int publishedCount, bool instagramReady) const;
    QCoro::Task<std::vector<Produit>> readPublished(Boutique boutique, int limit) const;
    QString publicHost() const;

    docdb::Database db_;
    WriteGuardService& guard_;
    platform::KeyValueStore& store_;
    platform::Clock& clock_;
    const platform::DeploymentSettings& settings_;
    SocialCommerceSettingsService& socialSettings_;
};
