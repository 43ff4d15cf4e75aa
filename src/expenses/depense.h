#pragma once

#include "docdb/database.h"
#include "expenses/type_mouvement_cash.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class RolePermissions;
class Utilisateur;

// What the expense queries may be narrowed to; empty texts ask for nothing.
struct DepenseFilters {
    QString categorie;        // a category id
    QString caissier;         // the recording user's id
    QString produit;          // a product id
    QString search;           // an expense number's prefix
    QString transactionType;  // "entree", "sortie", or anything else for both
    QString type;             // an expense type's id
};

// A movement of money that is no sale, in "depenses": an expense (money out, with its type's
// copy) or a cash entry (money in, no type). The amount is always positive; the type tells
// the direction.
class Depense {
public:
    QString id;
    QString numeroDepense;
    qint64 montant = 0;
    QString description;
    QDateTime dateDepense;
    // The server's time of its recording; none on an older till's entry.
    std::optional<QDateTime> createdAt;
    docdb::Map caissier;
    std::optional<TypeMouvementCash> typeMouvementCash;
    QString source;
    std::optional<docdb::Array> categories;
    std::optional<docdb::Array> produits;
    std::optional<docdb::Array> categoriesDisplay;
    std::optional<docdb::Array> produitsDisplay;
    std::optional<QString> justificatifUrl;
    bool annulee = false;
    // The payee of an expense, else the payer of a cash entry.
    std::optional<QString> nomBeneficiaire;
    std::optional<QString> moyenPaiement;
    std::optional<QString> noCheque;

    // Throws records::RecordError for a missing or ill-kinded "montant", "date_depense",
    // "date_only" or "boutique", a list holding anything but maps, or a type copy without its
    // text "id" and "nom" and its map "boutique".
    static Depense fromJson(const QString& id, const docdb::Map& map);
    // None for a document that cannot be read: every reader skips it rather than failing.
    static std::optional<Depense> tryFromJson(const QString& id, const docdb::Map& map);
    static std::vector<Depense> readable(const std::vector<docdb::DocumentSnapshot>& docs);

    bool isEntree() const { return !typeMouvementCash; }
    // Its "categories" or "produits" hold a map with that "id"; a missing list holds nothing.
    bool holdsCategorie(const QString& categorieId) const;
    bool holdsProduit(const QString& produitId) const;
    // What it moved in the till: minus an expense, plus an entry; nothing unless from "Caisse".
    qint64 cashEffect() const;
    QString caissierId() const;

    // Never once cancelled. With the right (or as the owner) any other entry; without it one's
    // own during its first 24 hours on the server (DepenseWindow).
    bool mayEdit(const Utilisateur& user, const RolePermissions& roles, const QDateTime& now) const;
    bool mayCancel(const Utilisateur& user, const RolePermissions& roles, const QDateTime& now) const;

    // ---- Queries (depense_queries.cpp) ----
    // The shop's entries of the days (both included), unordered: a whole period read at once.
    static docdb::Query get(const docdb::Database& db, const QString& shopId, const std::pair<QDate, QDate>& range,
                            const DepenseFilters& filters);
    // The same newest first, for a paged list; the cashier is kept beside a product.
    static docdb::Query paginate(const docdb::Database& db, const QString& shopId,
                                 const std::pair<QDate, QDate>& range, const DepenseFilters& filters);
    // What the device tests of each delivered document: that it can be read, and the category
    // or product that one query cannot ask beside a search.
    static std::function<bool(const docdb::DocumentSnapshot&)> localTest(const DepenseFilters& filters);
};
