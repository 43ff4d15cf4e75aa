/*
 * Registers one-way callbacks that carry the client's state into the guard. Link, outbox and
 * refusals each get a callback first and then a copy of the present value, so that a state reached
 * before the registration is not missed.
 */
#include "foundation/server_guard.h"

#include "docdb/remote/remote_client.h"
#include "foundation/refused_writes.h"
#include "foundation/write_guard_service.h"

void followServer(docdb::remote::RemoteClient& client, WriteGuardService& guard) {
    WriteGuardService* g = &guard;
    client.onReachability([g](bool up) {
        g->setServerLinkUp(up);
        // A lost link only clears the flag; whether the server counts as away is left to
        // onServerAway.
        if (up) g->reportServerAnswered();
    });
    guard.setServerLinkUp(client.isReachable());
    client.onServerAway([g](bool away) {
        if (away) g->reportServerAway();
        else g->reportServerAnswered();
    });
    client.onWritesWaiting([g](bool waiting) { g->setWritesWaitingForServer(waiting); });
    guard.setWritesWaitingForServer(client.writesWaiting());
    client.onPendingChanged([g](int n) { g->setPendingWrites(n); });
    guard.setPendingWrites(client.pendingBatches());
    docdb::remote::RemoteClient* c = &client;
    client.onRefusedChanged([g, c] {
        const RefusedWrites::Counts n = RefusedWrites::countsOf(*c);
        g->setRefusedWrites(n.writes, n.sales);
    });
    const RefusedWrites::Counts n = RefusedWrites::countsOf(client);
    guard.setRefusedWrites(n.writes, n.sales);
}
