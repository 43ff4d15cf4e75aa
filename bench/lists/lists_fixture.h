#pragma once

#include "docdb/database.h"
#include "docdb/local_client.h"
#include "session/boutique.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Two shops of each list page's records, one of 100,000 and one of 500, in one file: what the
// pages of the lists bench open on. Each kind is written by its area's creation function as the
// application stores it, 500 to a batch. Writing the large shops takes minutes, so the file is
// made once into the build folder under its version and copied for each run.
namespace lists_bench {

// Raise it whenever what the file holds changes.
constexpr int kVersion = 2;
constexpr int kLarge = 100000;
constexpr int kSmall = 500;

// The shop of the large (big) or the small set, each of an enterprise of its own ("EL", "ES"),
// whose stock movements are its enterprise's journal. Their warehouses are of the session
// user's enterprise "E1".
Boutique shop(bool big);
// The fixture's today: reservations run from 200 days before it to 200 after, movements over
// the 400 days up to it.
QDate today();

// A copy of the made file, opened with the application's declarations.
class Fixture {
public:
    static Fixture& get();
    std::shared_ptr<docdb::LocalClient> client;
    docdb::Database db() const { return docdb::Database(client); }

private:
    Fixture();
    QTemporaryDir dir_;
};

}  // namespace lists_bench
