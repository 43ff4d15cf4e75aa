/*
 * Sets up a restaurant's device for the floor and booking tests, with helpers that write, read and
 * dump its documents. The fixture is built in member order: the world, then the client that
 * install() puts in front of the local database, then the shop, the session and the services given
 * world.db(). A test usually writes with put, drives a service or a screen's state, calls spin so
 * that posted work settles, and reads back with stored or floorDump. Setting refuse on the client
 * makes chosen queries fail from then on, even for services already built.
 */
#pragma once

#include "app_indexes/application_indexes.h"
#include "docdb/local_client.h"
#include "foundation/write_guard_service.h"
#include "restaurant/floor_plan_service.h"
#include "restaurant/reservation_service.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "support/faulty_client.h"
#include "support/session_world.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace restaurant_fixture {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// The process database through a client that can refuse the queries a test names and notes
// each commit's number of writes.
class FloorClient : public docdb::FaultyClient {
public:
    using FaultyClient::FaultyClient;
    // An empty refuse lets queries through. Since this is a coroutine, the error reaches whoever
    // awaits the task instead of being thrown at the call.
    QCoro::Task<docdb::QuerySnapshot> getQuery(docdb::QuerySpec query, docdb::Source source) override {
        if (refuse && refuse(query)) throw docdb::Error(docdb::Code::FailedPrecondition, QStringLiteral("refused"));
        co_return co_await FaultyClient::getQuery(std::move(query), source);
    }
    QCoro::Task<void> commit(std::vector<docdb::Write> writes, QString operationId) override {
        // The size is noted before the writes are moved away, so a commit that then fails is
        // counted too.
        commits.push_back(int(writes.size()));
        co_await FaultyClient::commit(std::move(writes), std::move(operationId));
    }
    std::function<bool(const docdb::QuerySpec&)> refuse;
    std::vector<int> commits;
};

// The term must equal a whole element; being part of a longer one is not enough.
inline bool holds(const Value& list, const char* term) {
    const Array& a = list.toArray();
    return std::find(a.begin(), a.end(), Value(term)) != a.end();
}

// The operator and the value of the filter do not matter, just the field it is on.
inline bool filtersOn(const docdb::QuerySpec& q, const QString& field) {
    for (const auto& f : q.filters)
        if (f.field == field) return true;
    return false;
}

// The id serves as the name too. Tests that need a user without rights pass a code that is not
// empty.
inline Utilisateur userOf(const QString& id, const QString& role, const QString& code) {
    Utilisateur u;
    u.id = id;
    u.nom = id;
    u.role = role;
    u.code = code;
    return u;
}

// A restaurant's device: the application's indexes, a manager signed in (an empty personal
// code holds every right) and the shop "B1" of enterprise "E1", with a logo.
class RestaurantTest : public ::testing::Test {
protected:
    // Before the services, which keep the database they are given.
    std::shared_ptr<FloorClient> install() {
        useSession(world);
        declareApplicationIndexes(*world.local);
        // The wrapper goes around the local database and is then made the world's own. It is also
        // returned, so that a test can set its refusals.
        auto c = std::make_shared<FloorClient>(world.local, world.clock);
        world.useDatabase(c);
        return c;
    }

    docdb::Database db() { return world.db(); }
    static void spin(std::source_location at = std::source_location::current()) { settlePosted(at); }
    void put(const QString& path, const Map& data) { await(db().doc(path).set(data)); }
    Map stored(const QString& path) { return await(db().doc(path).get()).data(); }
    bool exists(const QString& path) { return await(db().doc(path).get()).exists(); }
    // Every document of the floor's three collections, as "path=data".
    QStringList floorDump() {
        // Whole dumps can be compared to show that nothing changed, or filtered by a prefix such
        // as "reservations/".
        QStringList out;
        for (const char* c : {"sections", "tables", "reservations"}) {
            const docdb::QuerySnapshot snap = await(db().collection(c).get());
            for (const auto& d : snap.docs()) out << QString::fromLatin1(c) + "/" + d.id() + "=" + Value(d.data()).debugString();
        }
        return out;
    }

    // The shop's embedded copy, under another id when given.
    Map shopCopy(const QString& shopId = "B1") const {
        // Just the id differs between two shops made this way, so a test that separates them
        // relies on the id and not on the name.
        Map m = shop.toJson();
        m.insert("id", shopId);
        return m;
    }
    Map areaDoc(const QString& nom, const QString& shopId = "B1") { return Map{{"nom", nom}, {"boutique", shopCopy(shopId)}}; }
    Map areaCopy(const QString& id, const QString& nom, const QString& shopId = "B1") {
        Map m = areaDoc(nom, shopId);
        m.insert("id", id);
        return m;
    }
    void table(const QString& id, const QString& nom, const QString& areaId, const QString& areaNom = "Salle") {
        // The table has no shop field of its own: the shop is found inside the embedded area. The
        // area's name is a copy as well, so pass it when the area is not "Salle".
        put("tables/" + id, Map{{"nom", nom}, {"section", areaCopy(areaId, areaNom)}});
    }
    Section area(const QString& id) { return Section::fromJson(id, stored("sections/" + id)); }

    // Declared first, the world is destroyed last, after the services that work on its database,
    // clock and guard.
    TestWorld world;
    std::shared_ptr<FloorClient> client = install();
    Boutique shop = Boutique::fromJson("B1", Map{{"id", "B1"},
                                                 {"nom", "Chez Vuz"},
                                                 {"logo", "iVBORw0KGgo"},
                                                 {"type_activite", "Restauration"},
                                                 {"entreprise", Map{{"id", "E1"}}}});
    FixedSessionUserSource session{userOf("U1", "Gerant", QString())};
    FloorPlanService floor{world.db(), session, world.guard()};
    ReservationService bookings{world.db(), world.clock, session, world.guard()};
};

}  // namespace restaurant_fixture
