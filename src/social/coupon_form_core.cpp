/*
 * Holds the values typed in a promotion form, turns them into a promotion, and runs the save and
 * the delete. The constructor fills the fields from the edited promotion; save() then relies on
 * the derived form's validationError() and built(), for which the shared helpers here do the
 * common part. The busy flag turns away a second save or delete, and is released only when the
 * form stays open.
 */
#include "social/coupon_form_core.h"

#include "foundation/money_field.h"

#include <QPointer>

CouponFormCore::CouponFormCore(CouponAdminService& service, Boutique shop, std::optional<SocialPromotion> edited, QString savedKey,
                               QObject* parent)
    : QObject(parent), shop_(std::move(shop)), edited_(std::move(edited)), service_(service), savedKey_(std::move(savedKey)) {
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

// The typed value is not converted: 10 typed as a percentage is read as 10 of the currency's main
// unit once the type is fixed.
void CouponFormCore::setType(const QString& t) {
    if (t == type) return;
    type = t;
    emit changed();
}

// A percentage must be a whole number: 15 gives 15, while 12.5 or 10% cannot be read and gives 0,
// which validation refuses.
qint64 CouponFormCore::valueStored() const {
    if (isPercent()) {
        bool ok = false;
        const qint64 n = valeur.trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return MoneyField::parse(valeur.trimmed(), shop_.devise).value_or(0);
}

QString CouponFormCore::sharedValidationError(const QString& invalidKey) const {
    if (titre.trimmed().isEmpty() || code.trimmed().isEmpty() || valueStored() <= 0) return invalidKey;
    // 100 passes, 101 is refused; a fixed amount has no upper limit here.
    if (isPercent() && valueStored() > 100) return QStringLiteral("coupon_percent_max");
    return QString();
}

SocialPromotion CouponFormCore::builtShared() const {
    SocialPromotion p;
    // Starting from the edited promotion keeps its id and whatever else these fields do not cover.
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

void CouponFormCore::setBusy(bool on) {
    if (busy_ == on) return;
    busy_ = on;
    emit busyChanged(on);
}

QCoro::Task<CouponFormCore::Outcome> CouponFormCore::save() {
    if (busy_) co_return Outcome{};
    const QString refused = validationError();
    if (!refused.isEmpty()) co_return Outcome{false, refused, true, false};
    setBusy(true);
    // What the write needs is copied first: a sheet closed meanwhile still saves.
    QPointer<CouponFormCore> self(this);
    std::optional<QString> exclude;
    if (edited_) exclude = edited_->id;
    auto saving = service_.saveIfCodeFree(shop_.id, built(), std::move(exclude), savedKey_);
    const Outcome outcome = co_await saving;
    // After a success the flag stays on, so another tap cannot save again while the sheet closes.
    // The form may be gone by now, hence the check on self.
    if (!outcome.close && self) self->setBusy(false);
    co_return outcome;
}

// A new promotion has nothing to delete and gets the empty outcome: no message, form left open.
CouponFormCore::Outcome CouponFormCore::remove() {
    if (!edited_ || busy_) return Outcome{};
    setBusy(true);
    const QString denied = service_.remove(shop_.id, edited_->id);
    if (!denied.isEmpty()) {
        setBusy(false);
        return Outcome{false, denied, true, false};
    }
    return Outcome{true, QString(), false, false};
}
