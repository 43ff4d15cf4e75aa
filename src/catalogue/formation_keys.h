#pragma once

#include <QString>

// The stored names of a course's settings ("formation" of a digital product).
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
