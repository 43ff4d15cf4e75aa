/*
 * Builds each list of rights once, on first use, and hands out a const reference to it. Wider
 * lists start from a narrower one through with(), so a right added to a base reaches the lists
 * built on it. Keeping the lists inside functions lets one use another without depending on static
 * initialisation order.
 */
#include "module/writer_groups.h"

namespace WriterGroups {

namespace {
using A = UserAction;

// Takes the base by value, so appending leaves the shared list as it was. Duplicates are not
// removed.
Actions with(Actions a, std::initializer_list<UserAction> more) {
    a.insert(a.end(), more);
    return a;
}
}  // namespace

const Actions& movesStock() {
    static const Actions a = {A::vendreDesProduits,    A::modifierCommande,    A::annulerCommande,  A::creerRetourDefectueux,
                              A::ajouterModifierMouvements, A::gererLInventaire, A::modifierInventaire, A::creerInventaire,
                              A::supprimerInventaire,
                              A::creerBonCommande,     A::modifierBonCommande, A::gererEntrepot,    A::transfererEntrepot,
                              A::ajouterModifierDesProduits, A::modifierFournisseur};
    return a;
}

// Also the base of writesOrdersOrDebts and printsKitchen: a right added here widens both.
const Actions& writesOrders() {
    static const Actions a = {A::vendreDesProduits, A::modifierCommande,    A::annulerCommande,    A::effectuerDesPaiements,
                              A::creerRetourDefectueux, A::gererTicketsCuisine, A::accederEcranCuisine, A::gererLesUtilisateurs};
    return a;
}

const Actions& writesOrdersOrDebts() {
    static const Actions a = with(writesOrders(), {A::ajouterModifierClients});
    return a;
}

// The 15 stock rights plus two, so a new stock right also counts here.
const Actions& followsProducts() {
    static const Actions a = with(movesStock(), {A::ajouterModifierCategorie, A::gererSiteVitrine});
    return a;
}

const Actions& editsShop() {
    static const Actions a = {A::ajouterModifierPointDeVente, A::configurerLesParametres};
    return a;
}

const Actions& editsStorefront() {
    static const Actions a = with(editsShop(), {A::gererSiteVitrine});
    return a;
}

const Actions& editsEntreprise() {
    static const Actions a = {A::ajouterModifierEntreprises, A::configurerLesParametres};
    return a;
}

const Actions& printsKitchen() {
    static const Actions a = with(writesOrders(), {A::imprimerTicketCuisine});
    return a;
}

const Actions& showsCustomerDisplay() {
    static const Actions a = {A::vendreDesProduits, A::accederAuPanier, A::configurerLesParametres};
    return a;
}

}  // namespace WriterGroups
