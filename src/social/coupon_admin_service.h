#pragma once

#include "docdb/database.h"
#include "sale/social_promotion.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class SessionUserSource;

// How a coupon form's save or delete ended: the toast to show (empty: none) and whether the
// sheet closes.
struct CouponFormOutcome {
    bool close = false;
    QString messageKey;  // a key, or the failure's own text when failedText is set
    bool error = false;
    bool failedText = false;
};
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
    // The code checked free (a failed look-up ends with its own text), then the write; a saved
    // coupon closes the form with savedKey.
    QCoro::Task<CouponFormOutcome> saveIfCodeFree(QString boutiqueId, SocialPromotion promotion, std::optional<QString> excludeId,
                                                  QString savedKey) const;

    const docdb::Database& db() const { return db_; }

private:
    docdb::Database db_;
    WriteGuardService& guard_;
    const SessionUserSource& session_;
};
