#pragma once

namespace docdb::remote {
class RemoteClient;
}

class WriteGuardService;

// Tells the write guard what a shared server's device client learns: the live link back and
// any answer mean the server is there again, a request left unanswered means it is away (the
// next sale is written as offline, never waited on), and writes waiting in the outbox are what
// the indicator shows, as are the writes it refused and keeps for a person. Both outlive the
// client's use of them.
void followServer(docdb::remote::RemoteClient& client, WriteGuardService& guard);
