#pragma once

#include <QString>

// The stored names of the customer display's snapshot and of its lines, as the shared file
// "customer_display_live" holds them for display windows and companion applications.
namespace CustomerDisplaySnapshotKeys {
inline const QString file = QStringLiteral("customer_display_live");
inline const QString mode = QStringLiteral("mode");
inline const QString boutiqueNom = QStringLiteral("boutique_nom");
inline const QString boutiqueLogo = QStringLiteral("boutique_logo");
inline const QString devise = QStringLiteral("devise");
inline const QString welcomeMessage = QStringLiteral("welcome_message");
inline const QString showPrices = QStringLiteral("show_prices");
inline const QString items = QStringLiteral("items");
inline const QString total = QStringLiteral("total");
inline const QString remise = QStringLiteral("remise");
inline const QString numeroCommande = QStringLiteral("numero_commande");
inline const QString montantTotal = QStringLiteral("montant_total");
inline const QString message = QStringLiteral("message");
inline const QString locale = QStringLiteral("locale");
inline const QString updatedAt = QStringLiteral("updated_at");
}  // namespace CustomerDisplaySnapshotKeys

namespace CustomerDisplayLineKeys {
inline const QString nom = QStringLiteral("nom");
inline const QString quantite = QStringLiteral("quantite");
inline const QString prixUnitaire = QStringLiteral("prix_unitaire");
inline const QString totalLigne = QStringLiteral("total_ligne");
inline const QString note = QStringLiteral("note");
}  // namespace CustomerDisplayLineKeys

namespace CustomerDisplayModes {
inline const QString idle = QStringLiteral("idle");
inline const QString cart = QStringLiteral("cart");
inline const QString thankYou = QStringLiteral("thank_you");
}  // namespace CustomerDisplayModes

namespace CustomerDisplayLocales {
inline const QString fr = QStringLiteral("fr_FR");
inline const QString en = QStringLiteral("en_US");
}  // namespace CustomerDisplayLocales

// The remote state's own names beside the snapshot's.
namespace CustomerDisplayRemoteStateKeys {
inline const QString updatedAt = QStringLiteral("updatedAt");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString itemCount = QStringLiteral("item_count");
}  // namespace CustomerDisplayRemoteStateKeys
