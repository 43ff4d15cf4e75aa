#pragma once

#include "docdb/database.h"

#include <QString>

#include <optional>

namespace CategorieKeys {
inline const QString collection = QStringLiteral("categories");
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString description = QStringLiteral("description");
inline const QString image = QStringLiteral("image");
inline const QString boutique = QStringLiteral("boutique");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString boutiqueId = QStringLiteral("boutique.id");
}  // namespace CategorieKeys

// A product category of one shop. Every product embeds toJson() of its category.
class Categorie {
public:
    QString id;
    QString nom;
    QString description;
    std::optional<QString> image;
    docdb::Map boutique;

    // Throws records::RecordError when "nom" is not a text or "boutique" not a map.
    static Categorie fromJson(const QString& id, const docdb::Map& map);
    // "id", "nom", "description", "image" (only when not empty), "boutique".
    docdb::Map toJson() const;

    static docdb::Query get(const QString& boutiqueId);
    // The search text is folded like the stored prefixes (lower case, no accents).
    static docdb::Query paginate(const QString& boutiqueId, const QString& search = {});
    docdb::Query getProduits() const;
};
