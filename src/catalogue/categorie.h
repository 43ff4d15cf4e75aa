#pragma once

#include "catalogue/categorie_keys.h"
#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class SessionUserSource;
class WriteGuardService;
namespace platform {
class FileStorage;
}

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

    static docdb::Query get(const docdb::Database& db, const QString& boutiqueId);
    // The search text is folded like the stored prefixes (lower case, no accents).
    static docdb::Query paginate(const docdb::Database& db, const QString& boutiqueId, const QString& search = {});
    docdb::Query getProduits(const docdb::Database& db) const;

    // ---- Writes (categorie_writes.cpp) ----
    // Creating, changing and the picture need ajouterModifierCategorie, the delete
    // supprimerCategorie (its products' deletes need no product right); a refusal raises
    // dorvik::Error "action_not_permitted" before anything is written.
    static QCoro::Task<docdb::DocumentSnapshot> find(docdb::Database db, QString id);
    // Throws a record error without a "nom" text.
    static docdb::DocumentReference create(const SessionUserSource& session, WriteGuardService& guard, const docdb::Database& db, docdb::Map data);
    // Issues the patch, then rewrites the category's products in the background.
    QCoro::Task<void> update(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, docdb::Map patch) const;
    // Rewrites "categorie" in every product of the category from its stored document. Stops
    // when a newer propagation of the same category has started: that one carries the newer copy.
    QCoro::Task<void> propagateToProducts(WriteGuardService& guard, docdb::Database db) const;
    // Uploads to "images/categories/<id>.jpg", sets "image" and propagates; the URL, or none
    // without a file or when the storage failed (or none is given).
    static QCoro::Task<std::optional<QString>> updateImage(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db,
                                                           platform::FileStorage* files, QString categoryId, std::optional<QString> localFile);
    // Deletes "image" and the stored file, then propagates; a file that cannot be removed is
    // logged (the category no longer names it).
    static QCoro::Task<void> removeImage(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, platform::FileStorage* files,
                                         QString categoryId);
    // The first category of the shop with the same name trimmed, in any capitals.
    static QCoro::Task<std::optional<Categorie>> findByNameInBoutique(
        docdb::Database db, QString boutiqueId, QString name, std::optional<QString> excludeCategoryId = std::nullopt);

    struct Removal {
        bool removed = false;          // the category document is deleted
        int produitsSupprimes = 0;
        QString produitBloquant;       // the product that could not be read or deleted
    };
    // Deletes the products one by one, then the category. Stops at the first product it cannot
    // read or delete and keeps the category, so that no product embeds a deleted category.
    QCoro::Task<Removal> remove(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db) const;
};
