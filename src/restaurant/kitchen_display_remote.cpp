// The kitchen display's mirror of the shop's "kitchen_tickets": one listener per process.
#include "restaurant/kitchen_display_service.h"

#include "clock/clock.h"
#include "restaurant/kitchen_ticket_keys.h"
#include "restaurant/kitchen_tickets.h"
#include "session/local_session.h"

#include <algorithm>

namespace KT = KitchenTicketKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

// Destroying the service destroys listener_, and its destructor removes the registration.
KitchenDisplayService::~KitchenDisplayService() = default;

void KitchenDisplayService::ensureRemoteSync(const Boutique& shop) {
    if (!shop.isHospitality()) return;
    // A repeated call for the same shop keeps the running subscription and its firstHandled flag,
    // so old tickets are not deleted a second time.
    if (listener_ && listener_->shop.id == shop.id) return;
    // The old subscription ends before the new one starts. Its flag dies with it, so a late
    // snapshot of the previous shop can no longer rewrite the file.
    listener_.reset();
    auto listener = std::make_unique<Listener>();
    listener->shop = shop;
    // The callback holds the flag weakly: Listener stays its sole lasting owner, so a failed lock
    // means that the subscription has ended. The check also comes before any use of this.
    const std::weak_ptr<bool> alive = listener->firstHandled;
    listener->registration = db_.collection(KT::collection)
                                 .whereEqualTo(KT::boutiqueId, shop.id)
                                 .addSnapshotListener(
                                     [this, alive, shop](const docdb::QuerySnapshot& snapshot) {
                                         const std::shared_ptr<bool> first = alive.lock();
                                         if (!first) return;
                                         // The old value is read before the flag is set, so one
                                         // snapshot per subscription is handled as the first.
                                         const bool isFirst = !*first;
                                         *first = true;
                                         onSnapshot(snapshot, isFirst, shop);
                                     },
                                     // A refused or broken listener leaves the file as it is.
                                     [](const docdb::Error&) {});
    listener_ = std::move(listener);
}

void KitchenDisplayService::stopRemoteSync() { listener_.reset(); }

bool KitchenDisplayService::listening() const { return bool(listener_); }

QString KitchenDisplayService::listenedShopId() const { return listener_ ? listener_->shop.id : QString(); }

void KitchenDisplayService::onSnapshot(const docdb::QuerySnapshot& snapshot, bool first, const Boutique& shop) {
    // A ticket created exactly at the cutoff already counts as old. With a keep time of 100 and a
    // clock at 1000, 900 is left out and 901 is listed.
    const qint64 cutoff = clock_.nowMs() - KitchenTickets::kKeepDoneMs;
    Array tickets;
    for (const docdb::DocumentSnapshot& doc : snapshot.docs()) {
        const qint64 createdAt = KitchenTickets::millisOf(doc.data(), KT::createdAt);
        if (createdAt <= cutoff) {
            // Old tickets of every status leave the database once per subscription.
            if (first) deleteTicket(doc.id());
            continue;
        }
        // Listed under the document's id, whatever its stored "id" says.
        Map ticket{{KT::id, doc.id()}};
        // The stored id is skipped so that it cannot replace the document's id, which later
        // updates and deletes use to find the document.
        for (const auto& [key, value] : doc.data())
            if (key != KT::id) ticket.insert(key, value);
        tickets.push_back(std::move(ticket));
    }
    // Newest first. Tickets created at the same moment keep the snapshot's order: times 5, 9, 9
    // become 9, 9, 5 with the two nines in the order received.
    std::stable_sort(tickets.begin(), tickets.end(), [](const Value& a, const Value& b) {
        return KitchenTickets::millisOf(a.toMap(), KT::createdAt) > KitchenTickets::millisOf(b.toMap(), KT::createdAt);
    });
    // The database's view replaces the file's list.
    writeState(readState().value_or(emptyState(shop)), KitchenTickets::prune(std::move(tickets), clock_.nowMs()), &shop);
}

// The disposer holds the service weakly, so registering it does not prolong the service's life,
// and it does nothing once the service is gone.
void KitchenDisplayService::stopAtSignOut(std::weak_ptr<KitchenDisplayService> service) {
    LocalSession::addSignOutDisposer([service]() -> QCoro::Task<void> {
        if (const auto s = service.lock()) s->stopRemoteSync();
        co_return;
    });
}
