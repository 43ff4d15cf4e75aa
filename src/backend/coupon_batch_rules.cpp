/*
 * Refuses a batch in which a coupon's count of uses moves by another amount than the orders of the
 * same batch account for. For a changed coupon, checkCouponUses compares the count before and
 * after, then adds up how many of the batch's orders began or ceased to count as its sales. It
 * works from the before and after states it is handed and reads nothing from the store.
 */
#include "backend/coupon_batch_rules.h"

#include "backend/access_rules.h"
#include "docdb/listeners.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "orders/social_promotion_keys.h"

namespace backend::access {

namespace {

// A missing document, path or text form gives an empty string, so callers can compare without
// checking first.
QString textAt(const std::optional<docdb::Map>& doc, const QString& path) {
    const docdb::Value* v = doc ? doc->findPath(path) : nullptr;
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

bool switchAt(const std::optional<docdb::Map>& doc, const QString& field) {
    const docdb::Value* v = doc ? doc->find(field) : nullptr;
    return v && records::parseSwitch(*v);
}

// The count a coupon holds: absent is none; a count that is no whole number is none either.
std::optional<qint64> usesOf(const std::optional<docdb::Map>& coupon) {
    const docdb::Value* v = coupon ? coupon->find(SocialPromotionKeys::utilisations) : nullptr;
    if (!v || v->isNull()) return 0;
    if (!v->isInt()) return std::nullopt;
    return v->toInt();
}

// Whether the order, as it stands, is a sale of the shop taking the coupon.
int countsUse(const std::optional<docdb::Map>& order, const QString& shopId, const QString& couponId) {
    if (!order || textAt(order, CommandeKeys::couponId) != couponId || textAt(order, records::boutiqueIdPath) != shopId) return 0;
    return switchAt(order, CommandeKeys::proFormat) || switchAt(order, CommandeKeys::trashed) ? 0 : 1;
}

}  // namespace

void checkCouponUses(const std::vector<docdb::ChangedDocument>& changes) {
    for (const auto& c : changes) {
        // "boutiques/<shop>/promotions_sociales/<id>"
        const QStringList parts = c.path.split(QLatin1Char('/'));
        if (parts.size() != 4 || parts[0] != Collections::boutiques || parts[2] != SocialPromotionKeys::collection) continue;
        if (!c.after) continue;  // a coupon removed takes its count along
        const std::optional<qint64> was = usesOf(c.before);
        const std::optional<qint64> now = usesOf(c.after);
        if (was && now && *was == *now) continue;
        if (!c.before) {
            if (now && *now == 0) continue;
            denied(QStringLiteral("The coupon %1 starts with no use counted").arg(c.path));
        }
        // A stored count that is not a whole number stops here even when left as it was, since the
        // equality test above needs both counts. denied must throw: both are dereferenced below.
        if (!was || !now) denied(QStringLiteral("The uses of the coupon %1 are a whole number").arg(c.path));
        // Each order adds its state after minus its state before: a new sale 1 - 0, an edited one
        // 1 - 1, a trashed one 0 - 1. A count going from 4 to 6 passes beside two new sales and is
        // refused beside one, 2 against 1.
        qint64 explained = 0;
        for (const auto& o : changes)
            if (o.collection == CommandeKeys::collection)
                explained += countsUse(o.after, parts[1], parts[3]) - countsUse(o.before, parts[1], parts[3]);
        if (*now - *was != explained)
            denied(QStringLiteral("The uses of the coupon %1 move by %2 only with the sales of the batch that take it (they explain %3)")
                       .arg(c.path)
                       .arg(*now - *was)
                       .arg(explained));
    }
}

}  // namespace backend::access
