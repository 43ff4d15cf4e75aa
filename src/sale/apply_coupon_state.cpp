/*
 * Holds what the coupon sheet shows and decides, without drawing anything. load() fills the
 * promotion list; cards(), enabledCount() and empty() are then worked out from it at each call,
 * with the clock read anew, so a coupon can change state while the sheet is open. Changes to the
 * query, the list or the coupon being applied are announced by changed(), after which the view
 * asks again. apply() hands its result back to the caller and reports refusals through toast().
 */
#include "sale/apply_coupon_state.h"

#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/write_guard_service.h"
#include "sale/social_promotion_service.h"

#include <QPointer>

#include <cmath>

namespace {

// Rethrows to recover the type: an application error with a known key gets its own translation,
// while the unknown key and foreign exceptions fall through to the guard's general text.
QString failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        if (e.translationKey() != dorvik::kUnknownErrorKey) return AppTranslations::tr(e.translationKey());
    } catch (...) {
    }
    return WriteGuardService::errorText(error);
}

// The minimum of "coupon_min_amount": the stored integer, in major units for a currency with cents.
QString minimumText(qint64 stored, const QString& devise) {
    // With 2 decimals a stored 1250 is formatted from 12.5; with none it is printed as 1250.
    const int decimals = Money::getCurrencyDecimals(devise);
    if (decimals <= 0) return QString::number(stored);
    return Money::formatFrenchNumber(double(stored) / std::pow(10.0, decimals), decimals);
}

}  // namespace

ApplyCouponState::ApplyCouponState(docdb::Database db, WriteGuardService& guard, platform::Clock& clock, QString boutiqueId,
                                   QString devise, qint64 amount, QObject* parent)
    : QObject(parent), db_(std::move(db)), guard_(guard), clock_(clock), boutiqueId_(std::move(boutiqueId)), devise_(std::move(devise)), amount_(amount) {}

QDateTime ApplyCouponState::now() const { return clock_.now(); }

QCoro::Task<void> ApplyCouponState::load() {
    // The sheet can be destroyed while the read is suspended, so no member may be touched after
    // the await until this pointer has been checked.
    QPointer<ApplyCouponState> alive(this);
    std::vector<SocialPromotion> read;
    std::exception_ptr error;
    try {
        auto task = SocialPromotionService::getPromotions(boutiqueId_, db_, guard_);
        read = co_await task;
    } catch (...) {
        // Kept for later, so that success and failure both pass the same check that the object
        // still exists.
        error = std::current_exception();
    }
    if (!alive) co_return;  // the sheet was closed meanwhile
    loading_ = false;
    if (error) failure_ = failureText(error);
    else promotions_ = std::move(read);
    emit changed();
}

void ApplyCouponState::setQuery(const QString& text) {
    // Setting the same text again emits nothing, which keeps a view that writes the query back
    // from looping.
    if (text == query_) return;
    query_ = text;
    emit changed();
}

QString ApplyCouponState::reasonOf(const SocialPromotion& p) const {
    const CouponApplyResult r = CouponService::validateCoupon(p, amount_, now());
    if (r.ok) return QString();
    TrParams params;
    for (auto it = r.params.cbegin(); it != r.params.cend(); ++it) params.insert(it.key(), it.value());
    // This one message needs its amount as text in the shop's currency, so the promotion's raw
    // minimum is formatted here and replaces any amount the validator gave.
    if (r.errorKey == QStringLiteral("coupon_min_amount"))
        params[QStringLiteral("amount")] = minimumText(p.montantMinimum, devise_);
    return AppTranslations::trParams(r.errorKey, params);
}

std::vector<ApplyCouponState::Card> ApplyCouponState::cards() const {
    const QString q = query_.trimmed().toUpper();
    std::vector<Card> out;
    for (const SocialPromotion& p : promotions_) {
        // A blank query keeps everything. Otherwise the uppercased query must occur in the code as
        // stored or in the uppercased title: " promo " finds the title "Promo rentrée".
        if (!q.isEmpty() && !p.code.contains(q) && !p.titre.toUpper().contains(q)) continue;
        Card c{p, reasonOf(p), std::nullopt, p.id == applyingId_};
        if (c.reason.isEmpty()) c.preview = p.computeDiscountAmount(amount_);
        out.push_back(std::move(c));
    }
    return out;
}

int ApplyCouponState::enabledCount() const {
    int n = 0;
    for (const SocialPromotion& p : promotions_)
        if (CouponService::validateCoupon(p, amount_, now()).ok) ++n;
    return n;
}

ApplyCouponState::Empty ApplyCouponState::empty() const {
    // Also the answer before load() ends and after it fails, so loading() and failure() have to be
    // looked at first.
    if (promotions_.empty()) return Empty::NoPromotions;
    return cards().empty() ? Empty::NoMatch : Empty::None;
}

const SocialPromotion* ApplyCouponState::find(const QString& id) const {
    // The pointer goes into promotions_ and lasts until load() replaces the list.
    for (const SocialPromotion& p : promotions_)
        if (p.id == id) return &p;
    return nullptr;
}

std::optional<ApplyCouponState::Applied> ApplyCouponState::apply(const QString& promotionId) {
    const SocialPromotion* p = find(promotionId);
    if (!p || promotionId == applyingId_) return std::nullopt;
    const QString error = AppTranslations::tr(QStringLiteral("error"));
    if (const QString reason = reasonOf(*p); !reason.isEmpty()) {
        emit toast(false, reason, error);
        return std::nullopt;
    }
    // Stays set on success, so the card remains marked and a repeated call for the same coupon
    // returns nothing; a refusal below clears it.
    applyingId_ = promotionId;
    emit changed();
    // The clock is read again here, so a coupon that expired since the first check is still
    // refused.
    const CouponApplyResult r = CouponService::validateCoupon(*p, amount_, now());
    if (!r.ok || !r.promotion) {
        applyingId_.clear();
        emit changed();
        emit toast(false, AppTranslations::tr(r.errorKey), error);
        return std::nullopt;
    }
    return Applied{*r.promotion, r.discount};
}

QString ApplyCouponState::appliedMessage(const Applied& a) const {
    return AppTranslations::trParams(QStringLiteral("coupon_applied"),
                                     {{QStringLiteral("code"), a.promotion.code},
                                      {QStringLiteral("amount"), Money::moneyFormat(docdb::Value(a.discount), devise_, false)}});
}
