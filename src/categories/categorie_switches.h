#pragma once

#include <QString>

class Boutique;
class Produit;

// The three product switches a category's bulk actions set for all its products or chosen
// ones, with the fixed French texts the shop's staff know them by.
enum class CategorieSwitch { tva, passageCuisine, suiviStock };

struct CategorieSwitchTexts {
    QString key;  // the product field written
    // The category's sub-sheet.
    QString sheetTitle;
    QString enableTitle, enableDescription, disableTitle, disableDescription;
    QString allEnabled, allDisabled;
    // The selection dialog.
    QString rowLabel, badgeOn, badgeOff, enableButton, disableButton, enabledOn, disabledOn;
    QString icon;
};

namespace CategorieSwitches {

const CategorieSwitchTexts& texts(CategorieSwitch which);
// The shop's rate × 100 rounded half away from zero, then "%": 0.18 gives "18%".
QString vatPercent(const Boutique& shop);
// The product's value of the switch.
bool valueOf(CategorieSwitch which, const Produit& p);
// The sub-sheet's information line.
QString information(CategorieSwitch which, const Boutique& shop);
// The selection dialog's third header line.
QString selectionLine(CategorieSwitch which, const Boutique& shop);

inline const QString updatedTitle = QStringLiteral("Mise à jour réussie");
inline const QString errorTitle = QStringLiteral("Erreur");
inline const QString connectionTitle = QStringLiteral("Connexion requise");
inline const QString noProduct = QStringLiteral("Aucun article trouvé dans cette catégorie");
inline const QString writeOffline =
    QStringLiteral("Problème de connectivité. Les modifications seront synchronisées une fois la connexion rétablie.");
inline const QString writeFailed = QStringLiteral("Une erreur s'est produite lors de la mise à jour");
inline const QString loadOffline = QStringLiteral("Problème de connectivité. Impossible de charger les articles.");
inline const QString loadFailed = QStringLiteral("Erreur lors de la récupération des articles: ");

}  // namespace CategorieSwitches
