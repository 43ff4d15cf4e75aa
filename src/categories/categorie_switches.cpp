/*
 * Keeps the wording and the per-switch choices of the three bulk product switches in one place, so
 * the dialogs that use them hold no case of their own. Each function takes the switch and picks
 * the matching table, product field or line of text; the texts that depend on the shop also take
 * the shop, for its VAT rate. Nothing here changes after it is built, so the functions can be
 * called in any order.
 */
#include "categories/categorie_switches.h"

#include "catalogue/produit.h"
#include "catalogue/produit_keys.h"
#include "foundation/money.h"
#include "foundation/percent_text.h"
#include "session/boutique.h"

namespace K = ProduitKeys;

namespace CategorieSwitches {

// Hands out a reference to one of three function-local statics, built on the first call and alive
// until the program ends. Callers may therefore keep the reference, even across a suspended
// coroutine.
const CategorieSwitchTexts& texts(CategorieSwitch which) {
    // The values fill the struct by position and all are strings, so two swapped lines would still
    // compile: keep the order of the fields in the header. The two texts ending in "sur " need
    // that last space, as the caller appends a count: "La TVA a été activée sur " and 3 give "La
    // TVA a été activée sur 3 article", then the plural "s".
    static const CategorieSwitchTexts tva{
        K::tva,
        QStringLiteral("Configuration TVA"),
        QStringLiteral("Activer la TVA"),
        QStringLiteral("Appliquer la TVA sur tous les articles de cette catégorie"),
        QStringLiteral("Désactiver la TVA"),
        QStringLiteral("Retirer la TVA de tous les articles de cette catégorie"),
        QStringLiteral("La TVA a été activée sur tous les articles de la catégorie"),
        QStringLiteral("La TVA a été désactivée sur tous les articles de la catégorie"),
        QStringLiteral("TVA: "),
        QStringLiteral("Activée"),
        QStringLiteral("Désactivée"),
        QStringLiteral("Activer TVA"),
        QStringLiteral("Désactiver TVA"),
        QStringLiteral("La TVA a été activée sur "),
        QStringLiteral("La TVA a été désactivée sur "),
        QStringLiteral("calculate")};
    // The badge and result texts are written out per switch because French agrees in gender:
    // "Activé" here, "Activée" for the TVA.
    static const CategorieSwitchTexts kitchen{
        K::passageCuisine,
        QStringLiteral("Gestion du passage cuisine"),
        QStringLiteral("Activer le passage cuisine"),
        QStringLiteral("Activer le passage cuisine sur tous les articles de cette catégorie"),
        QStringLiteral("Désactiver le passage cuisine"),
        QStringLiteral("Désactiver le passage cuisine sur tous les articles de cette catégorie"),
        QStringLiteral("Le passage cuisine a été activé sur tous les articles de la catégorie"),
        QStringLiteral("Le passage cuisine a été désactivé sur tous les articles de la catégorie"),
        QStringLiteral("Passage cuisine: "),
        QStringLiteral("Activé"),
        QStringLiteral("Désactivé"),
        QStringLiteral("Activer cuisine"),
        QStringLiteral("Désactiver cuisine"),
        QStringLiteral("Le passage cuisine a été activé sur "),
        QStringLiteral("Le passage cuisine a été désactivé sur "),
        QStringLiteral("restaurant")};
    static const CategorieSwitchTexts stock{
        K::suivreStock,
        QStringLiteral("Gestion du suivi de stock"),
        QStringLiteral("Activer le suivi de stock"),
        QStringLiteral("Activer le suivi de stock sur tous les articles de cette catégorie"),
        QStringLiteral("Désactiver le suivi de stock"),
        QStringLiteral("Désactiver le suivi de stock sur tous les articles de cette catégorie"),
        QStringLiteral("Le suivi de stock a été activé sur tous les articles de la catégorie"),
        QStringLiteral("Le suivi de stock a été désactivé sur tous les articles de la catégorie"),
        QStringLiteral("Suivi stock: "),
        QStringLiteral("Activé"),
        QStringLiteral("Désactivé"),
        QStringLiteral("Activer suivi"),
        QStringLiteral("Désactiver suivi"),
        QStringLiteral("Le suivi de stock a été activé sur "),
        QStringLiteral("Le suivi de stock a été désactivé sur "),
        QStringLiteral("inventory")};
    switch (which) {
    case CategorieSwitch::tva: return tva;
    case CategorieSwitch::passageCuisine: return kitchen;
    case CategorieSwitch::suiviStock: return stock;
    }
    // Reached only with a value outside the enum; a reference has to be returned, so the TVA table
    // stands in.
    return tva;
}

bool valueOf(CategorieSwitch which, const Produit& p) {
    switch (which) {
    case CategorieSwitch::tva: return p.tva;
    case CategorieSwitch::passageCuisine: return p.passageCuisine;
    case CategorieSwitch::suiviStock: return p.suivreStock;
    }
    return false;
}

// The rate is stored as a fraction, hence the factor of 100 before formatting with 0 decimals.
QString vatPercent(const Boutique& shop) {
    return Money::formatPercent(shop.tva * 100, 0);
}

QString information(CategorieSwitch which, const Boutique& shop) {
    switch (which) {
    case CategorieSwitch::tva: return QStringLiteral("Taux de TVA configuré: ") + vatPercent(shop);
    case CategorieSwitch::passageCuisine:
        return QStringLiteral("Les articles avec passage cuisine génèrent automatiquement des tickets pour la cuisine");
    case CategorieSwitch::suiviStock:
        return QStringLiteral("Le suivi de stock permet de contrôler les entrées et sorties de stock pour chaque article");
    }
    // An enum value without a case gives an empty line.
    return {};
}

// Only the TVA has a figure to show; the others reuse their sheet title, for example "Gestion du
// suivi de stock".
QString selectionLine(CategorieSwitch which, const Boutique& shop) {
    if (which == CategorieSwitch::tva) return QStringLiteral("TVA configurée: ") + vatPercent(shop);
    return texts(which).sheetTitle;
}

}  // namespace CategorieSwitches
