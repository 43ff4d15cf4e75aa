#pragma once

#include "docdb/database.h"
#include "sale/social_promotion.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class SessionUserSource;
class WriteGuardService;

// The shop's coupon screens write through here: the social networks' right is asked before
// anything reaches the promotion store, whatever the screen shows.
class CouponAdminService {
public:
    CouponAdminService(docdb::Database db, WriteGuardService& guard, const SessionUserSource& session);

    bool canManage() const;
    // "access_denied" without the right, else empty once the write is handed over.
    QString save(const QString& boutiqueId, const SocialPromotion& promotion) const;
    QString remove(const QString& boutiqueId, const QString& promotionId) const;
    // Fails as the look-up fails (offline with nothing cached).
    QCoro::Task<bool> isCodeAvailable(QString boutiqueId, QString code, std::optional<QString> excludeId) const;

    const docdb::Database& db() const { return db_; }

private:
    docdb::Database db_;
    WriteGuardService& guard_;
    const SessionUserSource& session_;
};
