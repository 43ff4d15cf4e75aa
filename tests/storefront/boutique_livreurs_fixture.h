/*
 * Gives a storefront test its database, a shop, a signed-in till and ways to store and read
 * delivery people. The constructor prepares the world before the test body runs; the test then
 * stores people and builds its state from a till and a shop. Everything hangs on the one world, so
 * what a state writes can be read back directly, and time moves only when a test advances the
 * clock or waits on it.
 */
#pragma once

#include "app_indexes/application_indexes.h"
#include "cash/cash_device.h"
#include "roles/default_role_permissions.h"
#include "session/boutique.h"
#include "support/faulty_client.h"
#include "support/session_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The delivery people's tests: the application's indexes, a database that can fail on purpose,
// shop B1 with or without delivery tracking, and a till signed in with a built-in role.
class BoutiqueLivreursFixture : public ::testing::Test {
protected:
    BoutiqueLivreursFixture() : world(faultyWorld()) {
        useSession(world);
        declareApplicationIndexes(*world.local);
    }
    static TestWorld::Options faultyWorld() {
        TestWorld::Options o;
        o.faulty = true;
        return o;
    }
    static Utilisateur userOf(const QString& role) {
        return Utilisateur::fromJson("u1", docdb::Map{{"nom", "Awa"}, {"code", "1234"}, {"role", role}});
    }
    // The user is copied into the callback, since the local is gone by the time the device asks
    // who is signed in.
    CashDevice till(const QString& role = RoleNames::administrateur) {
        const Utilisateur user = userOf(role);
        return CashDevice{world.db(), nullptr, [user] { return std::optional<Utilisateur>(user); },
                          world.clock, world.guard()};
    }
    static Boutique shop(bool tracking = true) {
        return Boutique::fromJson("B1", docdb::Map{{"id", "B1"},
                                                   {"nom", "Boutique Kaloum"},
                                                   {"devise", "GNF"},
                                                   {"entreprise", docdb::Map{{"id", "E1"}}},
                                                   {"suivre_livraison", tracking}});
    }
    // With nullopt the actif field is left out altogether, which is not the same as storing false.
    void putLivreur(const QString& id, const QString& nom, const QString& tel, std::optional<bool> actif = true) {
        docdb::Map m{{"nom", nom}, {"telephone", tel}, {"boutique_id", "B1"}, {"entreprise_id", "E1"}};
        if (actif) m.insert("actif", *actif);
        await(world.db().collection("boutique_livreurs").doc(id).set(m));
    }
    docdb::Map stored(const QString& id) { return await(world.db().collection("boutique_livreurs").doc(id).get()).data(); }
    // By default 10 rounds of 50 ms, so half a second of test time.
    void settle(int rounds = 10) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(50);
            QCoreApplication::processEvents();
        }
    }

    TestWorld world;
};
