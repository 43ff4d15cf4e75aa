/*
 * Builds the stored order, products and cash session that a test of returns needs, and runs the
 * service on them. A test usually makes lines from copie and ligne, stores them with storeOrder,
 * then calls record, which looks up the product's entry and creates the return. A refund needs
 * openCash first. Everything lives in the world's one database, so what a test reads back is what
 * the service wrote.
 */
#pragma once

#include "cash/caisse.h"
#include "customers/compte_client_service.h"
#include "orders/commande.h"
#include "sale/sale_write.h"
#include "stock_control/retour_defectueux_service.h"
#include "support/test_sale_write.h"
#include "transfert_fixture.h"

// Shop B1 of enterprise E1 with its order "c1" (number 1234, customer K1 "Mamadou Diallo"), the
// owner signed in on this till. Lines are built per test; prices go through the line's
// packaging as a sale leaves them.
class RetourFixture : public TransfertFixture {
protected:
    // Writer and till are built from the base class's world and session, which C++ constructs
    // first; a test needing a second writer makes its own.
    SaleWrite writer = worldSaleWrite(world);
    CashDevice till = CashDevice::of(world.db(), TestWorld::kv(), world.clock, session, world.guard());

    // A new service on each call, over the same writer and till. As a temporary it lives until the
    // end of the full expression, so await it in the statement that calls it.
    RetourDefectueuxService service() { return RetourDefectueuxService(controlSources(), writer, till, CompteClientService(till)); }

    static docdb::Map orderShop() {
        return docdb::Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"caisse", true}, {"entreprise", docdb::Map{{"id", "E1"}}}};
    }
    // The product as a line copies it.
    static docdb::Map copie(const QString& id, qint64 prixVente, qint64 prixAchat = 0, bool suivre = true, qint64 stock = 5) {
        // The stock here is the line's copy and is independent of the stored product: a test can
        // make the two disagree.
        return docdb::Map{{"id", id}, {"nom", "Produit " + id}, {"prix_vente", prixVente}, {"prix_achat", prixAchat},
                          {"suivre_stock", suivre}, {"stock", stock}};
    }
    static docdb::Value ligne(const docdb::Map& produit, const docdb::Value& quantite, const docdb::Value& retournee = {}) {
        // The line's id comes from its product, so two lines of one product have the same id and
        // are told apart by position.
        docdb::Map l{{"id", "l-" + produit.value("id").toString()},
                     {"produit", produit},
                     {"quantite", quantite},
                     {"conditionnement", docdb::Map{{"nom", "Unité"}, {"total_unite", 1}, {"prix_vente", produit.value("prix_vente")}}}};
        // Without a value the key is left out altogether, which is how a line never returned
        // looks, as opposed to one with 0.
        if (!retournee.isNull()) l.insert("quantite_retournee", retournee);
        return docdb::Value(l);
    }
    docdb::Map orderData(const docdb::Array& lignes, const docdb::Map& extra = {}) {
        // The totals are fixed and not computed from the lines: three units at 5000 still give
        // 20000. A test that checks them passes its own in extra.
        docdb::Map m{{"numero_commande", "1234"},
                     {"lignes", lignes},
                     {"boutique", orderShop()},
                     {"caissier", docdb::Map{{"id", "u1"}, {"nom", "Awa"}}},
                     {"client", docdb::Map{{"id", "K1"}, {"nom", "Mamadou Diallo"}}},
                     {"date_commande", docdb::Value(world.clock.now())},
                     {"paiements", docdb::Array{}},
                     {"montant_total", 20000},
                     {"montant_payer", 20000},
                     {"pro_format", false},
                     {"trashed", false}};
        // Last, so that extra replaces a default of the same name.
        for (const auto& [k, v] : extra) m.insert(k, v);
        return m;
    }
    // Stored as "commandes/c1" and read back as the screens hold it.
    Commande storeOrder(const docdb::Array& lignes, const docdb::Map& extra = {}) {
        set("commandes/c1", orderData(lignes, extra));
        return Commande::fromJson("c1", get("commandes/c1").data(), world.clock);
    }
    // A stored product of B1.
    void storeProduct(const QString& id, const docdb::Value& stock, qint64 defaut = 0) {
        set("produits/" + id, docdb::Map{{"nom", "Produit " + id}, {"stock", stock}, {"stock_defaut", defaut}, {"suivre_stock", true},
                                         {"categorie", docdb::Map{{"id", "cat1"}, {"boutique", orderShop()}}}});
    }
    // This till's session of the shop today.
    QString openCash(const QString& shopId = "B1") {
        // Set whatever shopOf gives, so that the shop is one that works with a cash register.
        Boutique b = shopOf(shopId);
        b.caisse = true;
        const std::optional<QString> id = await(Caisse::openDailyCashRegister(b, 0, till));
        EXPECT_TRUE(id.has_value());
        // The expectation above does not stop the test, so a failed opening gives an empty id
        // rather than reading an empty optional.
        return id.value_or(QString());
    }
    // Writes the return alone, bypassing the service: the order's counters and the stocks do not
    // move.
    void storeReturn(const QString& id, const QString& produit, const docdb::Value& quantite, const QString& statut = "compense") {
        set("retours_defectueux/" + id, docdb::Map{{"commande_id", "c1"}, {"produit_id", produit}, {"quantite", quantite}, {"statut", statut}});
    }
    // The returns and their once-only marks, so a case starts on an order never returned.
    void clearReturns() {
        // Both collections must go: the marks are kept apart from the returns. Orders and products
        // stay as they are.
        for (const QString collection : {"retours_defectueux", "stock_applications"}) {
            const docdb::QuerySnapshot snap = await(world.db().collection(collection).get());
            for (const auto& d : snap.docs()) await(world.db().collection(collection).doc(d.id()).remove());
        }
    }
    RetourLigneDisponible entryOf(const Commande& c, const QString& produitId) {
        // Asks the service for the order as the caller holds it, so a stale copy gives a stale
        // entry.
        for (const RetourLigneDisponible& e : await(service().lignesDisponibles(c)))
            if (e.produitId == produitId) return e;
        // Records the failure without stopping, so the caller goes on with an empty entry.
        ADD_FAILURE() << "no entry for " << produitId.toStdString();
        return {};
    }
    // The refusal's key, empty when the return was recorded.
    static QString refusalOf(QCoro::Task<RetourDefectueux>&& task) {
        // Only dorvik::Error counts as a refusal; another exception goes through and fails the
        // test.
        try {
            await(std::move(task));
        } catch (const dorvik::Error& e) {
            return e.translationKey();
        }
        return {};
    }
    RetourDefectueux record(const Commande& c, const QString& produitId, CompensationRetourDefectueux comp, qint64 qty,
                            const QString& comment = {}) {
        // The reason is the same for every return made here; a test that needs another calls creer
        // itself.
        return await(service().creer(c, comment, comp, entryOf(c, produitId), MotifRetourDefectueux::ecran, qty));
    }
    std::vector<qint64> returnedCounters() {
        std::vector<qint64> out;
        const docdb::Array lignes = field("commandes/c1", "lignes").toArray();
        // One number per line, in the order's own line order, with an absent counter read as 0.
        for (const docdb::Value& l : lignes)
            out.push_back(l.toMap().value("quantite_retournee").isNull() ? 0 : l.toMap().value("quantite_retournee").toInt());
        return out;
    }
};
