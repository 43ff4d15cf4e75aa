/*
 * Decides whether the signed-in user may edit or trash an order, and carries out the move to the
 * trash. Both edit and moveToTrash begin with allows, so the check holds even if a screen offered
 * the action wrongly. Refusals come back as an empty edit or a failed Outcome rather than as
 * exceptions.
 */
#include "order_management/order_actions.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "order_trash/commande_trash.h"

#include <exception>

namespace {
// Removes the prefix once and only at the start; other text passes unchanged.
QString withoutExceptionPrefix(QString text) {
    static const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix)) text = text.mid(prefix.size());
    return text;
}
}  // namespace

OrderActions::OrderActions(CashDevice device) : device_(std::move(device)) {}

bool OrderActions::allows(Action action, const Commande& order) const {
    // Read afresh on each call, so a change of user counts at once; no user means no.
    const std::optional<Utilisateur> user = device_.user ? device_.user() : std::nullopt;
    if (!user) return false;
    // A rent invoice is edited, paid and removed with its lease's payment, never from here.
    if (order.isImmobilier()) return false;
    if (!user->can(action == Action::edit ? UserAction::modifierCommande : UserAction::annulerCommande, device_.permissions())) return false;
    try {
        return order.canDeleteOrEdit(device_.now(), user, device_.permissions());
    } catch (const std::exception&) {
        // An order whose shop copy has no id cannot be told in or out of the delay.
        return false;
    }
}

std::optional<OrderActions::Edit> OrderActions::edit(const Commande& order, Path path, bool hospitality) const {
    if (!allows(Action::edit, order)) return std::nullopt;
    Edit e;
    e.freeInvoice = order.freeForm;
    e.remboursement = path == Path::tableRow;
    // The pro-forma wording is chosen only outside hospitality shops; there a pro-forma is worded
    // like any order.
    const bool proformaWording = order.proFormat && !hospitality;
    e.titleKey = proformaWording ? QStringLiteral("modify_proforma_invoice") : QStringLiteral("modify_order");
    e.textKey = proformaWording ? QStringLiteral("proforma_will_be_deleted") : QStringLiteral("order_will_be_deleted");
    return e;
}

QCoro::Task<OrderActions::Outcome> OrderActions::moveToTrash(Commande order) const {
    if (!allows(Action::moveToTrash, order))
        co_return Outcome{false, AppTranslations::tr(CommandeTrash::ErrorKeys::accessDenied)};
    try {
        co_await CommandeTrash::moveToTrash(order, device_);
    } catch (const dorvik::Error& e) {
        // This error carries a translation key, while the handler below can only show the
        // exception's own text.
        co_return Outcome{false, withoutExceptionPrefix(AppTranslations::tr(e.translationKey()))};
    } catch (const std::exception& e) {
        co_return Outcome{false, withoutExceptionPrefix(QString::fromUtf8(e.what()))};
    }
    co_return Outcome{true, AppTranslations::tr(QStringLiteral("order_moved_to_trash"))};
}
