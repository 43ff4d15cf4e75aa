/*
 * Gives the stock tests a common world: a document store with the application's indexes, a
 * session, ready-made users and a shop, and short helpers to write and read stock data. sources()
 * bundles these services in the form the stock states and pages take. Helpers that touch the store
 * wait for the result, whereas work started by a state is followed with pumpUntil. Refused
 * operations are turned into their message by refusal(), so a test can compare text instead of
 * catching exceptions.
 */
#pragma once

#include "app_indexes/application_indexes.h"
#include "catalogue/produit_image_loader.h"
#include "docdb/local_client.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "stock/stock_sources.h"
#include "support/faulty_client.h"
#include "test_util.h"
#include "test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// A device whose store keeps only the application's declared indexes, so a query of the
// stock area that no declaration serves fails here as it would in the application.
class StockFixture : public ::testing::Test {
protected:
    // The faulty option puts the call-counting client in the world; reads() goes through it.
    TestWorld world{{.faulty = true}};

    StockFixture() { declareApplicationIndexes(*world.local); }

    // What the wiring hands the stock screens, over this world; the signed-in user is the local
    // session's, as a test sets it.
    StockSources sources() { return StockSources{world.db(), TestWorld::kv(), world.clock, session, world.guard(), images, world.http()}; }
    // Declared after the world because it refers to an object the world owns; the image loader
    // below depends on the world in the same way.
    const LocalSessionUserSource& session = world.session();
    ProduitImageLoader images{world.http(), QString()};

    // An administrator of company E1 and shop B1, the same ids that shop() carries. It only builds
    // the user; a test must still sign it in.
    static Utilisateur owner() {
        Utilisateur u;
        u.id = QStringLiteral("u1");
        u.nom = QStringLiteral("Awa");
        u.role = QStringLiteral("Administrateur");
        u.entreprise = docdb::Map{{QStringLiteral("id"), QStringLiteral("E1")}};
        u.boutique = docdb::Map{{QStringLiteral("id"), QStringLiteral("B1")}};
        return u;
    }
    // A shop-bound cashier: no right on warehouses.
    static Utilisateur cashier() {
        // Starts from the owner, so the cashier keeps the id u1 and the same company and shop;
        // only the code and the role differ.
        Utilisateur u = owner();
        u.code = QStringLiteral("4821");
        u.role = QStringLiteral("Caissier");
        return u;
    }
    static Boutique shop() {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        b.entreprise = docdb::Map{{QStringLiteral("id"), QStringLiteral("E1")}};
        b.token = QStringLiteral("sms-secret");
        return b;
    }

    // Returns once the store has answered, so the next line of a test can rely on the document.
    void set(const QString& path, const docdb::Map& data) { await(world.db().doc(path).set(data)); }
    docdb::DocumentSnapshot get(const QString& path) { return await(world.db().doc(path).get()); }
    docdb::Value field(const QString& path, const QString& key) { return get(path).data().value(key); }
    // Leaves the tracking flag unset; a test that needs a tracked product has to write it itself.
    void product(const QString& id, qint64 stock, qint64 prixAchat = 0) {
        set(QStringLiteral("produits/") + id, docdb::Map{{QStringLiteral("nom"), QStringLiteral("Produit ") + id},
                                                        {QStringLiteral("stock"), stock},
                                                        {QStringLiteral("prix_achat"), prixAchat}});
    }
    // The document id is shop, product, warehouse, in that order, although the arguments start
    // with the product: P1 in W1 becomes B1_P1_W1. The quantity is a Value so that a test can
    // choose the stored type.
    void row(const QString& produit, const QString& entrepot, docdb::Value quantite, const QString& boutique = QStringLiteral("B1")) {
        set(QStringLiteral("stock_emplacements/%1_%2_%3").arg(boutique, produit, entrepot),
            docdb::Map{{QStringLiteral("produit_id"), produit}, {QStringLiteral("boutique_id"), boutique},
                       {QStringLiteral("entrepot_id"), entrepot}, {QStringLiteral("quantite"), quantite}});
    }
    // Returns -1 when the row does not exist, which keeps a missing row apart from a row at 0. The
    // id is built for shop B1 only, so rows written for another shop are not seen.
    qint64 rowQty(const QString& produit, const QString& entrepot) {
        const auto snap = get(QStringLiteral("stock_emplacements/B1_%1_%2").arg(produit, entrepot));
        return snap.exists() ? snap.data().value(QStringLiteral("quantite")).toInt() : -1;
    }
    qint64 count(const QString& collection) { return qint64(await(world.db().collection(collection).get()).size()); }
    // Adds single-document reads and queries, so a test can limit the total cost whichever way the
    // data is fetched.
    int reads() const {
        return world.faulty->calls(docdb::FaultyClient::Kind::DocumentRead) + world.faulty->calls(docdb::FaultyClient::Kind::QueryRead);
    }
    // Guarded writes run on the event loop.
    template <typename F>
    static void pumpUntil(F cond, std::source_location at = std::source_location::current()) {
        // The label names what was awaited if time runs out, and the location is the caller's
        // line.
        waitOrFail(cond, "the guarded write", at);
    }
};

// The message of a refusal, or "" when the task succeeded.
template <typename T>
QString refusal(QCoro::Task<T>&& task) {
    // A task's exception surfaces when it is awaited, so the await has to sit inside the try. The
    // task is moved in because awaiting consumes it, and its result is dropped.
    try {
        await(std::move(task));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}
