/*
 * Generates the benchmark's suppliers, deliveries and orders and writes the same documents to two
 * stores, the embedded engine and a plain SQLite table. Amounts, payments and statuses are
 * computed from a document's number rather than drawn at random. Fixture::get hands build to the
 * code that opens the kept stores; build creates the table, then passes each generated map to a
 * Writer, which batches it for the engine and derives the SQLite row from that same map. The
 * Writer has to be destroyed before the data is complete, since its destructor sends the last
 * batch and commits the rows.
 */
#include "suppliers_bench_fixture.h"

#include "kept_stores.h"
#include "bench_process.h"
#include "bench_sync.h"

#include "app_indexes/application_indexes.h"
#include "foundation/sequence_counter.h"
#include "session/utilisateur.h"
#include "suppliers/bon_commande.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur.h"
#include "suppliers/fournisseur_document.h"
#include "suppliers/fournisseur_keys.h"
#include "suppliers/fournisseur_paiement_entries.h"
#include "suppliers/fournisseur_paiement_entry_keys.h"
#include "suppliers/fournisseur_paiement_utils.h"
#include "suppliers/livraison_fournisseur_keys.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace LFK = LivraisonFournisseurKeys;
namespace BCK = BonCommandeKeys;
namespace FK = FournisseurKeys;
namespace Entries = FournisseurPaiementEntries;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace suppliers_bench {

namespace {

// 30,153,600 seconds. The type is 64-bit because it is multiplied by a document's number, up to
// 29,999, before the division. Numbers stay below the count, so the last document falls before 16
// December.
constexpr qint64 kYearSeconds = 349LL * 86400;  // 1 January to 15 December

// Local time, as no zone is given: the stored milliseconds depend on the zone of the machine that
// makes the fixture.
QDateTime yearStart() { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)); }

Map shopCopy(const QString& id) { return Map{{"id", id}, {"nom", "Boutique " + id}, {"entreprise", Map{{"id", "E1"}}}}; }

// Built once and then copied into the documents. Going through fromJson and toJson gives the map
// the shape that Utilisateur itself writes.
const Map& user() {
    static const Map u = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa Camara"}, {"entreprise", Map{{"id", "E1"}}}}).toJson();
    return u;
}

// Cuts the two-character prefix: "f-007" becomes "Fournisseur 007", and so does "g-007" of the
// other shop.
QString supplierName(const QString& id) { return id == kBigSupplier ? QStringLiteral("Sow Import") : "Fournisseur " + id.mid(2); }
Map supplierCopy(const QString& id) { return Map{{FK::id, id}, {FK::nom, supplierName(id)}}; }

// One to three lines of the shop's 500 products; their sum in total.
Array linesOf(int n, qint64& total) {
    // For n = 4 there are two lines: 5 of p28 at 6500 and 6 of p29 at 7000, so total is 32500 +
    // 42000 = 74500. Quantities run from 1 to 12 and prices from 500 to 10,000, so a total is at
    // least 500.
    Array lignes;
    total = 0;
    for (int i = 0; i <= n % 3; ++i) {
        const QString produit = QStringLiteral("p%1").arg((n * 7 + i) % 500);
        const qint64 quantite = 1 + (n + i) % 12, prix = 500 * (1 + (n * 3 + i) % 20);
        lignes.push_back(Value(Map{{LFK::produit, Map{{"id", produit}, {"nom", "Produit " + produit}}},
                                   {LFK::quantite, quantite},
                                   {LFK::prixUnitaire, prix},
                                   {LFK::ligneTotal, quantite * prix}}));
        total += quantite * prix;
    }
    return lignes;
}

// A number's bits well mixed, so that each supplier's share of the numbers gets the same mix of
// payments and statuses as the whole.
quint32 mixed(int n, quint32 salt) {
    // Plain remainders of n would not do: "f-big" gets the deliveries with n % 20 == 7, which are
    // all odd, so n % 2 would pay all of them or none. The products wrap in unsigned arithmetic.
    // The salt differs for payments and statuses, so that one does not follow from the other.
    quint32 h = (quint32(n) ^ salt) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    return h ^ (h >> 13);
}

// One document in two paid by one to three entries, one in five of those settled; of the
// lists of two or more, one in five with its second entry deleted.
Array paymentsOf(int n, qint64 total, const QDateTime& at) {
    Array list;
    // One hash supplies four choices, read like digits of mixed base: % 2, then / 2 % 3, / 6 % 5
    // and / 30 % 5. Each divisor is the product of the bases before it, which keeps the choices
    // from overlapping.
    const quint32 h = mixed(n, 1);
    if (h % 2) return list;
    const int k = 1 + int(h / 2 % 3);
    const bool settled = h / 6 % 5 == 0;
    for (int i = 0; i < k; ++i) {
        NouveauPaiement p;
        // Settled entries share the total and the last takes the remainder: 32500 in three gives
        // 10833, 10833 and 10834. Otherwise each entry is total / (k + 2), here 6500, so three
        // entries make 19500 and leave 13000 to pay.
        p.montant = settled ? total / k + (i == k - 1 ? total % k : 0) : total / (k + 2);
        p.methode = i % 2 ? QStringLiteral("Mobile Money") : QStringLiteral("Espèces");
        list.push_back(Value(Entries::paiement(p, at.addDays(i + 1), user())));
    }
    // Needs k >= 2 because it marks list[1]. The mark is dated one day after the last entry: with
    // three entries on days 1 to 3, on day 4.
    if (k >= 2 && h / 30 % 5 == 1)
        list = Entries::marquer(list, Entries::Sorte::paiement, list[1].toMap().value(FournisseurPaiementEntryKeys::id).toString(),
                                at.addDays(k + 1), user())
                   .list;
    return list;
}

// The n-th of count deliveries of a shop, each second of its own over the year; one in fifty
// (one per block of fifty, at a place that moves) deleted as the deletion leaves it.
Map deliveryOf(int n, int count, const QString& shop, const QString& supplier) {
    // Multiplying before dividing keeps the spacing even: with 30,000 deliveries, number 1 falls
    // 1005 seconds after the start of the year.
    const QDateTime at = yearStart().addSecs(qint64(n) * kYearSeconds / count);
    qint64 total = 0;
    const Array lignes = linesOf(n, total);
    const QString numero = SequenceCounter::formatNumero(SequenceCounter::livraisonFournisseurPrefix, n + 1);
    const Map fournisseur = supplierCopy(supplier);
    Map m{{LFK::numero, numero},
          {LFK::date, Value(at)},
          {LFK::dateOnly, FournisseurDocument::dateOnly(at)},
          {LFK::lignes, Value(lignes)},
          {LFK::fournisseur, Value(fournisseur)},
          {LFK::boutique, Value(shopCopy(shop))},
          {LFK::utilisateur, Value(user())},
          {LFK::note, Value()},
          {LFK::total, total},
          {LFK::recus, Value(Array())},
          {LFK::stockApplied, true},
          {LFK::supprime, false},
          {LFK::searchTerme, Value(FournisseurDocument::searchTerms(numero, fournisseur))}};
    // Adds the payment fields worked out from the entries and the total. It has to come before the
    // deletion below, whose zeros must stand.
    for (const auto& [k, v] : Entries::montants(paymentsOf(n, total, at), total)) m.insert(k, v);
    // Picks 0, 51, 102 and so on. A fixed place such as n % 50 == 0 would never meet n % 20 == 7
    // and would leave "f-big" without a deleted delivery; the moving one reaches it at 867, which
    // is place 17 of block 17.
    if (n % 50 == (n / 50) % 50) {
        const QDateTime deleted = at.addDays(3);
        // The map already holds false for this key, so insert has to replace the value. The same
        // goes for stockApplied.
        m.insert(LFK::supprime, true);
        m.insert(LFK::dateSuppression, Value(deleted));
        m.insert(LFK::supprimePar, Value(user()));
        m.insert(LFK::montantPaye, qint64(0));
        m.insert(LFK::montantRestant, qint64(0));
        m.insert(LFK::stockApplied, false);
        m.insert(LFK::stockRevertedAt, Value(deleted));
    }
    return m;
}

// Half the orders received, the others waiting, validated or cancelled.
StatutBonCommande statusOf(int n) {
    // Three of the six places are the received status, which gives it half the orders; the other
    // three statuses have one place each.
    static const StatutBonCommande statuses[] = {StatutBonCommande::recu,      StatutBonCommande::recu,   StatutBonCommande::recu,
                                                 StatutBonCommande::enAttente, StatutBonCommande::valide, StatutBonCommande::annule};
    return statuses[mixed(n, 2) % 6];
}

Map orderOf(int n, int count, const QString& shop, const QString& supplier) {
    const QDateTime at = yearStart().addSecs(qint64(n) * kYearSeconds / count);
    qint64 total = 0;
    const Array lignes = linesOf(n, total);
    const QString numero = SequenceCounter::formatNumero(SequenceCounter::bonCommandePrefix, n + 1);
    const Map fournisseur = supplierCopy(supplier);
    // Settled once, because the status code, the stock flag and the reception date have to agree.
    const StatutBonCommande statut = statusOf(n);
    Map m{{BCK::numero, numero},
          {BCK::date, Value(at)},
          {BCK::dateOnly, FournisseurDocument::dateOnly(at)},
          {BCK::statut, BonCommande::statutCode(statut)},
          {BCK::lignes, Value(lignes)},
          {BCK::fournisseur, Value(fournisseur)},
          {BCK::boutique, Value(shopCopy(shop))},
          {BCK::utilisateur, Value(user())},
          {BCK::note, Value()},
          {BCK::total, total},
          {BCK::stockApplied, statut == StatutBonCommande::recu},
          {BCK::searchTerme, Value(FournisseurDocument::searchTerms(numero, fournisseur))}};
    // Orders that are not received carry no reception date at all, rather than a null one.
    if (statut == StatutBonCommande::recu) m.insert(BCK::dateReception, Value(at.addDays(2)));
    for (const auto& [k, v] : Entries::montants(paymentsOf(n, total, at), total)) m.insert(k, v);
    return m;
}

Map supplierOf(const QString& id, const QString& shop) {
    const QString nom = supplierName(id);
    Array terms;
    // Terms come from the name alone, in line with the null telephone and email stored below.
    for (const QString& t : Fournisseur::searchTerms(nom, std::nullopt, std::nullopt)) terms.push_back(Value(t));
    return Map{{FK::nom, nom}, {FK::telephone, Value()}, {FK::email, Value()}, {FK::adresse, Value()},
               {FK::boutique, Value(shopCopy(shop))}, {FK::searchTerme, Value(terms)}};
}

// The engine's writes committed 500 at a time; the rows inserted in the raw file's one
// transaction.
class Writer {
public:
    explicit Writer(Fixture& o) : o_(o) {
        // The ten parameters follow the column order of CREATE TABLE, so a new or moved column has
        // to be changed in both places. The table must exist before a Writer is made, or the
        // statement cannot be prepared.
        sqlite3_prepare_v2(o.raw, "INSERT INTO docs VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", -1, &ins_, nullptr);
        sqlite3_exec(o.raw, "BEGIN", nullptr, nullptr, nullptr);
    }
    ~Writer() {
        // Sends the last, partly filled batch before the rows are committed.
        flush();
        sqlite3_exec(o_.raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(ins_);
    }

    void set(const QString& collection, const QString& id, const Map& m) {
        writes_.push_back(docdb::Write{docdb::Write::Kind::Set, collection + QLatin1Char('/') + id, m, {}});
        // Writes are added one at a time, so the size meets the limit exactly and a batch cannot
        // exceed it.
        if (writes_.size() == size_t(docdb::LocalClient::kMaxWrites)) flush();
    }

    void document(bool delivery, const QString& id, const Map& m) {
        set(delivery ? LFK::collection : BCK::collection, id, m);
        // Orders are read through the delivery keys too, except for the status, so both key sets
        // need the same strings for the fields used here.
        const QByteArray idUtf8 = id.toUtf8(), shop = m.value(LFK::boutique).toMap().value("id").toString().toUtf8(),
                         supplier = m.value(LFK::fournisseur).toMap().value(FK::id).toString().toUtf8(),
                         statut = m.value(BCK::statut).toString().toUtf8();
        const Value paiements = m.value(LFK::paiements);
        sqlite3_bind_text(ins_, 1, idUtf8.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins_, 2, shop.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins_, 3, supplier.constData(), -1, SQLITE_TRANSIENT);
        // The kind is a constant that lives as long as the program, so SQLite may keep the
        // pointer; the other texts are locals and are copied.
        sqlite3_bind_text(ins_, 4, delivery ? kDelivery : kOrder, -1, SQLITE_STATIC);
        if (delivery) sqlite3_bind_null(ins_, 5);
        else sqlite3_bind_text(ins_, 5, statut.constData(), -1, SQLITE_TRANSIENT);
        // An order's map has no such key, so its row gets 0.
        sqlite3_bind_int(ins_, 6, m.value(LFK::supprime).toBool() ? 1 : 0);
        sqlite3_bind_int64(ins_, 7, m.value(LFK::date).toDateTime().toMSecsSinceEpoch());
        sqlite3_bind_int64(ins_, 8, m.value(LFK::total).toInt());
        sqlite3_bind_int64(ins_, 9, m.value(LFK::montantRestant).toInt());
        // Summed from the entries and not taken from montantPaye, which a deleted delivery has at
        // zero while its entries remain.
        sqlite3_bind_int64(ins_, 10, FournisseurPaiementUtils::calculerMontantPaye(paiements.toArray()));
        sqlite3_step(ins_);
        // Makes the statement ready for the next row. Each call binds all ten parameters again, so
        // no value carries over.
        sqlite3_reset(ins_);
    }

private:
    void flush() {
        // Spares an empty commit when the last batch was exactly full.
        if (writes_.empty()) return;
        // Waits for the commit to finish, under an operation id of its own. The vector has been
        // moved from, so clear() brings it back to a known empty state.
        bench::sync(o_.docdb->commit(std::move(writes_), docdb::newOperationId()));
        writes_.clear();
    }

    Fixture& o_;
    sqlite3_stmt* ins_ = nullptr;
    std::vector<docdb::Write> writes_;
};

void build(Fixture& o) {
    // What the account's queries filter and order on, as an index of the same rows would be
    // declared: a supplier's documents by date, and its orders of one status by date.
    sqlite3_exec(o.raw,
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE docs(id TEXT PRIMARY KEY, boutique_id TEXT, fournisseur_id TEXT, kind TEXT, statut TEXT,"
                 " supprime INTEGER, date INTEGER, total INTEGER, montant_restant INTEGER, paid INTEGER);"
                 "CREATE INDEX docs_supplier_date ON docs(kind, boutique_id, fournisseur_id, date);"
                 "CREATE INDEX docs_supplier_status_date ON docs(kind, boutique_id, fournisseur_id, statut, date);",
                 nullptr, nullptr, nullptr);
    // Started after the table is created, so the time printed covers the documents.
    QElapsedTimer total;
    total.start();
    {
        // The block ends the Writer's life before the time is read, which puts its last batch and
        // the commit inside the figure.
        Writer w(o);
        const QString other = QStringLiteral("B2");
        // Three digits over 399 suppliers, "f-000" to "f-398"; "f-big" makes 400.
        const auto supplierB1 = [](int i) { return QStringLiteral("f-%1").arg(i % (kSuppliers - 1), 3, 10, QLatin1Char('0')); };
        const auto supplierB2 = [](int i) { return QStringLiteral("g-%1").arg(i % 100, 3, 10, QLatin1Char('0')); };
        w.set(FK::collection, kBigSupplier, supplierOf(kBigSupplier, kShop));
        for (int i = 0; i < kSuppliers - 1; ++i) w.set(FK::collection, supplierB1(i), supplierOf(supplierB1(i), kShop));
        for (int i = 0; i < 100; ++i) w.set(FK::collection, supplierB2(i), supplierOf(supplierB2(i), other));
        // "f-big": 1,500 deliveries (one in twenty) and 500 orders (one in sixteen).
        for (int n = 0; n < kDeliveries; ++n)
            w.document(true, QStringLiteral("lf-B1-%1").arg(n),
                       deliveryOf(n, kDeliveries, kShop, n % 20 == 7 ? kBigSupplier : supplierB1(n)));
        for (int n = 0; n < kOrders; ++n)
            w.document(false, QStringLiteral("bc-B1-%1").arg(n), orderOf(n, kOrders, kShop, n % 16 == 5 ? kBigSupplier : supplierB1(n)));
        // 14,000 deliveries and 6,000 orders; the subtraction keeps the sum exact whatever the
        // share. They are rows that the shop filter has to leave out.
        const int otherDeliveries = kOtherShopDocuments * 7 / 10, otherOrders = kOtherShopDocuments - otherDeliveries;
        for (int n = 0; n < otherDeliveries; ++n)
            w.document(true, QStringLiteral("lf-B2-%1").arg(n), deliveryOf(n, otherDeliveries, other, supplierB2(n)));
        for (int n = 0; n < otherOrders; ++n)
            w.document(false, QStringLiteral("bc-B2-%1").arg(n), orderOf(n, otherOrders, other, supplierB2(n)));
    }
    std::fprintf(stderr, "fixture: %d deliveries and %d orders of %s, %d documents of B2, made in %lld s\n", kDeliveries, kOrders,
                 qPrintable(kShop), kOtherShopDocuments, total.elapsed() / 1000);
}

}  // namespace

Fixture& Fixture::get() {
    // The static runs the initializer once per process, so the benchmarks share the same two
    // stores.
    static Fixture o = [] {
        Fixture o;
        const bench::KeptStores kept = bench::openKeptStores(QStringLiteral(DORVIK_SUPPLIERS_BENCH_DIR), QStringLiteral("suppliers"), kVersion, [&o](const bench::KeptStores& made) {
            o.docdb = made.docdb;
            o.raw = made.raw;
            build(o);
        });
        // Taken from the returned stores, since a run that finds them already made does not go
        // through build.
        o.docdb = kept.docdb;
        o.raw = kept.raw;
        return o;
    }();
    return o;
}

}  // namespace suppliers_bench
