// getSegment on the embedded engine against raw SQLite's equivalent: the shop's customers read
// in pages and their documents' JSON parsed, and the 500 most recent sales grouped by customer.
#include "bench_process.h"
#include "bench_sync.h"
#include "kept_stores.h"

#include "clock/clock.h"
#include "session/boutique.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "social/social_client_segment_service.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using docdb::Map;
using docdb::Timestamp;

namespace {

// The first 18,000 of the shop's 20,000 customers have a phone. The other 100,000 belong to other
// shops, so that finding the shop's own rows takes an index rather than a full read.
constexpr int kCustomers = 20000;
constexpr int kWithPhone = 18000;
constexpr int kOrders = 60000;
constexpr int kDays = 200;
constexpr int kOtherCustomers = 100000;
constexpr int kVersion = 1;

// A fixed now, used for the order dates, the engine's clock and the raw selection alike. With the
// real time, stores built once would age and the segments would change from run to run.
QDateTime benchNow() { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); }

Boutique benchShop() {
    return Boutique::fromJson(QStringLiteral("B1"), Map{{"nom", "Boutique Kaloum"}, {"devise", "GNF"}, {"entreprise", Map{{"id", "E1"}}}});
}

struct SocialFixture {
    std::shared_ptr<docdb::LocalClient> docdb;
    sqlite3* raw = nullptr;
    static SocialFixture& get();
};

// SQLITE_TRANSIENT makes SQLite copy the bytes, as b is gone when this returns. The length of -1
// reads up to the terminating zero.
void bindText(sqlite3_stmt* s, int i, const QString& text) {
    const QByteArray b = text.toUtf8();
    sqlite3_bind_text(s, i, b.constData(), -1, SQLITE_TRANSIENT);
}

// Gathers docdb writes into batches and commits the raw transaction at the same pace. The raw rows
// themselves are inserted by the caller, who must have begun a transaction first; flush ends one
// and begins the next, so one stays open until the caller's last COMMIT.
struct SocialRows {
    sqlite3* raw;
    std::shared_ptr<docdb::LocalClient> docdb;
    std::vector<docdb::Write> writes;
    void flush() {
        // With nothing gathered it returns before the COMMIT, which leaves the open raw
        // transaction as it is.
        if (writes.empty()) return;
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        bench::sync(docdb->commit(std::move(writes), docdb::newOperationId()));
        // The vector was moved from, so it is cleared to a known empty state before the next put.
        writes.clear();
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    }
    void put(const QString& path, const Map& m) {
        writes.push_back(docdb::Write{docdb::Write::Kind::Set, path, m, {}});
        // The flush runs inside the put that brings the 500th write, before the caller steps that
        // row's raw insert. That row therefore lands in the next raw transaction, with no effect
        // on the final content.
        if (writes.size() >= 500) flush();
    }
};

// Writes the same customers and orders to both stores, so that the two sides of a benchmark answer
// from equal data. Each raw row holds only what rawSegment reads, while the documents carry the
// full nested maps.
void buildSocial(SocialFixture& o) {
    // Each index fits one query of rawSegment: clients_shop gives a shop's customers in id order
    // for the paging, and commandes_recent gives its sales newest first, so neither query has to
    // sort.
    sqlite3_exec(o.raw,
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE clients(id TEXT PRIMARY KEY, boutique_id TEXT, data TEXT);"
                 "CREATE INDEX clients_shop ON clients(boutique_id, id);"
                 "CREATE TABLE commandes(id TEXT PRIMARY KEY, boutique_id TEXT, pro_format INTEGER, trashed INTEGER,"
                 " date_commande INTEGER, client_id TEXT);"
                 "CREATE INDEX commandes_recent ON commandes(boutique_id, pro_format, trashed, date_commande DESC);",
                 nullptr, nullptr, nullptr);
    SocialRows r{o.raw, o.docdb, {}};
    sqlite3_stmt* client = nullptr;
    sqlite3_stmt* order = nullptr;
    sqlite3_prepare_v2(o.raw, "INSERT INTO clients VALUES(?1, ?2, ?3)", -1, &client, nullptr);
    sqlite3_prepare_v2(o.raw, "INSERT INTO commandes VALUES(?1, ?2, 0, 0, ?3, ?4)", -1, &order, nullptr);
    QElapsedTimer total;
    total.start();
    sqlite3_exec(o.raw, "BEGIN", nullptr, nullptr, nullptr);
    // Puts one customer in both stores. A phone is 62 and seven digits, so number 17999 gets
    // 620017999; without one, both the document and the JSON hold an explicit null rather than
    // lacking the field.
    const auto putClient = [&](const QString& id, const QString& shop, int i, bool phone) {
        Map m{{"nom", QStringLiteral("Client %1").arg(i)}, {"boutique", Map{{"id", shop}}}, {"adresse", "Kaloum"},
              {"telephone", phone ? docdb::Value(QStringLiteral("62%1").arg(i % 10000000, 7, 10, QLatin1Char('0'))) : docdb::Value()}};
        r.put("clients/" + id, m);
        // A stepped statement must be reset before it takes new bindings; otherwise the binds fail
        // and the row isn't the one meant.
        sqlite3_reset(client);
        bindText(client, 1, id);
        bindText(client, 2, shop);
        bindText(client, 3, QString::fromUtf8(QJsonDocument(QJsonObject{{"nom", m.value("nom").toString()},
                                                                        {"telephone", phone ? QJsonValue(m.value("telephone").toString()) : QJsonValue()},
                                                                        {"adresse", "Kaloum"}})
                                                  .toJson(QJsonDocument::Compact)));
        sqlite3_step(client);
    };
    // The padding makes text order the same as number order, B1_c00009 before B1_c00010.
    for (int i = 0; i < kCustomers; ++i) putClient(QStringLiteral("B1_c%1").arg(i, 5, 10, QLatin1Char('0')), "B1", i, i < kWithPhone);
    // Spread over twenty shops, X0 to X19, of 5,000 customers each.
    for (int i = 0; i < kOtherCustomers; ++i) putClient(QStringLiteral("X_c%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("X%1").arg(i % 20), i, true);
    const qint64 nowMs = benchNow().toMSecsSinceEpoch();
    for (int i = 0; i < kOrders; ++i) {
        const QString id = QStringLiteral("B1_o%1").arg(i, 5, 10, QLatin1Char('0'));
        // 7919 shares no factor with 20,000, so any 20,000 orders in a row name every customer
        // once, and the 60,000 give each customer three. The 500 most recent thus come from 500
        // different customers with one order each.
        const QString clientId = QStringLiteral("B1_c%1").arg((i * 7919) % kCustomers, 5, 10, QLatin1Char('0'));
        // The step is 200 days over 60,000 orders, 288,000 ms, so order 0 falls on now and order
        // 59,999 almost 200 days before. The 500 most recent span about 40 hours. The 64-bit casts
        // are needed, as 200 * 86,400,000 doesn't fit in an int.
        const qint64 at = nowMs - qint64(i) * (qint64(kDays) * 86400 * 1000 / kOrders);
        r.put("commandes/" + id, Map{{"boutique", Map{{"id", "B1"}}}, {"pro_format", false}, {"trashed", false},
                                     {"client", Map{{"id", clientId}, {"nom", "Client"}}}, {"montant_total", 10000},
                                     {"date_commande", Timestamp::fromMillis(at)}});
        sqlite3_reset(order);
        bindText(order, 1, id);
        bindText(order, 2, QStringLiteral("B1"));
        sqlite3_bind_int64(order, 3, at);
        bindText(order, 4, clientId);
        sqlite3_step(order);
    }
    // The 180,000 writes make exactly 360 batches of 500, so the last put has already flushed and
    // this finds nothing; it matters once the counts stop being multiples of 500. The COMMIT after
    // it is needed in both cases, for the last order's raw row.
    r.flush();
    sqlite3_exec(o.raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(client);
    sqlite3_finalize(order);
    std::fprintf(stderr, "fixture: %d + %d customers, %d orders, made in %lld s\n", kCustomers, kOtherCustomers, kOrders,
                 total.elapsed() / 1000);
}

// Opened on the first call and shared by every benchmark of the process.
SocialFixture& SocialFixture::get() {
    static SocialFixture o = [] {
        SocialFixture o;
        const bench::KeptStores kept = bench::openKeptStores(QStringLiteral(DORVIK_SOCIAL_BENCH_DIR), QStringLiteral("social"), kVersion,
                                                             [&o](const bench::KeptStores& made) {
                                                                 // buildSocial works through both handles before
                                                                 // openKeptStores has returned, so they are set here.
                                                                 // They are set again from the result below, which
                                                                 // also covers a call in which this callback doesn't
                                                                 // run.
                                                                 o.docdb = made.docdb;
                                                                 o.raw = made.raw;
                                                                 buildSocial(o);
                                                             });
        o.docdb = kept.docdb;
        o.raw = kept.raw;
        return o;
    }();
    return o;
}

// One root user for the process, returned by reference, so it outlives each service made with it.
const SessionUserSource& benchOwner() {
    static FixedSessionUserSource session = [] {
        Utilisateur u;
        u.id = QStringLiteral("U1");
        u.isRoot = true;
        return FixedSessionUserSource(u);
    }();
    return session;
}

// The service is made anew for each call, so its construction is part of the time and nothing it
// holds itself carries over to the next. Its clock stands at benchNow, as the order dates require.
std::vector<QString> engineSegment(SocialClientSegment segment) {
    platform::FakeClock clock(benchNow());
    const SocialClientSegmentService service(benchOwner(), docdb::Database(SocialFixture::get().docdb), benchProcess().guard(), clock);
    std::vector<QString> ids;
    for (const Customer& c : bench::sync(service.getSegment(benchShop(), segment))) ids.push_back(c.id);
    return ids;
}

// The same questions of plain tables: the customers in pages of 500, their JSON parsed, then
// the statistics of the 500 most recent sales and the same selection.
std::vector<QString> rawSegment(SocialClientSegment segment) {
    // Pages by key: each page starts after the last id of the one before, so a late page costs no
    // more than an early one, as it would with OFFSET.
    sqlite3* raw = SocialFixture::get().raw;
    std::vector<Customer> withPhone;
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(raw, "SELECT id, data FROM clients WHERE boutique_id='B1' AND id>?1 ORDER BY id LIMIT 500", -1, &page, nullptr);
    QString last;
    for (;;) {
        sqlite3_reset(page);
        bindText(page, 1, last);
        int n = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            ++n;
            // Copied at once, because SQLite's column pointers hold only until the next step.
            // After the page's last row it is where the next page starts.
            last = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(page, 0)));
            const QJsonObject o = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(page, 1)))).object();
            Customer c;
            c.id = last;
            c.nom = o.value("nom").toString();
            // A JSON null leaves telephone unset, so a customer without a phone fails the test
            // below.
            if (o.value("telephone").isString()) c.telephone = o.value("telephone").toString();
            c.adresse = o.value("adresse").toString();
            if (c.telephone && !c.telephone->trimmed().isEmpty()) withPhone.push_back(c);
        }
        // A short page is the last. The 20,000 customers fill 40 pages exactly, so the loop ends
        // on a 41st that has no rows.
        if (n < 500) break;
    }
    sqlite3_finalize(page);
    std::vector<Customer> out = withPhone;
    // The segment of all customers with a phone needs no sales, so their query is left out of its
    // time.
    if (segment != SocialClientSegment::allWithPhone) {
        SocialClientOrderStats stats;
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT client_id, date_commande FROM commandes WHERE boutique_id='B1' AND pro_format=0 AND trashed=0"
                           " ORDER BY date_commande DESC LIMIT 500",
                           -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
            ++stats.orderCount[id];
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(q, 1));
            // Keeps the latest date per customer whatever the order of the rows. As they come
            // newest first, the first date met for a customer already is the latest.
            auto it = stats.lastOrderAt.find(id);
            if (it == stats.lastOrderAt.end()) stats.lastOrderAt.insert(id, at);
            else if (*it < at) *it = at;
        }
        sqlite3_finalize(q);
        // The service's own selection function, given the same now as the engine's clock, so that
        // a difference in the results comes from the data read and not from another rule.
        out = SocialClientSegmentService::select(withPhone, stats, segment, benchNow());
    }
    std::vector<QString> ids;
    for (const Customer& c : out) ids.push_back(c.id);
    return ids;
}

void runEngine(benchmark::State& state, SocialClientSegment segment) {
    std::vector<QString> ids;
    for (auto _ : state) {
        ids = engineSegment(segment);
        benchmark::DoNotOptimize(ids);
    }
    // Computed once after the loop, outside the time. Both lists are sorted because the comparison
    // is of members, not of their order.
    std::vector<QString> expected = rawSegment(segment);
    std::vector<QString> got = ids;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    // Top buyers tie at the cut: compare the sizes there, the members elsewhere.
    if (segment == SocialClientSegment::topBuyers ? got.size() != expected.size() : got != expected)
        state.SkipWithError("the engine's segment differs from the plain tables'");
    state.counters["members"] = double(ids.size());
}

// Has no check of its own: runEngine compares the two sides.
void runRaw(benchmark::State& state, SocialClientSegment segment) {
    for (auto _ : state) benchmark::DoNotOptimize(rawSegment(segment));
}

void BM_SocialSegmentAllWithPhone_Engine(benchmark::State& s) { runEngine(s, SocialClientSegment::allWithPhone); }
void BM_SocialSegmentAllWithPhone_RawSqlite(benchmark::State& s) { runRaw(s, SocialClientSegment::allWithPhone); }
void BM_SocialSegmentInactive30_Engine(benchmark::State& s) { runEngine(s, SocialClientSegment::inactive30Days); }
void BM_SocialSegmentInactive30_RawSqlite(benchmark::State& s) { runRaw(s, SocialClientSegment::inactive30Days); }
void BM_SocialSegmentTopBuyers_Engine(benchmark::State& s) { runEngine(s, SocialClientSegment::topBuyers); }
void BM_SocialSegmentTopBuyers_RawSqlite(benchmark::State& s) { runRaw(s, SocialClientSegment::topBuyers); }

}  // namespace

// Real time, so that waiting for an answer counts as well as the work of this thread. The pairs
// share their settings, to be read side by side.
BENCHMARK(BM_SocialSegmentAllWithPhone_Engine)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SocialSegmentAllWithPhone_RawSqlite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SocialSegmentInactive30_Engine)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SocialSegmentInactive30_RawSqlite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SocialSegmentTopBuyers_Engine)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_SocialSegmentTopBuyers_RawSqlite)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);
