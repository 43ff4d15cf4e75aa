#include "docdb/commit_relay.h"

#include <QMetaObject>
#include <QObject>

namespace docdb {

void CommitRelay::post(const CommitNews& news) {
    std::lock_guard lock(mutex_);
    if (!home_) return;
    // Held under the lock, so home cannot go between the look and the post; a post still
    // queued when home goes is dropped with it.
    QMetaObject::invokeMethod(home_, [deliver = deliver_, news] { deliver(news); }, Qt::QueuedConnection);
}

void CommitRelay::detach() {
    std::lock_guard lock(mutex_);
    home_ = nullptr;
}

void CommitRelay::noteSender(int session) {
    if (!session) return;
    std::lock_guard lock(mutex_);
    senders_.insert(session);
}

bool CommitRelay::relays(int session) {
    std::lock_guard lock(mutex_);
    return senders_.count(session) > 0;
}

}  // namespace docdb
