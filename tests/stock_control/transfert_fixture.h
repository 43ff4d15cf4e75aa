#pragma once

#include "../stock/entrepot_fixture.h"
#include "errors/error.h"
#include "stock/stock_error.h"
#include "stock/transfert_boutique.h"
#include "stock_control/stock_control_sources.h"
#include "stock_control/transfert_boutique_service.h"

// Two shops of enterprise E1, B1 (the source) and B2, and shop X1 of another enterprise; the
// owner signed in. Products of B1 carry a category of B1.
class TransfertFixture : public EntrepotFixture {
protected:
    StockControlSources controlSources() { return StockControlSources{world.db(), TestWorld::kv(), world.clock, session, world.guard()}; }
    TransfertBoutiqueService service(std::optional<LedgerCommitter> committer = std::nullopt) {
        return TransfertBoutiqueService(controlSources(), std::move(committer));
    }

    static docdb::Map shopMap(const QString& id, const QString& entreprise = "E1") {
        return docdb::Map{{"id", id}, {"nom", "Boutique " + id}, {"entreprise", docdb::Map{{"id", entreprise}}}};
    }
    static docdb::Map categorieOf(const QString& nom, const QString& shop = "B1") {
        return docdb::Map{{"id", "cat-" + nom + "-" + shop}, {"nom", nom}, {"description", "Rayon " + nom}, {"boutique", shopMap(shop)}};
    }
    // A source product as stored, and as a line copies it.
    docdb::Map sourceProduct(const QString& id, const QString& nom, qint64 stock, const QString& categorie) {
        docdb::Map p{{"id", id},
                     {"nom", nom},
                     {"stock", stock},
                     {"stock_defaut", 4},
                     {"prochaine_peremption", "2026-06-01"},
                     {"prix_vente", 2500},
                     {"prix_achat", 1800},
                     {"image", "https://img/" + id + ".jpg"},
                     {"code_barres", docdb::Array{"6130000" + id}},
                     {"conditionnements", docdb::Array{docdb::Map{{"id", "u-" + id}, {"nom", "Carton"}, {"quantite", 12}}}},
                     {"categorie", categorieOf(categorie)}};
        set("produits/" + id, p);
        return p;
    }
    static docdb::Value ligne(const docdb::Map& produit, const docdb::Value& quantite) {
        return docdb::Value(docdb::Map{{"id", produit.value("id")}, {"produit", produit}, {"quantite", quantite}});
    }
    // Stored pending from B1 to dest, and read back as the views hold it.
    TransfertBoutique storeTransfer(const QString& id, const docdb::Array& lignes, const QString& dest = "B2",
                                    const QString& status = "en_attente") {
        set("transferts_boutiques/" + id, docdb::Map{{"date", "2026-01-15 09:00:00.000"},
                                                     {"boutiqueSrc", shopMap("B1")},
                                                     {"boutiqueDest", shopMap(dest)},
                                                     {"lignes", lignes},
                                                     {"status", status},
                                                     {"note", docdb::Value()}});
        return TransfertBoutique::fromJson(id, get("transferts_boutiques/" + id).data());
    }
    // A shop of E1 as the pages are opened for it.
    static Boutique shopOf(const QString& id) {
        Boutique b = shop();
        b.id = id;
        b.nom = "Boutique " + id;
        return b;
    }
    void update(const QString& path, const docdb::Map& patch) { await(world.db().doc(path).update(patch)); }
    qint64 stockOf(const QString& id) { return field("produits/" + id, "stock").toInt(); }
    QString statusOf(const QString& id) { return field("transferts_boutiques/" + id, "status").toString(); }
    // The products (or categories) of a shop by name.
    std::vector<docdb::DocumentSnapshot> inShop(const QString& collection, const QString& shop) {
        const QString path = collection == "produits" ? "categorie.boutique.id" : "boutique.id";
        docdb::QuerySnapshot snap = await(world.db().collection(collection).whereEqualTo(path, shop).get());
        return snap.docs();
    }
    // The refusal's translation key, or empty when the task succeeded.
    static QString refusalOf(QCoro::Task<void>&& task) {
        try {
            await(std::move(task));
        } catch (const dorvik::Error& e) {
            return e.translationKey();
        }
        return {};
    }
    static QString messageOf(QCoro::Task<void>&& task) {
        try {
            await(std::move(task));
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};
