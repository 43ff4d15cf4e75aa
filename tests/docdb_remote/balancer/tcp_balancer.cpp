// A small TCP balancer for the multi-server bench and walks, as an HTTP load balancer in front of
// servers on several machines: it listens on the given ports of one address and hands each
// connection to the same port of the next server address in turn, skipping a server that
// refuses it. It keeps no affinity: a connection's bytes go to one server until either side
// closes. Says "ready" once it listens; each connection it could place nowhere it closes.
//
//   dorvik-tcp-balancer <listen address> <port,port,...> <server address> [<server address>...]
#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <memory>

namespace {

class Balancer : public QObject {
public:
    Balancer(QList<QHostAddress> servers) : servers_(std::move(servers)) {}

    bool listen(const QHostAddress& address, quint16 port) {
        auto* server = new QTcpServer(this);
        if (!server->listen(address, port)) {
            std::fprintf(stderr, "balancer: cannot listen on %s:%u: %s\n", qPrintable(address.toString()), unsigned(port),
                         qPrintable(server->errorString()));
            return false;
        }
        connect(server, &QTcpServer::newConnection, this, [this, server, port] {
            while (QTcpSocket* client = server->nextPendingConnection()) place(client, port, next_++, 0);
        });
        return true;
    }

private:
    // Tries server (start + tried) for the client, then the following ones.
    void place(QTcpSocket* client, quint16 port, int start, int tried) {
        if (tried >= servers_.size()) {
            client->abort();
            client->deleteLater();
            return;
        }
        const QHostAddress to = servers_[(start + tried) % servers_.size()];
        auto* upstream = new QTcpSocket(this);
        QPointer<QTcpSocket> from(client);
        connect(upstream, &QTcpSocket::connected, this, [this, from, upstream] {
            if (!from) {
                upstream->abort();
                upstream->deleteLater();
                return;
            }
            pipe(from, upstream);
        });
        connect(upstream, &QTcpSocket::errorOccurred, this, [this, from, upstream, port, start, tried](QAbstractSocket::SocketError) {
            if (upstream->property("piped").toBool()) return;  // the pipe's own close handles it
            upstream->deleteLater();
            if (from) place(from, port, start, tried + 1);
        });
        upstream->connectToHost(to, port);
    }

    static void pipe(QTcpSocket* a, QTcpSocket* b) {
        b->setProperty("piped", true);
        const auto forward = [](QTcpSocket* from, QTcpSocket* to) {
            connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
            connect(from, &QTcpSocket::disconnected, to, [from, to] {
                to->write(from->readAll());
                to->disconnectFromHost();
                from->deleteLater();
            });
        };
        forward(a, b);
        forward(b, a);
        // What came before the server answered.
        if (a->bytesAvailable()) b->write(a->readAll());
        if (a->state() != QAbstractSocket::ConnectedState) b->disconnectFromHost();
    }

    QList<QHostAddress> servers_;
    int next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("dorvik-tcp-balancer <listen address> <port,port,...> <server address> [<server address>...]\n", stderr);
        return 2;
    }
    QList<QHostAddress> servers;
    for (int i = 3; i < args.size(); ++i) servers << QHostAddress(args[i]);
    Balancer balancer(servers);
    for (const QString& port : args[2].split(QLatin1Char(',')))
        if (!balancer.listen(QHostAddress(args[1]), quint16(port.toUInt()))) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
