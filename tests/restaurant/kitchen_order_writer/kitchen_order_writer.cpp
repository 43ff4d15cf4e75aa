// Another till of the same machine with no network and its database unreachable:
//   kitchen_order_writer <shared folder> <data folder> <order id> <number>
// waits 300 ms, saves a restaurant order's kitchen ticket as the selling screen does, and prints
// the time of the write in milliseconds.
#include "app_indexes/application_indexes.h"
#include "clock/clock.h"
#include "docdb/local_client.h"
#include "foundation/write_guard_service.h"
#include "orders/commande.h"
#include "platform/dorvik_shared_storage.h"
#include "platform/key_value_store.h"
#include "restaurant/kitchen_display_service.h"
#include "session/session_user_source.h"
#include "support/faulty_client.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

using docdb::Array;
using docdb::Map;

// Builds a complete kitchen service in a process of its own, over an in-memory database whose
// client is set unreachable, so the shared folder is the ticket's way out. Everything is
// constructed before the pause, then one order is synced and the time printed. No event loop is
// started: the ticket has to be in the shared file when syncFromCommande returns.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as an argument, so the four expected ones make five.
    if (args.size() != 5) return 2;
    platform::SystemClock clock;
    auto local = docdb::LocalClient::openInMemory(clock);
    declareApplicationIndexes(*local);
    auto unreachable = std::make_shared<docdb::FaultyClient>(local, clock);
    // Set before the service exists, so that none of its calls finds the database reachable.
    unreachable->setReachable(false);
    platform::KeyValueStore store(clock);
    store.open(args.at(2));
    WriteGuardService guard(clock);
    Utilisateur waiter;
    waiter.id = QStringLiteral("U2");
    waiter.nom = QStringLiteral("Moussa");
    const FixedSessionUserSource session(waiter);
    KitchenDisplayService kitchen(platform::DorvikSharedStorage(args.at(1)), docdb::Database(unreachable), guard, clock, session,
                                  store);
    // The activity matters: syncFromCommande ignores a shop that is not a restaurant.
    const Boutique shop = Boutique::fromJson(QStringLiteral("B1"), Map{{"nom", "Chez Vuz"},
                                                                       {"type_activite", "Restauration"},
                                                                       {"entreprise", Map{{"id", "E1"}}}});
    // The line needs passage_cuisine to reach the kitchen, and without a course it gives a single
    // ticket.
    const Map order{{"numero_commande", args.at(4)},
                    {"date_commande", docdb::Value(QDateTime::currentDateTime())},
                    {"restaurant", true},
                    {"table", Map{{"id", "t1"}, {"nom", "T4"}}},
                    {"lignes", Array{Map{{"produit", Map{{"id", "p1"}, {"nom", "Poulet braisé"}, {"passage_cuisine", true}}},
                                         {"quantite", 2}}}}};
    QThread::msleep(300);
    kitchen.syncFromCommande(shop, Commande::fromJson(args.at(3), order, clock));
    // Taken after the sync has returned, so the time printed is never earlier than the write.
    std::printf("%lld\n", QDateTime::currentMSecsSinceEpoch());
    // Output to a pipe is buffered; the flush hands the number over before the objects above are
    // torn down.
    std::fflush(stdout);
    return 0;
}
