#pragma once

#include "docdb/value.h"

#include <QString>
#include <QStringList>

#include <optional>

// The storefront settings that shops and enterprises carry under "site_web". The storefront
// module owns their meaning; the records only need to carry the map whole (every key kept,
// including keys this code does not know) and to read the few switches the session uses.
namespace SiteWebKeys {
inline const QString actif = QStringLiteral("actif");
inline const QString djomyActif = QStringLiteral("djomy_actif");
inline const QString typesOffre = QStringLiteral("types_offre");
inline const QString composerCadeauActif = QStringLiteral("composer_cadeau_actif");
}  // namespace SiteWebKeys

namespace OffreTypes {
inline const QString physique = QStringLiteral("physique");
inline const QString digital = QStringLiteral("digital");
inline const QString service = QStringLiteral("service");
// The kinds of offer in their fixed order.
QStringList all();
}  // namespace OffreTypes

class SiteWebBoutique {
public:
    // With no map, the defaults. The mobile-money switch is the map's "djomy_actif" (on only
    // when exactly true) when the map has that key, else legacyDjomyVitrine.
    static SiteWebBoutique fromJson(const std::optional<docdb::Map>& map,
                                    const std::optional<QString>& typeActivite,
                                    bool legacyDjomyVitrine);

    // The carried map with the mobile-money switch written under "djomy_actif".
    docdb::Map toJson() const;

    bool actif() const;
    bool djomyActif() const { return djomyActif_; }
    bool composerCadeauActif() const;
    // The stored kinds of offer that are known, in the fixed order; all three when none.
    QStringList typesOffre() const;
    bool vendProduitsPhysiques() const { return typesOffre().contains(OffreTypes::physique); }
    const std::optional<QString>& type() const { return type_; }

private:
    docdb::Map map_;
    std::optional<QString> type_;
    bool djomyActif_ = false;
};

class SiteWebEntreprise {
public:
    // With no map, the defaults (an empty settings map).
    static SiteWebEntreprise fromJson(const std::optional<docdb::Map>& map);
    docdb::Map toJson() const { return map_; }
    bool actif() const;

private:
    docdb::Map map_;
};
