#pragma once

#include "docdb/database.h"
#include "session/boutique.h"
#include "shop_admin/produit_copy_selection.h"

#include <QCoro/QCoroTask>
#include <QString>

class SessionUserSource;
class WriteGuardService;

// Copies chosen categories and products of one shop into another shop of its enterprise: new
// documents each time, the products' stock starting at 0.
class ProduitCopyService {
public:
    // session: whose rights a copy needs.
    ProduitCopyService(const SessionUserSource& session, docdb::Database db, WriteGuardService& guard);

    // The shops a copy may go to (the source's enterprise); the source itself is left out by
    // isDestination.
    docdb::Query destinations(const Boutique& source) const;
    static bool isDestination(const Boutique& source, const QString& shopId, const docdb::Map& shopData);
    docdb::Query categories(const Boutique& source) const;
    docdb::Query produits(const Boutique& source, const QString& categorieId) const;

    struct Outcome {
        bool ok = false;
        QString errorKey;  // "action_not_permitted", "select_at_least_one_item", "copy_error"
        int categories = 0;
        int produits = 0;
    };
    // Needs the rights to add categories and products; the destination is read again and must
    // be another shop of the source's enterprise. Each category goes before its products, so a
    // copy that stops leaves no product without its category.
    QCoro::Task<Outcome> copy(Boutique source, QString destinationId, ProduitCopySelection selection) const;

private:
    const SessionUserSource& session_;
    docdb::Database db_;
    WriteGuardService& guard_;
};
