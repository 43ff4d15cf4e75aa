/*
 * Keeps the field names of stored user records in one place, so that readers, writers and queries
 * spell them alike; a changed text would no longer match the records already stored.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of a user document in "utilisateurs", in one place.
namespace UtilisateurKeys {
// A reference, so the collection name keeps its single definition in Collections.
inline const QString& collection = Collections::utilisateurs;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString telephone = QStringLiteral("telephone");
inline const QString code = QStringLiteral("code");
inline const QString isRoot = QStringLiteral("is_root");
inline const QString email = QStringLiteral("email");
inline const QString boutique = QStringLiteral("boutique");
inline const QString entreprise = QStringLiteral("entreprise");
inline const QString role = QStringLiteral("role");
inline const QString signupDate = QStringLiteral("signup_date");
inline const QString lastNotificationDate = QStringLiteral("last_notification_date");
// The layout names are stored in camelCase, unlike snake_case names such as "signup_date"; the
// difference is part of the stored form.
inline const QString viewType = QStringLiteral("viewType");
inline const QString viewTypeCommande = QStringLiteral("viewTypeCommande");
inline const QString viewTypeInventaire = QStringLiteral("viewTypeInventaire");
inline const QString viewTypeBonCommande = QStringLiteral("viewTypeBonCommande");
inline const QString viewTypeProduit = QStringLiteral("viewTypeProduit");
inline const QString commission = QStringLiteral("commission");
inline const QString status = QStringLiteral("status");
inline const QString employerId = QStringLiteral("employer_id");
inline const QString notificationPrefs = QStringLiteral("notification_prefs");
// paginate lowers the term before matching, so an element has to be lower-case to be found.
inline const QString searchTerme = QStringLiteral("search_terme");
// A dotted query path into the embedded shop map, not a key of the user map itself.
inline const QString boutiqueId = QStringLiteral("boutique.id");
}  // namespace UtilisateurKeys
