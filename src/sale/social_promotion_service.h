#pragma once

#include "docdb/database.h"
#include "ledger/ledger_batch.h"
#include "orders/social_promotion_keys.h"
#include "sale/social_promotion.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class WriteGuardService;

// The only reader and writer of a shop's promotions, boutiques/<id>/promotions_sociales. Lists
// come from one query, last updated first; writes go through the offline-safe layer and never
// wait for the server. An empty shop id never reaches the database.
namespace SocialPromotionService {

inline const QString& collectionId = SocialPromotionKeys::collection;
inline const QString& updatedAt = SocialPromotionKeys::updatedAt;
inline const QString& createdAt = SocialPromotionKeys::createdAt;

docdb::CollectionReference collection(const QString& boutiqueId, const docdb::Database& db);
docdb::Query ordered(const QString& boutiqueId, const docdb::Database& db);

// Every snapshot as a list in query order; an empty shop id delivers one empty list at once.
// A document that cannot be read goes to onError.
docdb::ListenerRegistration watchPromotions(const QString& boutiqueId,
                                            std::function<void(std::vector<SocialPromotion>)> onList,
                                            docdb::ErrorCallback onError,
                                            const docdb::Database& db);

// One read; fails when the read fails or a document cannot be read.
QCoro::Task<std::vector<SocialPromotion>> getPromotions(QString boutiqueId,
                                                        docdb::Database db, WriteGuardService& guard);

// An existing promotion is merged into its document without "utilisations", so a sale counted
// while its form was open is kept; a new one is added without the removal markers.
void save(const QString& boutiqueId, const SocialPromotion& promotion,
          const docdb::Database& db, WriteGuardService& guard);
void remove(const QString& boutiqueId, const QString& promotionId,
            const docdb::Database& db, WriteGuardService& guard);

// By the code trimmed and upper-cased; none for an empty shop id or code.
QCoro::Task<std::optional<SocialPromotion>> findByCode(QString boutiqueId, QString code,
                                                       docdb::Database db, WriteGuardService& guard);
// True when no promotion has the code, or only the one being edited.
QCoro::Task<bool> isCodeAvailable(QString boutiqueId, QString code, std::optional<QString> excludeId,
                                  docdb::Database db, WriteGuardService& guard);

// One more use, counted by the database's increment so that sales on several tills all count.
void incrementUsage(const QString& boutiqueId, const QString& promotionId,
                    const docdb::Database& db, WriteGuardService& guard);
// The same use queued into the sale's own batch, so that it counts exactly when the sale does.
void queueUsage(LedgerBatch& ledger, const QString& boutiqueId, const QString& promotionId,
                const docdb::Database& db);

}  // namespace SocialPromotionService
