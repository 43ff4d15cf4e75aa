#include "foundation/server_guard.h"

#include "docdb/remote/remote_client.h"
#include "foundation/write_guard_service.h"

void followServer(docdb::remote::RemoteClient& client, WriteGuardService& guard) {
    WriteGuardService* g = &guard;
    client.onReachability([g](bool up) {
        if (up) g->reportServerAnswered();
    });
    client.onServerAway([g](bool away) {
        if (away) g->reportServerAway();
        else g->reportServerAnswered();
    });
    client.onWritesWaiting([g](bool waiting) { g->setWritesWaitingForServer(waiting); });
    guard.setWritesWaitingForServer(client.writesWaiting());
}
