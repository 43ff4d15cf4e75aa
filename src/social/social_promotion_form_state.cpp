#include "social/social_promotion_form_state.h"

#include "foundation/money_field.h"
#include "social/coupon_admin_service.h"

#include <QPointer>

SocialPromotionFormState::SocialPromotionFormState(CouponAdminService& service, Boutique shop, std::optional<SocialPromotion> edited,
                                                   QObject* parent)
    : QObject(parent), service_(service), shop_(std::move(shop)), edited_(std::move(edited)) {
    if (!edited_) return;
    const SocialPromotion& p = *edited_;
    titre = p.titre;
    code = p.code;
    type = p.isPercent() ? QStringLiteral("percent") : QStringLiteral("fixed");
    valeur = p.isPercent() || p.valeur == 0 ? QString::number(p.valeur)
                                            : MoneyField::textOfStored(p.valeur, MoneyField::decimalsOf(shop_.devise));
    message = p.message;
    actif = p.actif;
    canal = p.canal;
}

const QStringList& SocialPromotionFormState::channels() {
    static const QStringList all{QStringLiteral("all"), QStringLiteral("instagram"), QStringLiteral("facebook")};
    return all;
}

void SocialPromotionFormState::setType(const QString& t) {
    if (t == type) return;
    type = t;
    emit changed();
}

void SocialPromotionFormState::setCanal(const QString& c) {
    if (c == canal || c.isEmpty()) return;
    canal = c;
    emit changed();
}

qint64 SocialPromotionFormState::valueStored() const {
    if (isPercent()) {
        bool ok = false;
        const qint64 n = valeur.trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return MoneyField::parse(valeur.trimmed(), shop_.devise).value_or(0);
}

QString SocialPromotionFormState::validationError() const {
    if (titre.trimmed().isEmpty() || code.trimmed().isEmpty() || valueStored() <= 0) return QStringLiteral("social_promotion_invalid");
    if (isPercent() && valueStored() > 100) return QStringLiteral("coupon_percent_max");
    return QString();
}

SocialPromotion SocialPromotionFormState::built() const {
    SocialPromotion p;
    if (edited_) p = *edited_;
    p.titre = titre.trimmed();
    p.code = code.trimmed().toUpper();
    p.type = isPercent() ? QStringLiteral("percent") : QStringLiteral("fixed");
    p.valeur = valueStored();
    p.actif = actif;
    p.canal = canal;
    p.message = message.trimmed();
    return p;
}

void SocialPromotionFormState::setBusy(bool on) {
    if (busy_ == on) return;
    busy_ = on;
    emit busyChanged(on);
}

QCoro::Task<SocialPromotionFormState::Outcome> SocialPromotionFormState::save() {
    if (busy_) co_return Outcome{};
    const QString refused = validationError();
    if (!refused.isEmpty()) co_return Outcome{false, refused, true, false};
    setBusy(true);
    // What the write needs is copied first: a sheet closed meanwhile still saves.
    QPointer<SocialPromotionFormState> self(this);
    std::optional<QString> exclude;
    if (edited_) exclude = edited_->id;
    auto saving = service_.saveIfCodeFree(shop_.id, built(), std::move(exclude), QStringLiteral("social_promotion_saved"));
    const Outcome outcome = co_await saving;
    if (!outcome.close && self) self->setBusy(false);
    co_return outcome;
}

SocialPromotionFormState::Outcome SocialPromotionFormState::remove() {
    if (!edited_ || busy_) return Outcome{};
    setBusy(true);
    const QString denied = service_.remove(shop_.id, edited_->id);
    if (!denied.isEmpty()) {
        setBusy(false);
        return Outcome{false, denied, true, false};
    }
    return Outcome{true, QString(), false, false};
}
