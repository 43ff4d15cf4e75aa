#pragma once

#include "backend/access_rules.h"
#include "backend/address_slots.h"
#include "backend/backend_context.h"

#include <QHostAddress>
#include <QObject>

#include <memory>

class QWebSocketServer;
class QWebSocket;

namespace docdb {
class LocalClient;
struct CommitNews;
}

// The devices' live feed: one WebSocket per device, on a port of its own. The device's first
// message is {"token": id token, "after": sequence, -1 for "from now"}; the feed answers
// {"hello": true, "last": the sequence it starts after}, then pages of the change log as
// "/db/changes" gives them (deletions by path, {"entries", "next", "last"}) whenever commits
// land, each document checked against the access rules for that device. A commit of this
// server process is told from what it wrote, to each device whose feed stands just before it;
// any other device, and every commit of another process, is read from the log. A sequence the log
// no longer holds answers {"error": "out-of-range"} and the feed goes on from its newest entry.
// Messages are maps in the codec's wire form; a device that sends anything else is dropped.
// A socket that has not said a valid hello within the deadline is closed; sockets are capped
// overall and per client address, and a newcomer who finds them taken pushes out one of the
// address holding the most, a silent one first (FeedLimits in the deployment's BackendDeps).
namespace backend {

class ChangeReads;

class DocumentFeed : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxIncomingBytes = 16 * 1024;

    DocumentFeed(std::shared_ptr<BackendContext> ctx, std::shared_ptr<const access::Policy> policy,
                 QObject* parent = nullptr);
    ~DocumentFeed() override;

    // The port listened on, 0 when it can't listen.
    quint16 listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return port_; }
    int deviceCount() const;
    int deviceCount(const QHostAddress& peer) const { return slots_.count(peer.toString()); }
    // Closes the account's sockets: its sessions ended (password, deactivation, deletion).
    void endSessionsOf(const QString& uid);

private:
    struct Device;
    void accept();
    void hello(const std::shared_ptr<Device>& d, const QByteArray& message);
    void heard(const docdb::CommitNews& news);
    void pump(const std::shared_ptr<Device>& d, const access::Reader& read);
    void pump(const std::shared_ptr<Device>& d, const access::Reader& read, ChangeReads& reads);
    void drop(Device* d);

    std::shared_ptr<BackendContext> ctx_;
    std::shared_ptr<const access::Policy> policy_;
    std::shared_ptr<docdb::LocalClient> db_;
    QWebSocketServer* server_;
    quint16 port_ = 0;
    std::vector<std::shared_ptr<Device>> devices_;
    AddressSlots slots_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace backend
