/*
 * Sets up a customer list page for tests: the page, its sale writer and the helpers that store
 * customers and orders share one CatalogueWorld, with its database, clock, session and guard. A
 * test stores its documents, adjusts shop if needed, then calls page() and reads the list back.
 * Navigation goes to a recorder, so opened routes can be checked without a real screen.
 */
#pragma once

#include "catalogue/catalogue_world.h"
#include "customers/client_page_state.h"
#include "foundation/navigator.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "support/faulty_client.h"

#include <QCoreApplication>

#include <memory>

// What the customer list tests share: a device with the application's indexes and an
// administrator, a shop, and its customers and orders written as the database holds them.
struct ClientPageWorld {
    // push keeps the route and its arguments and returns at once, so a caller goes on as if
    // nothing had to be closed.
    struct Nav : Navigator {
        void push(const QString& route, const docdb::Map& args) override { pushed.append({route, args}); }
        void replaceAll(const QString&, const docdb::Map&) override {}
        void back() override {}
        QList<QPair<QString, docdb::Map>> pushed;
    };

    explicit ClientPageWorld(TestWorld::Options o = {}) : catalogue(o) {
        shop.id = QStringLiteral("b1");
        shop.nom = QStringLiteral("Chez Fanta");
        shop.devise = QStringLiteral("GNF");
        shop.compteClient = true;
    }

    TestWorld& world() { return catalogue.world; }
    docdb::Database db() { return catalogue.db(); }
    // 30 rounds of 50 move the clock by 1500; tests that read several pages or wait out a latency
    // ask for more.
    void settle(int rounds = 30) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            world().clock.advance(50);
        }
    }
    void putClient(const QString& id, const QString& nom, qint64 bon = 0, qint64 solde = 0, const QString& shopId = "b1") {
        docdb::Map m{{"nom", nom}, {"telephone", "620" + id}, {"boutique", docdb::Map{{"id", shopId}}},
                     {"carte_reduction", bon}, {"solde_compte", solde}};
        // Lower-case prefixes of one to three letters, m, ma, mar for Mariama, so a search in
        // these tests can match up to three letters.
        m.insert("search_terme", docdb::Array{nom.toLower().left(1), nom.toLower().left(2), nom.toLower().left(3)});
        await(db().doc("clients/" + id).set(m));
    }
    void putOrder(const QString& id, const QString& clientId, const docdb::Value& credit, docdb::Map extra = {}) {
        docdb::Map m{{"client", docdb::Map{{"id", clientId}}}, {"boutique", docdb::Map{{"id", "b1"}}},
                     {"credit", credit}, {"pro_format", false}, {"trashed", false}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(db().doc("commandes/" + id).set(m));
    }
    ClientPageSources sources() {
        return ClientPageSources{db(), TestWorld::kv(), session, world().clock, world().guard(),
                                 std::make_shared<const SaleWrite>(db(), TestWorld::kv(), world().clock, session, world().guard())};
    }
    std::unique_ptr<ClientPageState> page() {
        auto s = std::make_unique<ClientPageState>(shop, false, nav, sources());
        settle();
        return s;
    }
    // Sorted, so the comparisons do not depend on the list's order.
    QStringList shownNames(const ClientPageState& s) {
        QStringList out;
        for (int r = 0; r < s.list()->rowCount(); ++r) out << s.list()->document(r).data().value("nom").toString();
        out.sort();
        return out;
    }

    CatalogueWorld catalogue;
    // Bound from catalogue, so it has to stay declared after it.
    const LocalSessionUserSource& session = world().session();
    Nav nav;
    Boutique shop;
};
