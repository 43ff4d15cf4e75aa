#pragma once

#include <QString>

// The stored names of a digital product's maps: each of its files ("assets_digitaux"), its
// course settings ("formation") and its resale keys' settings ("cle_config").
namespace AssetDigitalKeys {
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString storagePath = QStringLiteral("storage_path");
inline const QString mime = QStringLiteral("mime");
inline const QString tailleOctets = QStringLiteral("taille_octets");
inline const QString urlExterne = QStringLiteral("url_externe");
inline const QString ordre = QStringLiteral("ordre");
}  // namespace AssetDigitalKeys

namespace FormationKeys {
inline const QString typeAcces = QStringLiteral("type_acces");
inline const QString urlAcces = QStringLiteral("url_acces");
inline const QString instructions = QStringLiteral("instructions");
inline const QString calendrierUrl = QStringLiteral("calendrier_url");
inline const QString dureeAccesJours = QStringLiteral("duree_acces_jours");
inline const QString placesMax = QStringLiteral("places_max");
inline const QString emailNotificationBoutique = QStringLiteral("email_notification_boutique");
// The "type_acces" a course has unless it says otherwise.
inline const QString lienFixe = QStringLiteral("lien_fixe");
}  // namespace FormationKeys

namespace CleConfigKeys {
inline const QString formatAffichage = QStringLiteral("format_affichage");
inline const QString instructions = QStringLiteral("instructions");
inline const QString urlActivation = QStringLiteral("url_activation");
inline const QString stockCles = QStringLiteral("stock_cles");
}  // namespace CleConfigKeys
