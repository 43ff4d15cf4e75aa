#pragma once

#include "docdb/local_client.h"

#include <functional>
#include <mutex>
#include <set>

class QObject;

namespace docdb {

// Carries the commits of a server process's request stores to the store of the same process
// that follows the change log, onto that store's thread. Shared by both sides; the follower
// detaches it as it goes, and a post after that is dropped.
struct CommitRelay {
    using Deliver = std::function<void(const CommitNews&)>;
    CommitRelay(QObject* home, Deliver deliver) : home_(home), deliver_(std::move(deliver)) {}
    // From any thread: deliver runs later on home's thread, unless detached by then.
    void post(const CommitNews& news);
    // On home's thread.
    void detach();
    // A request store's database session, noted as it commits: a wake-up from it tells of a
    // commit that comes here too.
    void noteSender(int session);
    bool relays(int session);

private:
    std::mutex mutex_;
    QObject* home_;
    Deliver deliver_;
    std::set<int> senders_;
};

}  // namespace docdb
