/*
 * Gives the storefront tests a database, a signed-in user and short helpers to write and read
 * products. The constructor binds the session, declares the indexes and signs in an administrator
 * before a test body runs. The helpers wait for their own reads and writes, while writes made by
 * the code under test are polled for with waitFor().
 */
#pragma once

#include "app_indexes/application_indexes.h"
#include "docdb/value.h"
#include "foundation/app_translations.h"
#include "roles/default_role_permissions.h"
#include "session/boutique.h"
#include "session/session_user.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// The publishing tests' world: the application's indexes only, shop B1 of enterprise E1 and a
// signed-in user of a built-in role, products written as the catalogue stores them.
class PublishFixture : public ::testing::Test {
protected:
    PublishFixture() {
        useSession(world);
        declareApplicationIndexes(*world.local);
        signIn(RoleNames::administrateur);
    }

    // Overwrites the stored session user, so a second call in the middle of a test changes the
    // rights seen by states already open.
    void signIn(const QString& role) {
        Utilisateur u;
        u.id = QStringLiteral("u1");
        u.nom = QStringLiteral("Awa");
        u.code = QStringLiteral("4821");
        u.role = role;
        u.entreprise = docdb::Map{{QStringLiteral("id"), QStringLiteral("E1")}};
        u.boutique = docdb::Map{{QStringLiteral("id"), QStringLiteral("B1")}};
        LocalSession::setSessionUser(TestWorld::kv(), u);
    }

    static Boutique shop(const QString& devise = QStringLiteral("GNF"), bool siteActif = true) {
        docdb::Map m{{"id", "B1"},
                     {"nom", "Boutique Kaloum"},
                     {"devise", devise},
                     {"entreprise", docdb::Map{{"id", "E1"}}},
                     {"site_web", docdb::Map{{"actif", siteActif}}}};
        return Boutique::fromJson("B1", m);
    }
    static docdb::Map category(const QString& id, const QString& nom) {
        return docdb::Map{{"id", id}, {"nom", nom}, {"boutique", docdb::Map{{"id", "B1"}, {"entreprise", docdb::Map{{"id", "E1"}}}}}};
    }
    // A product of B1 in category c1 unless told.
    void put(const QString& id, const QString& nom, docdb::Map extra = {}, const docdb::Value& categorie = docdb::Value()) {
        docdb::Map m{{"nom", nom}, {"prix_vente", 10000}, {"stock", 0},
                     {"categorie", categorie.isNull() ? docdb::Value(category("c1", "Boissons")) : categorie}};
        // Goes in last so that extra wins over the defaults: {"stock", 10} replaces the 0 above.
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().doc("produits/" + id).set(m));
    }
    docdb::Map stored(const QString& id) { return await(world.db().doc("produits/" + id).get()).data(); }
    // Guarded writes start on the event loop.
    void waitFor(const QString& id, const std::function<bool(const docdb::Map&)>& done) {
        ASSERT_TRUE(waitUntil([&] { return done(stored(id)); }, "the product's write"));
    }

    // Must stay above session, which is bound to an object of this world. The faulty client lets
    // tests count commits and refuse them.
    TestWorld world{{.faulty = true}};
    const LocalSessionUserSource& session = world.session();
};
