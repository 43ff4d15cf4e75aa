/*
 * Declares the guarded actions once, as an X-macro list that the enum here and the name table in
 * the source file both expand, so an enumerator and its text cannot drift apart. Callers go from
 * action to name with name(), and back with fromName(), which gives nothing for a name outside the
 * list. Since the name is what gets stored, renaming an entry orphans the records that hold the
 * old spelling, while moving one changes just its number.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

// The closed catalogue of guarded actions, in declaration order. An action is stored, compared
// and translated by its name, the identifier exactly as written here.
#define DORVIK_USER_ACTIONS(X) \
    X(vendreDesProduits) \
    X(accederAuPanier) \
    X(effectuerDesPaiements) \
    X(consulterLesVentes) \
    X(gererLesUtilisateurs) \
    X(consulterLesRapports) \
    X(gererLInventaire) \
    X(configurerLesParametres) \
    X(superviserLesOperations) \
    X(ajouterModifierDesProduits) \
    X(supprimerDesProduits) \
    X(consulterLesProduits) \
    X(ajouterModifierCategorie) \
    X(supprimerCategorie) \
    X(consulterLesCategories) \
    X(ajouterModifierPointDeVente) \
    X(supprimerPointDeVente) \
    X(consulterLesPointsDeVente) \
    X(ajouterModifierMouvements) \
    X(consulterLesMouvements) \
    X(consulterLesStocks) \
    X(modifierCommande) \
    X(annulerCommande) \
    X(creerRetourDefectueux) \
    X(consulterLesClients) \
    X(ajouterModifierClients) \
    X(ajouterModifierEntreprises) \
    X(supprimerEntreprises) \
    X(consulterLesEntreprises) \
    X(modifierDepense) \
    X(annulerDepense) \
    X(ajouterModifierTypeMouvementCash) \
    X(supprimerTypeMouvementCash) \
    X(consulterLesEmployes) \
    X(imprimante) \
    X(voirBonCommande) \
    X(modifierBonCommande) \
    X(supprimerBonCommande) \
    X(voirFournisseur) \
    X(modifierFournisseur) \
    X(supprimerFournisseur) \
    X(voirInventaire) \
    X(modifierInventaire) \
    X(supprimerInventaire) \
    X(creerInventaire) \
    X(creerFournisseur) \
    X(creerBonCommande) \
    X(supprimerClient) \
    X(voirDepenses) \
    X(voirBenefices) \
    X(voirSolde) \
    X(gererEntrepot) \
    X(voirStockEntrepot) \
    X(transfererEntrepot) \
    X(gererBiensImmobiliers) \
    X(consulterBiensImmobiliers) \
    X(ajouterModifierBiens) \
    X(supprimerBiens) \
    X(gererActeurs) \
    X(consulterActeurs) \
    X(ajouterModifierActeurs) \
    X(supprimerActeurs) \
    X(gererContrats) \
    X(consulterContrats) \
    X(ajouterModifierContrats) \
    X(resilierContrats) \
    X(consulterTransactionsImmobilieres) \
    X(ajouterPaiementsImmobiliers) \
    X(genererDocumentsImmobiliers) \
    X(consulterDocumentsImmobiliers) \
    X(gererRH) \
    X(ajouterModifierEmployes) \
    X(supprimerEmployes) \
    X(gererConges) \
    X(consulterConges) \
    X(validerConges) \
    X(gererAbsences) \
    X(consulterAbsences) \
    X(validerAbsences) \
    X(gererPrimes) \
    X(consulterPrimes) \
    X(gererPointages) \
    X(consulterPointages) \
    X(pointerSelf) \
    X(gererContratsEmployes) \
    X(consulterContratsEmployes) \
    X(gererBulletins) \
    X(consulterBulletins) \
    X(validerBulletins) \
    X(gererSiteVitrine) \
    X(consulterSiteVitrine) \
    X(gererReseaux) \
    X(consulterReseaux) \
    X(gererCamions) \
    X(consulterCamions) \
    X(ajouterModifierCamions) \
    X(supprimerCamions) \
    X(gererCamionDepenses) \
    X(gererCamionRecettes) \
    X(accederEcranCuisine) \
    X(gererTicketsCuisine) \
    X(imprimerTicketCuisine)

// No entry sets a value, so the numbers run from 0 without gaps: vendreDesProduits is 0 and
// imprimerTicketCuisine is 101. The casts between int and UserAction in the source file depend on
// this.
enum class UserAction {
#define DORVIK_ENUM_ENTRY(name) name,
    DORVIK_USER_ACTIONS(DORVIK_ENUM_ENTRY)
#undef DORVIK_ENUM_ENTRY
};

namespace UserActions {
// Kept by hand, and must equal the number of entries in the list. If the list grows past it, the
// name array no longer compiles; if it is larger than the list, the last names are null strings
// and all() holds values with no enumerator.
inline constexpr int count = 102;

// In declaration order; the reference stays valid for the whole run.
const std::array<UserAction, count>& all();
// The position in the list, which shifts when an entry is inserted before it.
int index(UserAction action);
QString name(UserAction action);
// Exact, case-sensitive match of a stored name.
std::optional<UserAction> fromName(const QString& name);
}  // namespace UserActions
