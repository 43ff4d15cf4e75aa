#pragma once

#include "clock/clock.h"
#include "docdb/local_client.h"
#include "docdb/pg_engine.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// Shared servers and tills as processes of this machine (dorvik-server and the till simulator),
// for the multi-till tests and the load bench.
namespace tillprocs {

// A loopback port nobody listens on now.
quint16 freePort();
// Reads a process's output lines until one equals want, within ms.
bool waitForLine(QProcess& p, const QByteArray& want, int ms = 60'000);

// One enterprise "E1" (its document, as its counters need) with its shop "S1", the given cash sessions (each of S1, nothing sold), the
// products p1, p2 and p3 at stock units each, and an account whose signed token the tills use,
// the server's signing key in folder. With more enterprises, enterprise k (from 0) is "E<k+1>"
// with its shop "S<k+1>", its own products and account, and cash session i belongs to enterprise
// i mod enterprises.
struct SharedShop {
    SharedShop(docdb::LocalClient& store, const QString& folder, const QStringList& caisses, qint64 stock,
               platform::Clock& clock, int enterprises = 1);
    struct Enterprise {
        QString id, shop;
        QStringList products;  // ids in produits
        QString token;
    };
    const Enterprise& enterpriseOfCaisse(int index) const { return enterprises[size_t(index) % enterprises.size()]; }
    QString folder;
    QString token;  // the first enterprise's
    std::vector<Enterprise> enterprises;
};

// A dorvik-server on the database, its own ports and workers, the shop's folder as its data
// folder (one for every server, as they share the signing key). extra adds to its environment.
// False when it did not start.
bool startServer(QProcess& process, const docdb::store::PgSettings& pg, const SharedShop& shop, quint16 apiPort,
                 quint16 feedPort, const QProcessEnvironment& extra = {});

// A till of the shop (see the simulator for what it says and the environment it reads) selling
// products p1-p3 into caisse, its cache in the shop's folder under its name.
struct Till {
    QString name;
    QString caisse;
    quint16 serverPort = 0;
    QString watch;                 // another till whose orders it follows
    bool dieAfterApplied = false;
    bool timed = false;
    int pauseMs = 0;
    bool slotAtFirstSale = false;  // its till slot asked for by its first sale, not before "ready"
    int enterprise = 0;            // which of the shop's enterprises it sells for
    QString serverHost = QStringLiteral("127.0.0.1");
};
bool startTill(QProcess& process, const SharedShop& shop, const Till& till);

// What a till sells of each product and in money in n sales (the simulator's cycle).
void sold(int sales, std::map<QString, qint64>& qty, qint64& amount);

}  // namespace tillprocs
