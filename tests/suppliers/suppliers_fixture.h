#pragma once

#include "../stock/entrepot_fixture.h"
#include "suppliers/supplier_sources.h"

// The warehouse fixture as the purchasing services see it: the application's indexes only,
// the owner signed in, and the supplier "Sow Import" of shop B1 whose documents the tests
// write.
class SuppliersFixture : public EntrepotFixture {
protected:
    SupplierSources supplierSources() { return SupplierSources{world.db(), TestWorld::kv(), world.clock, session, world.guard()}; }

    static docdb::Map shopCopy() { return docdb::Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"entreprise", docdb::Map{{"id", "E1"}}}}; }
    static docdb::Map sow() {
        return docdb::Map{{"id", "f1"}, {"nom", "Sow Import"}, {"telephone", docdb::Value()}, {"email", docdb::Value()},
                          {"adresse", docdb::Value()}, {"boutique", shopCopy()}};
    }
    static docdb::Value ligne(const QString& produitId, qint64 quantite, qint64 prix = 1000) {
        return docdb::Value(docdb::Map{{"produit", docdb::Map{{"id", produitId}, {"nom", "Produit " + produitId}}},
                                       {"quantite", quantite},
                                       {"prix_unitaire", prix},
                                       {"total", quantite * prix}});
    }
    // A delivery as the form gives it.
    static docdb::Map livraisonForm(const docdb::Array& lignes, qint64 total, const docdb::Value& place = docdb::Value()) {
        docdb::Map m{{"fournisseur", sow()}, {"boutique", shopCopy()}, {"lignes", lignes}, {"total", total}, {"note", docdb::Value()}};
        if (!place.isNull()) m.insert("reception_emplacement", place);
        return m;
    }
    // A purchase order as the creation form gives it.
    static docdb::Map bonForm(qint64 total) {
        return docdb::Map{{"fournisseur", sow()}, {"boutique", shopCopy()}, {"lignes", docdb::Array{ligne("p1", 1, total)}},
                          {"total", total}, {"note", docdb::Value()}, {"paiements", docdb::Array()}, {"montant_paye", 0},
                          {"montant_restant", total}};
    }
    qint64 stockOf(const QString& produitId) { return field("produits/" + produitId, "stock").toInt(); }
    // Offline-safe writes are started on the event loop: wait until the document shows it.
    void waitForField(const QString& path, const QString& key, const docdb::Value& value) {
        pumpUntil([&] { return field(path, key) == value; });
    }
    qint64 traces() { return count("traces_fournisseur"); }
};
