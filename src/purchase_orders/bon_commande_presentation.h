#pragma once

#include "roles/user_action.h"
#include "suppliers/bon_commande.h"

#include <QString>

#include <vector>

class SessionUserSource;

// How one purchase order reads wherever it is shown (card, row, detail sheet, status filter):
// its status and payment state with their colour family, its line count, and the actions it
// offers the signed-in user. The widgets map a family to the theme's colour.
namespace BonCommandePresentation {

enum class Famille { orange, vert, bleu, rouge };

struct Etiquette {
    QString texte;
    Famille famille = Famille::orange;
    bool operator==(const Etiquette&) const = default;
};

// "En attente" orange, "Validé" green, "Reçu" blue, "Annulé" red.
Etiquette statut(StatutBonCommande statut);
// "Non payé" (red while something is owed, else green), "Payé" green, "Partiellement payé" orange.
Etiquette paiement(qint64 montantPaye, qint64 montantRestant);
// "0 article", "1 article", "3 articles".
QString articles(int lignes);
// Nothing left to pay: the payments button reads "Voir les paiements" (green), else "Gérer les
// paiements" (orange).
bool estSolde(const BonCommande& order);
QString paiementsLibelle(const BonCommande& order);

enum class Action { imprimer, paiements, partager, valider, recevoir, annuler };
// In display order, as the user's rights and the order's status allow at this moment. Printing
// needs "imprimante" on cards and rows alike.
std::vector<Action> actions(const BonCommande& order, const SessionUserSource& session);

// The statuses in the filter's order.
std::vector<StatutBonCommande> statuts();

}  // namespace BonCommandePresentation
