#pragma once

#include "foundation/collections.h"

#include <QString>
#include <QStringList>

// Which shop or enterprise a custom domain serves: "domaines_vitrine/<canonical domain>", read by
// the outside storefront. A shop's sync writes it whole, the domain set-up merges into it.
namespace DomaineVitrineKeys {
inline const QString& collection = Collections::domainesVitrine;
inline const QString type = QStringLiteral("type");  // "boutique" or "entreprise"; a shop's sync writes none
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString slug = QStringLiteral("slug");
inline const QString actif = QStringLiteral("actif");  // false while the domain awaits verification
inline const QString updatedAt = QStringLiteral("updated_at");
inline const QString typeBoutique = QStringLiteral("boutique");
inline const QString typeEntreprise = QStringLiteral("entreprise");
// What a shop's sync and the domain set-up write.
inline const QStringList all = {type, boutiqueId, entrepriseId, slug, actif, updatedAt};
}  // namespace DomaineVitrineKeys
