#include "purchase_orders/bon_commande_presentation.h"

#include "session/session_user_source.h"

namespace BonCommandePresentation {

Etiquette statut(StatutBonCommande s) {
    switch (s) {
    case StatutBonCommande::enAttente: return {QStringLiteral("En attente"), Famille::orange};
    case StatutBonCommande::valide: return {QStringLiteral("Validé"), Famille::vert};
    case StatutBonCommande::recu: return {QStringLiteral("Reçu"), Famille::bleu};
    case StatutBonCommande::annule: return {QStringLiteral("Annulé"), Famille::rouge};
    }
    return {};
}

Etiquette paiement(qint64 montantPaye, qint64 montantRestant) {
    const Famille famille = montantRestant > 0 ? (montantPaye <= 0 ? Famille::rouge : Famille::orange) : Famille::vert;
    if (montantPaye == 0) return {QStringLiteral("Non payé"), famille};
    if (montantRestant <= 0) return {QStringLiteral("Payé"), famille};
    return {QStringLiteral("Partiellement payé"), famille};
}

QString articles(int lignes) { return QString::number(lignes) + QStringLiteral(" article") + (lignes >= 2 ? QStringLiteral("s") : QString()); }

bool estSolde(const BonCommande& order) { return order.montantRestant < 1; }

QString paiementsLibelle(const BonCommande& order) {
    return estSolde(order) ? QStringLiteral("Voir les paiements") : QStringLiteral("Gérer les paiements");
}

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
