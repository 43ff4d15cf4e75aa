#pragma once

#include "docdb/local_client.h"
#include "session/boutique.h"

#include <QDateTime>

#include <memory>

struct sqlite3;

// One shop's real estate: 40 buildings of 25 units each, a lease on every unit (none ended), and
// 36 monthly rent transactions per lease over the three years to today: a tenth late, a tenth
// pending and due after today (so the late sweep has nothing to change), the rest paid two days
// after their due date; plus a second shop of a tenth of that, which every query must leave out.
// On the engine with the application's declarations, and as rows of plain tables biens, contrats
// and transactions indexed on what the dashboard asks. Made once into the build folder.
namespace real_estate_bench {

constexpr int kBuildings = 40;
constexpr int kUnitsPerBuilding = 25;
constexpr int kMonths = 36;
constexpr int kVersion = 2;

QDateTime now();  // the fixture's "now"
Boutique shop();

struct Fixture {
    std::shared_ptr<docdb::LocalClient> docdb;
    sqlite3* raw = nullptr;
    static Fixture& get();
};

}  // namespace real_estate_bench
