/*
 * Prepares stock counts for tests: products, storefront copies and finished counts go in as plain
 * documents, the typed, scan and sync services run on the same control sources, and results are
 * read back from the store. Each service maker takes an optional committer. Passing keeping()
 * there puts the write batch in the test's hands, where paths() shows which documents it touches.
 */
#pragma once

#include "stock_control/inventaire.h"
#include "stock_control/inventaire_scan_service.h"
#include "stock_control/inventaire_service.h"
#include "stock_control/inventaire_sync_service.h"
#include "transfert_fixture.h"

// Shop B1 of enterprise E1, its warehouse W1, the owner signed in; products kept on the shop
// floor, in W1's rows and, when published, in their storefront copies.
class InventaireFixture : public TransfertFixture {
protected:
    InventaireService typed(std::optional<LedgerCommitter> c = std::nullopt) { return InventaireService(controlSources(), std::move(c)); }
    InventaireScanService scan(std::optional<LedgerCommitter> c = std::nullopt) {
        return InventaireScanService(controlSources(), std::move(c));
    }
    InventaireSyncService sync(std::optional<LedgerCommitter> c = std::nullopt) {
        return InventaireSyncService(controlSources(), std::move(c));
    }

    static inline const EmplacementStock floor = EmplacementStock::rayon();
    static inline const EmplacementStock w1 = EmplacementStock::entrepot("W1", "Dépôt Matoto");

    // A product of B1 as stored and as the form holds it.
    Produit stocked(const QString& id, qint64 stock, const docdb::Array& conditionnements = {}, const docdb::Array& codes = {}) {
        // One map is both stored and parsed, so the returned product matches its document at this
        // moment. Later writes do not change it, which lets a test hold a product whose stock is
        // out of date.
        docdb::Map p{{"nom", "Produit " + id}, {"stock", stock}, {"suivre_stock", true}, {"categorie", categorieOf("Divers")},
                     {"conditionnements", conditionnements}, {"code_barres", codes}};
        set("produits/" + id, p);
        return Produit::fromJson(id, p);
    }
    // The copy has its own stock figure, so a test can make it differ from the product's.
    void published(const QString& id, qint64 stock) { set("produits_vitrine/" + id, docdb::Map{{"stock", stock}}); }
    static docdb::Map unite(const QString& nom, const docdb::Value& quantite, const docdb::Value& uniteBase = docdb::Value(),
                            const docdb::Value& total = docdb::Value()) {
        docdb::Map c{{"nom", nom}, {"quantite", quantite}, {"unite_base", uniteBase}};
        // A null total leaves the key out, whereas a missing base unit is written as null:
        // unite("Unité", 1) gives nom, quantite 1 and a null unite_base.
        if (!total.isNull()) c.insert("total_unite", total);
        return c;
    }
    // A count as the form's save stores it, with its corrections already applied.
    QString storeCount(const QString& id, const docdb::Array& lignes, const EmplacementStock& where = EmplacementStock::rayon()) {
        set("inventaires/" + id, docdb::Map{{"date", docdb::Value(QDateTime(QDate(2026, 1, 14), QTime(9, 0)))},
                                            {"date_only", 20260114},
                                            {"note", docdb::Value()},
                                            {"lignes", lignes},
                                            {"boutique", shopMap("B1")},
                                            {"utilisateur", docdb::Map{{"id", "u1"}, {"nom", "Awa"}}},
                                            {"status", "synced"},
                                            {"stock_applied", true},
                                            {"emplacement", where.toJson()}});
        // Just the count document was written. Despite stock_applied being true, a test that needs
        // matching stock must store it itself.
        return id;
    }
    // Both stocks are taken as Value, so a test can also pass null or a value that is not a whole
    // number.
    static docdb::Value countLine(const QString& id, const docdb::Value& ancien, const docdb::Value& nouveau) {
        return docdb::Value(docdb::Map{{"produit", docdb::Map{{"id", id}, {"nom", "Produit " + id}}},
                                       {"ancien_stock", ancien},
                                       {"nouveau_stock", nouveau},
                                       {"conditionnements", docdb::Map()}});
    }
    Inventaire storedInventaire(const QString& id) { return Inventaire::fromJson(id, get("inventaires/" + id).data()); }
    std::vector<docdb::DocumentSnapshot> inventaires() { return await(world.db().collection("inventaires").get()).docs(); }
    int commits() const { return world.faulty->calls(docdb::FaultyClient::Kind::Commit); }
    // A committer that keeps the batch it is handed, committing it only when asked.
    LedgerCommitter keeping(std::vector<docdb::WriteBatch>& kept, bool commitToo) {
        // The vector is held by reference and must outlive the committer and the service that owns
        // it. The batch is kept before any commit, so it can be examined even if the commit
        // throws. With commitToo false the answer is still true: the service is told of success
        // though nothing was written.
        return LedgerCommitter([&kept, commitToo](docdb::WriteBatch batch, QString) -> QCoro::Task<bool> {
            kept.push_back(batch);
            if (commitToo) co_await batch.commit();
            co_return true;
        });
    }
    static QStringList paths(const docdb::WriteBatch& batch) {
        QStringList out;
        // Paths come in write order, and a document written twice appears twice.
        for (const docdb::Write& w : batch.writes()) out << w.path;
        return out;
    }
};
