#pragma once

#include "docdb/database.h"
#include "suppliers/fournisseur.h"
#include "suppliers/supplier_sources.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The operations on a shop's suppliers ("fournisseurs"). Each asks its right of the signed-in
// user first (SupplierError "access_denied"); writes are offline-safe and return at once.
class FournisseurData {
public:
    explicit FournisseurData(SupplierSources sources) : s_(sources) {}

    // Needs creerFournisseur. map: "nom", "telephone", "email", "adresse", "boutique"; the
    // search terms are added.
    docdb::DocumentReference create(docdb::Map map) const;
    // Needs modifierFournisseur. Only this document changes: the documents that embed the
    // supplier keep the copy they were written with.
    void update(const Fournisseur& fournisseur, const docdb::Map& fields) const;
    // Needs supprimerFournisseur. Refused with "supplier_cannot_delete_has_data" while a
    // delivery not deleted or any purchase order still names the supplier.
    QCoro::Task<void> remove(const Fournisseur& fournisseur) const;
    // By name; a term is matched in lower case against the prefixes of the name, phone, e-mail.
    docdb::Query paginate(const QString& boutiqueId, const std::optional<QString>& terme = std::nullopt) const;

private:
    SupplierSources s_;
};
