#pragma once

#include "docdb/database.h"
#include "platform/dorvik_shared_storage.h"
#include "printing/printer_config_store.h"
#include "session/boutique.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class Commande;
class SessionUserSource;
class WriteGuardService;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// A restaurant's kitchen tickets: the orders' kitchen lines become tickets in the shared file
// "kitchen_display_state" (the kitchen companion application and the order and selling screens
// read it) and in "kitchen_tickets", which one listener per process mirrors back into the file
// so that every till of the shop sees the same tickets.
//
// No ticket is held in memory: each operation reads the file, changes it and writes it back
// whole in the same call, without waiting in between (every window and process rewrites the
// file; the last writer wins). The database writes are started, never awaited: offline they
// wait in the client's queue while the file already says what happened.
class KitchenDisplayService {
public:
    // store: the device's printer stations, which say who prepares each line; guard: the one the
    // tickets' writes report to.
    KitchenDisplayService(platform::DorvikSharedStorage storage, docdb::Database db, WriteGuardService& guard, platform::Clock& clock,
                          const SessionUserSource& session, platform::KeyValueStore& store);
    ~KitchenDisplayService();
    KitchenDisplayService(const KitchenDisplayService&) = delete;
    KitchenDisplayService& operator=(const KitchenDisplayService&) = delete;

    // None when the file is missing, unreadable or not a JSON object.
    std::optional<docdb::Map> readState() const;
    // The file as read, with why it gave no state (a missing shared folder reads as unreadable).
    platform::SharedJsonRead readStateFile() const;

    // Makes the order's tickets match its present kitchen lines, in the file and the database;
    // an order without kitchen lines, or a shop that is no restaurant, changes nothing.
    void syncFromCommande(const Boutique& shop, const Commande& commande);
    std::vector<docdb::Map> ticketsForCommande(const QString& commandeId) const;
    std::optional<QString> statusForCommande(const QString& commandeId) const;
    // The signed-in user's own shop; none without one.
    std::optional<Boutique> currentAuthBoutique() const;

    // Starts the one listener of this process on the shop's tickets (a restaurant's), moving it
    // from another shop's. Returns at once.
    void ensureRemoteSync(const Boutique& shop);
    void stopRemoteSync();
    bool listening() const;
    QString listenedShopId() const;

    // The kitchen screen's changes, made only for a user who may manage kitchen tickets.
    bool mayManageTickets() const;
    void updateTicketStatus(const QString& ticketId, const QString& status);
    void dismissTicket(const QString& ticketId);
    void clearDoneTickets();
    std::vector<docdb::Map> readyTicketsSince(qint64 ms) const;

    // The next account on the device must neither see nor rewrite this one's shop's tickets:
    // the listener stops when the session ends.
    static void stopAtSignOut(std::weak_ptr<KitchenDisplayService> service);

private:
    // This process's subscription to one shop's tickets.
    struct Listener {
        docdb::ListenerRegistration registration;
        Boutique shop;
        // Dies with the subscription: a snapshot queued before it ended is dropped.
        std::shared_ptr<bool> firstHandled = std::make_shared<bool>(false);
        ~Listener() { registration.remove(); }
    };

    docdb::Map emptyState(const Boutique& shop) const;
    // Writes the state with its time, the shop's name and logo when given, and tickets pruned.
    void writeState(docdb::Map state, docdb::Array tickets, const Boutique* shop) const;
    void pushTicket(docdb::Map ticket) const;
    void deleteTicket(const QString& id) const;
    // None for an id that names no ticket document (empty, or a path).
    std::optional<docdb::DocumentReference> ticketDoc(const QString& id) const;
    void onSnapshot(const docdb::QuerySnapshot& snapshot, bool first, const Boutique& shop);

    platform::DorvikSharedStorage storage_;
    docdb::Database db_;
    WriteGuardService& guard_;
    platform::Clock& clock_;
    const SessionUserSource& session_;
    PrinterConfigStore stations_;
    std::unique_ptr<Listener> listener_;
};
