#pragma once

#include "docdb/database.h"
#include "sale/social_promotion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class WriteGuardService;

// The apply-coupon sheet without widgets: the shop's promotions read once, each with what it
// takes off this cart or why it cannot apply, the search, and the apply that hands back the
// coupon and its discount. It writes nothing: the checkout counts the use after the sale.
namespace platform {
class Clock;
}

class ApplyCouponState : public QObject {
    Q_OBJECT
public:
    // amount: the cart total before discount and VAT, in the stored money unit. The promotions
    // are read from db through guard and their dates told against clock.
    ApplyCouponState(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, QString boutiqueId, QString devise,
                     qint64 amount, QObject* parent = nullptr);

    QCoro::Task<void> load();
    bool loading() const { return loading_; }
    // The read's failure, translated; empty when it did not fail.
    const QString& failure() const { return failure_; }

    const QString& query() const { return query_; }
    void setQuery(const QString& text);

    struct Card {
        SocialPromotion promotion;
        QString reason;                  // empty: the coupon applies
        std::optional<qint64> preview;   // the discount, when it applies
        bool applying = false;
    };
    // The matching promotions in the order read (last updated first).
    std::vector<Card> cards() const;
    // Applicable promotions among all those read, whatever the search.
    int enabledCount() const;
    enum class Empty { None, NoMatch, NoPromotions };
    Empty empty() const;

    // The translated reason the promotion cannot apply to this cart; empty when it can.
    QString reasonOf(const SocialPromotion& promotion) const;

    struct Applied {
        SocialPromotion promotion;
        qint64 discount = 0;
    };
    // Checks the coupon again; a refusal is told as an error toast. On success the caller closes
    // the sheet, hands the result on, then shows appliedMessage().
    std::optional<Applied> apply(const QString& promotionId);
    QString appliedMessage(const Applied& applied) const;

    const QString& devise() const { return devise_; }
    qint64 amount() const { return amount_; }
    QDateTime now() const;

signals:
    void changed();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    const SocialPromotion* find(const QString& id) const;

    docdb::Database db_;
    WriteGuardService& guard_;
    platform::Clock& clock_;
    QString boutiqueId_;
    QString devise_;
    qint64 amount_;
    std::vector<SocialPromotion> promotions_;
    bool loading_ = true;
    QString failure_;
    QString query_;
    QString applyingId_;
};
