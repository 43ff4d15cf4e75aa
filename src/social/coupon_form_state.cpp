/*
 * Adds to the shared form core what the full coupon form has: dates, minimum amount, use limit,
 * influencer and sales figures. The constructor turns stored values into text and built() turns
 * them back, on top of builtShared(); the base class's save() calls validationError() and then
 * built(). copyShareKit() stands apart: it puts a text on the clipboard from the values as typed
 * and saves nothing.
 */
#include "social/coupon_form_state.h"

#include "foundation/money_field.h"
#include "platform/clipboard.h"
#include "social/coupon_admin_service.h"
#include "social/coupon_share_kit.h"


namespace {

// A whole number as typed; 0 when blank or not one.
qint64 cfsWhole(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// A missing or invalid day gives no date at all, which is how the setters clear one. The midnight
// is in local time.
std::optional<QDateTime> cfsMidnight(std::optional<QDate> day) {
    if (!day || !day->isValid()) return std::nullopt;
    return QDateTime(*day, QTime(0, 0));
}

}  // namespace

CouponFormState::CouponFormState(CouponAdminService& service, const platform::DeploymentSettings& settings,
                                 platform::Clipboard& clipboard, Boutique shop, std::optional<SocialPromotion> edited,
                                 QObject* parent)
    : CouponFormCore(service, std::move(shop), std::move(edited), QStringLiteral("coupon_saved"), parent), settings_(settings),
      clipboard_(clipboard) {
    if (!edited_) return;
    const SocialPromotion& p = *edited_;
    const int decimals = MoneyField::decimalsOf(shop_.devise);
    // Zero means no minimum and is shown as a blank field, which minimumStored() reads back as 0;
    // the use limit below works the same way.
    montantMinimum = p.montantMinimum >= 1 ? MoneyField::textOfStored(p.montantMinimum, decimals) : QString();
    utilisationMax = p.utilisationMax >= 1 ? QString::number(p.utilisationMax) : QString();
    influenceur = p.influenceurNom;
    dateDebut = p.dateDebut;
    dateFin = p.dateFin;
    // Plain counts; the amounts in the main unit with the currency's code, as they were at opening.
    const auto money = [&](qint64 v) { return MoneyField::textOfStored(v, decimals) + QLatin1Char(' ') + shop_.devise; };
    stats_ = {{QStringLiteral("coupon_stat_orders"), QString::number(p.commandesAttribuees)},
              {QStringLiteral("coupon_stat_revenue"), money(p.caAttribue)},
              {QStringLiteral("coupon_stat_discounts"), money(p.reductionsAccordees)}};
}

void CouponFormState::setCanal(const QString& c) {
    if (c == canal) return;
    canal = c;
    emit changed();
}

void CouponFormState::setDateDebut(std::optional<QDate> day) {
    dateDebut = cfsMidnight(day);
    emit changed();
}

void CouponFormState::setDateFin(std::optional<QDate> day) {
    dateFin = cfsMidnight(day);
    emit changed();
}

// Without a date yet, the end picker opens 30 days ahead: on 10 March it starts at 9 April.
QDate CouponFormState::pickerStart(const std::optional<QDateTime>& current, const QDate& today, bool end) {
    if (current) return current->date();
    return end ? today.addDays(30) : today;
}

// Blank, unreadable and negative amounts all become 0.
qint64 CouponFormState::minimumStored() const {
    return std::max<qint64>(0, MoneyField::parse(montantMinimum.trimmed(), shop_.devise).value_or(0));
}

// Clamped while still 64 bits wide, so 3000000000 becomes INT_MAX instead of overflowing the int,
// and -5 becomes 0.
int CouponFormState::maxUses() const { return int(std::clamp<qint64>(cfsWhole(utilisationMax), 0, INT_MAX)); }

QString CouponFormState::validationError() const {
    // The shared refusals come first. The dates are compared only when both are set; as the
    // setters store midnights, picking 5 May for both is refused, while 5 to 6 May passes.
    if (const QString shared = sharedValidationError(QStringLiteral("coupon_invalid")); !shared.isEmpty()) return shared;
    // An end at or before the start would save a coupon that can never be used.
    if (dateDebut && dateFin && *dateFin <= *dateDebut) return QStringLiteral("coupon_dates_invalid");
    return QString();
}

SocialPromotion CouponFormState::built() const {
    SocialPromotion p = builtShared();
    p.dateDebut = dateDebut;
    p.dateFin = dateFin;
    p.montantMinimum = minimumStored();
    p.utilisationMax = maxUses();
    p.utilisations = edited_ ? edited_->utilisations : 0;
    // A blank name falls back to the title. When the name is not shown it is cleared, since
    // builtShared() may have carried one over from the edited promotion.
    if (showsInfluencerName()) p.influenceurNom = influenceur.trimmed().isEmpty() ? p.titre : influenceur.trimmed();
    else p.influenceurNom.clear();
    return p;
}

// Each outcome leaves the form open. The missing slug is reported before the code is looked at,
// and a blank code ends without any message.
CouponFormState::Outcome CouponFormState::copyShareKit() const {
    if (shop_.siteWeb.slug.trimmed().isEmpty()) return Outcome{false, QStringLiteral("coupon_influencer_no_slug"), true, false};
    const QString c = code.trimmed().toUpper();
    if (c.isEmpty()) return Outcome{};
    // Filled from the fields directly, not through built(): validation is not run, and the dates,
    // minimum and use limit keep their defaults.
    SocialPromotion p;
    p.id = edited_ ? edited_->id : QString();
    p.titre = titre.trimmed();
    p.code = c;
    p.type = isPercent() ? QStringLiteral("percent") : QStringLiteral("fixed");
    p.valeur = valueStored();
    p.canal = canal;
    p.influenceurNom = influenceur.trimmed().isEmpty() ? p.titre : influenceur.trimmed();
    const CouponShareKit::Kit kit = CouponShareKit::build(settings_, shop_, p);
    // The clipboard keeps its content when the kit could not be built.
    if (!kit.errorKey.isEmpty()) return Outcome{false, kit.errorKey, true, false};
    clipboard_.setText(kit.text);
    return Outcome{false, QStringLiteral("coupon_influencer_share_copied"), false, false};
}
