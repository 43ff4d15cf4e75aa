/*
 * Follows one shop's promotions through two live views: a query list that supplies the rows, and a
 * watched vector that feeds the figures and the choice of body. passes() is the test behind both,
 * so rows and body agree on what matches. A new search or filter has the list retested first and
 * is announced afterwards; the watch announces each list or failure it receives. Without a shop
 * neither view is created, so list_ stays null and has to be checked before use.
 */
#include "social/coupon_page_state.h"

#include "clock/clock.h"
#include "platform/clipboard.h"
#include "sale/social_promotion_service.h"
#include "social/coupon_admin_service.h"
#include "social/coupon_share_kit.h"

#include <QPointer>

CouponPageState::CouponPageState(CouponAdminService& service, const platform::Clock& clock,
                                 const platform::DeploymentSettings& settings, platform::Clipboard& clipboard, Boutique shop,
                                 QueryListModel::Formatter formatter, QObject* parent)
    : QObject(parent), service_(service), clock_(clock), settings_(settings), clipboard_(clipboard), shop_(std::move(shop)) {
    if (!hasShop()) return;
    list_ = new QueryListModel(SocialPromotionService::ordered(shop_.id, service_.db()), std::move(formatter),
                               QueryListModel::kDefaultPageSize, this);
    // A document that cannot be read as a promotion is left out, like one that fails the search or
    // the filter.
    list_->setLocalTest([this](const docdb::DocumentSnapshot& doc) {
        const std::optional<SocialPromotion> p = SocialPromotion::fromFirestore(doc.id(), doc.data());
        return p && passes(*p);
    });
    // A callback may come after this object is gone. The QPointer turns null with the object,
    // where a bare this would dangle.
    QPointer<CouponPageState> self(this);
    watch_ = SocialPromotionService::watchPromotions(
        shop_.id,
        [self](std::vector<SocialPromotion> list) {
            if (!self) return;
            self->promotions_ = std::move(list);
            self->loaded_ = true;
            emit self->changed();
        },
        // A list that cannot be read shows as empty until the next one arrives.
        [self](const docdb::Error&) {
            if (!self) return;
            self->promotions_.clear();
            // Set on failure too, otherwise body() would stay on loading.
            self->loaded_ = true;
            emit self->changed();
        },
        service_.db());
}

CouponPageState::~CouponPageState() { watch_.remove(); }

bool CouponPageState::canManage() const { return service_.canManage(); }

QString CouponPageState::emptyHintKey() const {
    return canManage() ? QStringLiteral("coupons_empty_hint") : QStringLiteral("coupons_empty_hint_readonly");
}

QDateTime CouponPageState::now() const { return clock_.now(); }

// The row belongs to list_. promotions_ also holds the promotions filtered out, so the same number
// is no index into it.
std::optional<SocialPromotion> CouponPageState::promotionAt(int row) const {
    if (!list_ || row < 0 || row >= list_->rowCount()) return std::nullopt;
    const docdb::DocumentSnapshot& doc = list_->document(row);
    return SocialPromotion::fromFirestore(doc.id(), doc.data());
}

CouponPageState::Body CouponPageState::body() const {
    if (!hasShop()) return Body::noShop;
    // Before the first answer promotions_ is empty as well, so loading has to be ruled out before
    // the shop can be called empty.
    if (!loaded_) return Body::loading;
    if (promotions_.empty()) return Body::empty;
    for (const SocialPromotion& p : promotions_)
        if (passes(p)) return Body::list;
    return Body::noMatch;
}

CouponPageState::Figures CouponPageState::figures() const {
    Figures f;
    // One instant serves the whole count, so two promotions with the same end are judged alike.
    const QDateTime at = now();
    for (const SocialPromotion& p : promotions_) {
        ++f.total;
        if (p.isUsable(at)) ++f.usable;
        f.uses += p.utilisations;
    }
    return f;
}

void CouponPageState::setSearch(const QString& text) {
    if (text == search_) return;
    search_ = text;
    if (list_) list_->retest();
    emit changed();
}

void CouponPageState::setFilter(const QString& filter) {
    if (filter == filter_) return;
    filter_ = filter;
    if (list_) list_->retest();
    emit filterChanged();
    emit changed();
}

bool CouponPageState::passes(const SocialPromotion& p) const {
    // Titles and names are upper-cased like the term, so " summer " finds "Summer sale". A term of
    // spaces alone counts as no search.
    const QString q = search_.trimmed().toUpper();
    const bool found = q.isEmpty() || p.code.contains(q) || p.titre.toUpper().contains(q) ||
                       (!p.influenceurNom.isEmpty() && p.influenceurNom.toUpper().contains(q));
    if (!found) return false;
    if (filter_ == QStringLiteral("active")) return p.isUsable(now());
    if (filter_ == QStringLiteral("inactive")) return !p.isUsable(now());
    if (filter_ == QStringLiteral("influencer")) return p.isInfluencer();
    // Reached with "all", and with a filter value not tested above.
    return true;
}

CouponPageState::Outcome CouponPageState::copyShareKit(const SocialPromotion& promotion) const {
    const CouponShareKit::Kit kit = CouponShareKit::build(settings_, shop_, promotion);
    // A refusal returns before the clipboard is touched, so its previous content stays.
    if (!kit.errorKey.isEmpty()) return Outcome{kit.errorKey, true};
    clipboard_.setText(kit.text);
    return Outcome{QStringLiteral("coupon_influencer_share_copied"), false};
}
