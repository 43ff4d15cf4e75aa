/*
 * Turns an order's status, amounts and the user's rights into labels, colour families and a list
 * of actions. It keeps no state: each call works from its arguments alone.
 */
#include "purchase_orders/bon_commande_presentation.h"

#include "foundation/app_translations.h"
#include "foundation/count_text.h"
#include "session/session_user_source.h"

namespace BonCommandePresentation {

Etiquette statut(StatutBonCommande s) {
    switch (s) {
    case StatutBonCommande::enAttente: return {T("purchase_order_status_pending"), Famille::orange};
    case StatutBonCommande::valide: return {T("purchase_order_status_validated"), Famille::vert};
    case StatutBonCommande::recu: return {T("purchase_order_status_received"), Famille::bleu};
    case StatutBonCommande::annule: return {T("purchase_order_status_cancelled"), Famille::rouge};
    }
    // Reached only by a value outside the four statuses, which gets an empty text and the default
    // orange.
    return {};
}

Etiquette paiement(qint64 montantPaye, qint64 montantRestant) {
    // Colour and text are chosen separately. Paid 0 with 5000 due is unpaid in red, 2000 with 3000
    // due partly paid in orange, 5000 with 0 due paid in green; 0 with 0 due reads unpaid, but
    // green.
    const Famille famille = montantRestant > 0 ? (montantPaye <= 0 ? Famille::rouge : Famille::orange) : Famille::vert;
    if (montantPaye == 0) return {T("purchase_order_unpaid"), famille};
    if (montantRestant <= 0) return {T("purchase_order_paid"), famille};
    return {T("purchase_order_partly_paid"), famille};
}

QString articles(int lignes) { return CountText::tr(QStringLiteral("purchase_order_articles"), lignes); }

bool estSolde(const BonCommande& order) { return order.montantRestant < 1; }

QString paiementsLibelle(const BonCommande& order) {
    return estSolde(order) ? T("purchase_order_view_payments") : T("purchase_order_manage_payments");
}

// Payments are offered whatever the rights or status. A pending order, for a user with every
// right, gives print, payments, share, validate, cancel; once validated, receive replaces the last
// two.
std::vector<Action> actions(const BonCommande& order, const SessionUserSource& session) {
    std::vector<Action> out;
    if (session.can(UserAction::imprimante)) out.push_back(Action::imprimer);
    out.push_back(Action::paiements);
    const bool modifier = session.can(UserAction::modifierBonCommande);
    if (modifier) out.push_back(Action::partager);
    if (order.statut == StatutBonCommande::enAttente && modifier) out.push_back(Action::valider);
    if (order.statut == StatutBonCommande::valide && modifier) out.push_back(Action::recevoir);
    if (order.statut == StatutBonCommande::enAttente && session.can(UserAction::supprimerBonCommande)) out.push_back(Action::annuler);
    return out;
}

std::vector<StatutBonCommande> statuts() {
    return {StatutBonCommande::enAttente, StatutBonCommande::valide, StatutBonCommande::recu, StatutBonCommande::annule};
}

}  // namespace BonCommandePresentation
