#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of the notification and push-token documents, in one place.
namespace NotificationKeys {
inline const QString& collection = Collections::boutiqueNotifications;
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString type = QStringLiteral("type");
inline const QString commandeId = QStringLiteral("commande_id");
inline const QString numeroCommande = QStringLiteral("numero_commande");
inline const QString title = QStringLiteral("title");
inline const QString body = QStringLiteral("body");
inline const QString source = QStringLiteral("source");
inline const QString readUserIds = QStringLiteral("read_user_ids");
inline const QString createdAt = QStringLiteral("created_at");

inline const QString typeNewOrder = QStringLiteral("new_order");
inline const QString sourceStorefront = QStringLiteral("storefront");
inline const QString sourceCaisse = QStringLiteral("caisse");

// A shop's notifications are read newest first, at most this many.
inline constexpr int kListLimit = 100;
}  // namespace NotificationKeys
