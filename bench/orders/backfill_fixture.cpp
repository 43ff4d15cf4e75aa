/*
 * Builds, once per version, a database of two shops whose orders lack two stored figures, and
 * hands out separate copies for the benches to change. The orders come from the real sale writer,
 * whose commit step is replaced by one that strips the figures and collects the writes. The
 * finished file is renamed into place under a lock, and a Copy then duplicates it into a folder of
 * its own and opens clients on it.
 */
#include "backfill_fixture.h"
#include "bench_process.h"

#include "bench_sync.h"
#include "checkout_order.h"

#include "app_indexes/application_indexes.h"
#include "orders/commande_keys.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace K = CommandeKeys;
using docdb::Map;

namespace backfill_bench {

// The order count is the shop's identity: 20,000 orders make "B20000". The benches find a shop by
// the same call.
QString shopId(int orders) { return QStringLiteral("B%1").arg(orders); }

Boutique shopOf(int orders) {
    const Map doc{{"id", shopId(orders)}, {"nom", "Boutique Kaloum"}, {"caisse", true}, {"entreprise", Map{{"id", "E1"}, {"nom", "E1"}}}};
    return Boutique::fromJson(shopId(orders), doc);
}

// Spreads the sales over 365 days, between 08:00 and 20:00. Sale 50,000 of 100,000 falls 182 days
// in, on 15 June 2026, and 22,000 s after opening, at 14:06:40. Within a day the times do not
// follow n. Numbers from orders upwards are allowed and carry on from day 365; n * 7919 fits a
// 32-bit int up to n = 271,181.
SaleDraft checkoutSale(int n, int orders) {
    const QDateTime at(QDate(2025, 12, 15).addDays(qint64(n) * 365 / orders), QTime(8, 0).addSecs((n * 7919) % 43200));
    return bench::madeUpCheckoutSale(n, shopOf(orders), at);
}

namespace {

QString templateFile() {
    return QStringLiteral(DORVIK_BACKFILL_DIR) + QStringLiteral("/backfill_v%1.sqlite").arg(kVersion);
}

// The writer's batches kept and committed 400 orders at a time, each order without the two
// figures it now computes.
void build(const QString& file) {
    std::shared_ptr<docdb::LocalClient> store = docdb::LocalClient::open(file, benchProcess().clock());
    declareApplicationIndexes(*store);
    const Utilisateur cashier = Utilisateur::fromJson("U001", Map{{"id", "U001"}, {"nom", "Mariama Diallo"}});
    FixedSessionUserSource session(cashier);
    std::vector<docdb::Write> kept;
    // The writer calls this function in place of a commit. Answering true lets it count the sale
    // as saved although the store has not changed yet.
    SaleWrite writer(docdb::Database(store), benchProcess().store(), benchProcess().clock(), session, benchProcess().guard(),
                     [&kept](docdb::WriteBatch batch, QString) -> QCoro::Task<bool> {
                         for (docdb::Write w : batch.writes()) {
                             // The slash limits the match to documents of the orders collection;
                             // the other writes of a sale are kept as they are.
                             if (w.path.startsWith(K::collection + QLatin1Char('/'))) {
                                 w.data.remove(K::benefice);
                                 w.data.remove(K::margeCaissier);
                             }
                             kept.push_back(std::move(w));
                         }
                         co_return true;
                     });
    SaleWrite::Questions questions;
    QElapsedTimer took;
    took.start();
    for (int orders : {kSmallOrders, kLargeOrders}) {
        const Boutique shop = shopOf(orders);
        // Written directly, so the shop's document is in the store before the first of its sales
        // is made.
        bench::sync(docdb::Database(store).collection("boutiques").doc(shop.id).set(
            Map{{"id", shop.id}, {"nom", "Boutique Kaloum"}, {"caisse", true}, {"entreprise", Map{{"id", "E1"}, {"nom", "E1"}}}}));
        for (int n = 0; n < orders; ++n) {
            if (!bench::sync(writer.commit(checkoutSale(n, orders), questions))) throw std::runtime_error("the writer saved no order");
            // Commits after sales 399, 799 and so on, and after the last one. When the last also
            // ends a group, as with 20,000 orders, there is still just one commit.
            if (n % 400 == 399 || n == orders - 1) {
                store->commitNowUncapped(kept, docdb::newOperationId());
                kept.clear();
            }
        }
    }
    std::fprintf(stderr, "backfill fixture: %d and %d orders made in %lld s\n", kSmallOrders, kLargeOrders,
                 took.elapsed() / 1000);
}

const QString& madeTemplate() {
    // A static, so the checks run once per process; if the build throws, the next call tries
    // again.
    static const QString file = [] {
        const QString f = templateFile();
        QDir().mkpath(QFileInfo(f).absolutePath());
        if (QFileInfo::exists(f)) return f;
        QLockFile lock(f + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        if (!lock.lock()) throw std::runtime_error("cannot lock the back-fill fixture's folder");
        // A process that waited for the lock may find the work already done.
        if (QFileInfo::exists(f)) return f;
        const QString part = f + QStringLiteral(".part");
        for (const QString& p : {part, part + "-wal", part + "-shm", docdb::LocalClient::openMarkerPath(part)}) QFile::remove(p);
        build(part);
        // Only the main file is renamed and copied, so commits left in a -wal would be lost.
        if (QFileInfo::exists(part + "-wal") || !QFile::rename(part, f)) throw std::runtime_error("the back-fill fixture was not closed cleanly");
        return f;
    }();
    return file;
}

}  // namespace

// Each Copy has its own folder, so a walk that fills in the figures leaves the template ready for
// the next.
Copy::Copy() : dir_(QFileInfo(madeTemplate()).absolutePath() + QStringLiteral("/copy-XXXXXX")) {
    if (!dir_.isValid()) throw std::runtime_error("no folder for the back-fill fixture's copy");
    std::filesystem::copy_file(madeTemplate().toStdString(), (dir_.path() + QStringLiteral("/orders.sqlite")).toStdString());
}

// Opens a new client at each call. The Copy must outlive its clients, because the folder is
// deleted with it.
std::shared_ptr<docdb::LocalClient> Copy::open() const {
    std::shared_ptr<docdb::LocalClient> client = docdb::LocalClient::open(dir_.path() + QStringLiteral("/orders.sqlite"), benchProcess().clock());
    declareApplicationIndexes(*client);
    return client;
}

}  // namespace backfill_bench
