/*
 * Writes a year of a shop's trade into a database file once, then gives each bench a private copy
 * to open, read and sell in. templateFile() returns the finished template or makes it under a lock
 * through build(), which stores the shop, catalogue and customers and then replays the sales day
 * by day on a fake clock. Names, prices and barcodes follow from an index, so a bench can reach a
 * stored product without searching. The replayed sales and the one sell() adds start from the same
 * checkoutSale() draft, and both use the local store and write guard of benchProcess().
 */
#include "busy_shop.h"
#include "bench_process.h"

#include "checkout_order.h"

#include "busy_shop_clock.h"

#include "app_indexes/application_indexes.h"
#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "catalogue/catalogue_creation.h"
#include "catalogue/categorie.h"
#include "clock/clock.h"
#include "docdb/database.h"
#include "foundation/write_guard_service.h"
#include "orders/commande_keys.h"
#include "orders/customer.h"
#include "platform/key_value_store.h"
#include "sale/payment_helpers.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

const QString BusyShop::shopId = QStringLiteral("B1");
const QString BusyShop::cashierId = QStringLiteral("U1");

namespace {

// The lengths of these lists are written out as 20, 8 and 32 in productName() and customerName(),
// so a list that grows or shrinks needs its divisors changed too; a shorter one would be read past
// its end.
const char* kWords[] = {"Coca", "Savon", "Riz", "Huile", "Sucre", "Lait", "Café", "Thé", "Jus", "Eau",
                        "Farine", "Sel", "Tomate", "Oignon", "Piment", "Biscuit", "Yaourt", "Beurre", "Pâtes", "Sardine"};
const char* kSizes[] = {"25 kg", "1 L", "500 g", "33 cl", "5 L", "250 g", "1 kg", "2 L"};
// Makers, so that no two products of a real catalogue's size share a name.
const char* kMakers[] = {"Kaloum", "Sabou", "Niger", "Fouta", "Boké", "Kindia", "Labé", "Mamou", "Faranah", "Siguiri", "Dabola",
                         "Kissi", "Dixinn", "Matam", "Ratoma", "Coyah", "Dubréka", "Forécariah", "Télimélé", "Pita", "Dalaba",
                         "Tougué", "Mali", "Koubia", "Lélouma", "Gaoual", "Koundara", "Boffa", "Fria", "Kouroussa", "Mandiana",
                         "Kérouané"};
const char* kGiven[] = {"Mamadou", "Fatoumata", "Ibrahima", "Mariama", "Alpha", "Aïssatou", "Ousmane", "Kadiatou", "Sekou", "Hawa",
                        "Amadou", "Djenabou", "Thierno", "Oumou", "Lansana", "Nènè", "Moussa", "Binta", "Abdoulaye", "Saran"};
const char* kFamily[] = {"Diallo", "Barry", "Bah", "Camara", "Condé", "Sylla", "Soumah", "Touré", "Keïta", "Kourouma",
                         "Sow", "Baldé", "Cissé", "Traoré", "Konaté", "Doumbouya", "Fofana", "Bangoura", "Kaba", "Yansané"};

// The environment variable wins over the folder fixed at compile time; unset and empty both fall
// back to the latter.
QString folderOfTemplates() {
    const QString set = qEnvironmentVariable("DORVIK_BUSY_SHOP_DIR");
    return set.isEmpty() ? QStringLiteral(DORVIK_BUSY_SHOP_DIR) : set;
}

QString templateName(int version) { return QStringLiteral("busy_shop_v%1.sqlite").arg(version); }

// What the product editor hands the catalogue: a third of the products sold by the piece and
// by the carton (with wholesale prices), half of them taxed; the catalogue adds the rest.
Map productInput(int i) {
    // Amounts are whole units. Product 3 sells at 500 + 111 = 611, costs 611 * 4 / 5 = 488, goes
    // wholesale at 611 - 61 = 550 and has a carton of 12 at 611 * 11 = 6721.
    const qint64 prix = 500 + (i * 37) % 20000;
    const int c = i % BusyShop::kCategories;
    Map m{{"nom", BusyShop::productName(i)},
          {"prix_vente", prix},
          {"prix_achat", prix * 4 / 5},
          {"suivre_stock", true},
          {"stock", 1000000},
          {"categorie", Categorie::fromJson(BusyShop::categoryId(c),
                                            Map{{"nom", QStringLiteral("Rayon %1").arg(c, 3, 10, QLatin1Char('0'))},
                                                {"boutique", Map{{"id", BusyShop::shopId}}}})
                            .toJson()},
          {"code_barres", Array{Value(BusyShop::barcode(i))}}};
    if (i % 2 == 0) m.insert("tva", true);
    // The order of the two packs matters: build() sells the first, the piece, and cart() finds the
    // carton as the second.
    if (i % 3 == 0) {
        m.insert("prix_gros", prix - prix / 10);
        m.insert("seuil_gros", 10);
        m.insert("conditionnements",
                 Array{Map{{"id", QStringLiteral("u%1").arg(i)}, {"nom", "Pièce"}, {"quantite", 1}, {"prix_vente", prix}},
                       Map{{"id", QStringLiteral("c%1").arg(i)}, {"nom", "Carton"}, {"quantite", 12}, {"prix_vente", prix * 11},
                           {"prix_gros", prix * 10}, {"seuil_gros", 5}}});
    }
    return m;
}

// Runs the event loop until done() or the limit; the cash area commits its sessions in the
// background.
template <typename F>
bool spin(F done, int limitMs = 60000) {
    // The wait is measured in real time, because build() sets its fake clock by hand. done() is
    // asked before the time is looked at, so a condition that already holds succeeds without an
    // event being processed.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The sales of day d of the year (0 the first): the earlier days share what today leaves.
int salesOfDay(int d) {
    // The 95,000 earlier orders are shared over 364 days as differences of rounded-down running
    // totals: day 0 gets 260, day 1 gets 521 - 260 = 261, and the days add up to exactly 95,000.
    // Rounding each day's share on its own would lose orders.
    constexpr int earlier = BusyShop::kOrders - BusyShop::kTodaysTransactions;
    constexpr int days = BusyShop::kDays - 1;
    if (d == days) return BusyShop::kTodaysTransactions;
    return int(qint64(earlier) * (d + 1) / days - qint64(earlier) * d / days);
}

// Fills a new database at the given path. Throws when a session does not open or close or a sale
// is not saved; the unfinished file then stays until the next templateFile() call that builds
// removes it.
void build(const QString& file) {
    QElapsedTimer whole;
    whole.start();
    // Starts 364 days before today(), since the first and the last day both count among the 365.
    platform::FakeClock clock(QDateTime(BusyShop::today().addDays(1 - BusyShop::kDays), QTime(7, 30)));
    std::shared_ptr<docdb::LocalClient> client = docdb::LocalClient::open(file, benchProcess().clock());
    declareApplicationIndexes(*client);
    const docdb::Database db(client);
    const Boutique shop = Boutique::fromJson(BusyShop::shopId, BusyShop::shopDocument());
    const Utilisateur cashier = BusyShop::cashier();
    QCoro::waitFor(db.collection("entreprises").doc("E1").set(Map{{"nom", "Kaloum SARL"}}));
    QCoro::waitFor(db.collection("boutiques").doc(shop.id).set(BusyShop::shopDocument()));
    QCoro::waitFor(db.collection("utilisateurs").doc(cashier.id).set(cashier.toJson()));

    // The catalogue, 500 writes a commit.
    std::vector<Map> products;
    products.reserve(BusyShop::kProducts);
    {
        // The 200 categories fit in one batch of at most 500 writes; more than that would need the
        // slicing used for the products below.
        docdb::WriteBatch batch = db.batch();
        for (int c = 0; c < BusyShop::kCategories; ++c)
            batch.set(db.collection("categories").doc(BusyShop::categoryId(c)),
                      CatalogueCreation::categorieData(Map{{"nom", QStringLiteral("Rayon %1").arg(c, 3, 10, QLatin1Char('0'))},
                                                           {"boutique", Map{{"id", BusyShop::shopId}}}}));
        QCoro::waitFor(batch.commit());
    }
    for (int start = 0; start < BusyShop::kProducts; start += docdb::WriteBatch::kMaxWrites) {
        docdb::WriteBatch batch = db.batch();
        for (int i = start; i < std::min(BusyShop::kProducts, start + docdb::WriteBatch::kMaxWrites); ++i) {
            Map data = CatalogueCreation::produitData(productInput(i));
            // The picture as its upload leaves it: an address of the file storage.
            data.insert("image", QStringLiteral("https://img.example/p%1.png").arg(i % 48));
            batch.set(db.collection("produits").doc(BusyShop::productId(i)), data);
            // Products are pushed in index order, so products[p] is product p when the sales pick
            // from it. The id is added for those sale lines, after the write has been queued.
            data.insert("id", BusyShop::productId(i));
            products.push_back(std::move(data));
        }
        QCoro::waitFor(batch.commit());
    }
    // The customer directory, as the customer form leaves each one.
    for (int start = 0; start < BusyShop::kCustomers; start += docdb::WriteBatch::kMaxWrites) {
        docdb::WriteBatch batch = db.batch();
        for (int i = start; i < std::min(BusyShop::kCustomers, start + docdb::WriteBatch::kMaxWrites); ++i)
            batch.set(db.collection(Customer::collection).doc(QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'))),
                      Customer::newDocument(shop, Map{{"nom", BusyShop::customerName(i)},
                                                      {"telephone", QStringLiteral("+224 62%1").arg(i, 7, 10, QLatin1Char('0'))}}));
        QCoro::waitFor(batch.commit());
    }
    const qint64 catalogueMs = whole.elapsed();

    // The year's sales through the sale core's writer, their batches kept and committed up to
    // 500 writes at a time (one commit each would take far longer), each day in its own session.
    std::vector<docdb::Write> pending;
    // Takes the place of a commit: each batch the writer finishes has its writes appended in
    // order, and true tells the writer that the batch went through.
    const auto keep = [&pending](docdb::WriteBatch batch, QString) -> QCoro::Task<bool> {
        for (const docdb::Write& w : batch.writes()) pending.push_back(w);
        co_return true;
    };
    const auto flush = [&] {
        if (pending.empty()) return;
        QCoro::waitFor(client->commit(std::move(pending), docdb::newOperationId()));
        // The vector has been moved from, which leaves its content unspecified, so it is emptied
        // before the next sales are added.
        pending.clear();
    };
    const FixedSessionUserSource session(cashier);
    platform::KeyValueStore& store = benchProcess().store();
    // The device and the writer both get the fake clock, so that sessions and sales are timed by
    // the replayed day and not by the day of the build.
    const CashDevice device = CashDevice::of(db, store, clock, session, benchProcess().guard());
    const SaleWrite writer(db, store, clock, session, benchProcess().guard(), keep);
    SaleWrite::Questions questions;
    int number = 0;
    // A linear congruential generator with a fixed seed, so each build draws the same carts. The
    // unsigned product wraps at 32 bits, and the shift drops the low bits, which repeat after
    // short periods.
    quint32 draw = 12345;
    const auto next = [&draw] { return (draw = draw * 1103515245u + 12345u) >> 8; };
    for (int d = 0; d < BusyShop::kDays; ++d) {
        const QDate day = BusyShop::today().addDays(d + 1 - BusyShop::kDays);
        clock.setNow(QDateTime(day, QTime(7, 30)));
        const qint64 opening = 100000;
        const std::optional<QString> sessionId = QCoro::waitFor(Caisse::openDailyCashRegister(shop, opening, device));
        // The session is committed in the background, so its document may not be readable yet when
        // the id comes back. The id is tested first, which keeps an empty one from being
        // dereferenced.
        if (!sessionId || !spin([&] { return QCoro::waitFor(db.collection("caisses").doc(*sessionId).get()).exists(); }))
            throw std::runtime_error("the busy shop's cash session did not open");
        const int sales = salesOfDay(d);
        // Grows from the opening amount by what each sale was paid, and is handed to
        // closeSession() as the day's closing amount.
        qint64 cash = opening;
        for (int s = 0; s < sales; ++s) {
            // Spreads the sales evenly over twelve hours from 8:00: 5,000 of them are 8.64 seconds
            // apart and the last falls at 19:59:51. All are thus timed before 20:30, when the
            // earlier days close.
            const QDateTime at(day, QTime(8, 0).addSecs(int(qint64(s) * 12 * 3600 / sales)));
            clock.setNow(at);
            QList<Panier> lines;
            const int count = 1 + int(next() % 3);
            for (int k = 0; k < count; ++k) {
                const int p = int(next() % BusyShop::kProducts);
                Panier line;
                line.id = QStringLiteral("l%1").arg(k);
                line.produit = products[size_t(p)];
                const Array packs = line.produit.value("conditionnements").toArray();
                line.conditionnement = packs.empty() ? Panier::defaultConditionnement(line.produit) : packs.front().toMap();
                line.quantite = 1 + qint64(next() % 4);
                lines.push_back(line);
            }
            SaleDraft draft = BusyShop::checkoutSale(lines, at, ++number);
            cash += draft.paid;
            // Keeps room for 20 more writes within the limit of 500: with 480 pending the next
            // sale is still added, with 481 they are committed first. A sale of more than 20
            // writes would need a wider margin.
            if (pending.size() > size_t(docdb::WriteBatch::kMaxWrites - 20)) flush();
            if (!QCoro::waitFor(writer.commit(std::move(draft), questions))) throw std::runtime_error("the writer saved no sale");
        }
        // The rest of the day's sales must be stored before its session closes, or the closing
        // would work on a database that lacks them.
        flush();
        if (d + 1 < BusyShop::kDays) {
            clock.setNow(QDateTime(day, QTime(20, 30)));
            QCoro::waitFor(Caisse::closeSession(cash, device));
            // The closing is awaited in the stored document too, so that the next day opens its
            // session only after this one has ended.
            if (!spin([&] {
                    return !QCoro::waitFor(db.collection("caisses").doc(*sessionId).get()).get(QStringLiteral("closedAt")).isNull();
                }))
                throw std::runtime_error("the busy shop's cash session did not close");
        }
    }
    // Today's session stays open for the benches; this process's local store forgets it.
    Caisse::clearLocalSession(device);
    client.reset();
    std::fprintf(stderr, "busy shop: template made in %.1f s (catalogue %.1f s), %.0f MB, %s\n", whole.elapsed() / 1000.0,
                 catalogueMs / 1000.0, QFileInfo(file).size() / 1e6, qPrintable(file));
}

}  // namespace

QDate BusyShop::today() { return QDate(2026, 12, 15); }
QString BusyShop::productId(int i) { return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')); }
// The divisors step through the lists like the digits of a number, which gives 20 * 20 * 8 * 32 =
// 102,400 different names, enough for the 50,000 products. Product 3225 is "Lait Savon Sabou 25
// kg".
QString BusyShop::productName(int i) {
    return QStringLiteral("%1 %2 %3 %4").arg(QString::fromUtf8(kWords[i % 20]), QString::fromUtf8(kWords[(i / 20) % 20]),
                                             QString::fromUtf8(kMakers[(i / 3200) % 32]), QString::fromUtf8(kSizes[(i / 400) % 8]));
}

// The 400 pairs of given and family name repeat with a rising number behind them: customer 421 is
// "Fatoumata Barry 2".
QString BusyShop::customerName(int i) {
    return QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kGiven[i % 20]), QString::fromUtf8(kFamily[(i / 20) % 20]))
        .arg(i / 400 + 1);
}

QString BusyShop::categoryId(int c) { return QStringLiteral("cat%1").arg(c, 3, 10, QLatin1Char('0')); }

// Twelve digits and a check digit, with weights 1 and 3 in turn from the left. For product 1 the
// body 611000000001 sums to 6 + 3 + 1 + 3 = 13, so the check digit is 7. The outer remainder turns
// a 10 into 0, as for product 0.
QString BusyShop::barcode(int i) {
    const QString body = QStringLiteral("611") + QString::number(i).rightJustified(9, QLatin1Char('0'));
    int sum = 0;
    for (int k = 0; k < 12; ++k) sum += body[k].digitValue() * (k % 2 ? 3 : 1);
    return body + QString::number((10 - sum % 10) % 10);
}

Utilisateur BusyShop::cashier() {
    return Utilisateur::fromJson(cashierId, Map{{"id", cashierId}, {"nom", "Awa Camara"}});
}

Map BusyShop::shopDocument() {
    return Map{{"id", shopId},
               {"nom", "Épicerie Kaloum"},
               {"telephone", "+224 620 00 00 01"},
               {"adresse", "Marché Niger, Conakry"},
               {"caisse", true},
               {"devise", "GNF"},
               {"tva", 0.18},
               {"type_activite", "Commerce générale"},
               {"entreprise", Map{{"id", "E1"}, {"nom", "Kaloum SARL"}}}};
}

// The file is looked for twice: before the lock, so that benches skip it once the template exists,
// and after it, because another process may have finished the template during the wait. The lock
// is released when the function returns or throws.
QString BusyShop::templateFile() {
    const QString folder = folderOfTemplates();
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + templateName(kVersion);
    if (QFileInfo::exists(file)) return file;
    QLockFile lock(folder + QStringLiteral("/busy_shop.lock"));
    lock.setStaleLockTime(0);  // a bench making it holds it for minutes; a dead one's lock is taken over
    if (!lock.lock()) throw std::runtime_error("cannot lock the busy shop's folder");
    if (QFileInfo::exists(file)) return file;
    for (int v = 1; v < kVersion; ++v) QFile::remove(folder + QLatin1Char('/') + templateName(v));
    // Made under another name, so that a bench stopped halfway leaves no template behind.
    const QString part = file + QStringLiteral(".part");
    // The rows and write-ahead log of an interrupted build would otherwise get mixed up with the
    // new database.
    for (const QString& f : {part, part + "-wal", part + "-shm", docdb::LocalClient::openMarkerPath(part)}) QFile::remove(f);
    build(part);
    // SQLite deletes the -wal file when the last connection closes cleanly. One still there may
    // hold pages that the main file lacks, and since the rename moves the main file alone, the
    // template would be incomplete.
    if (QFileInfo::exists(part + "-wal") || !QFile::rename(part, file)) throw std::runtime_error("the busy shop was not closed cleanly");
    return file;
}

// This first templateFile() call makes the template if needed, before the copy's folder is
// created; the second one finds it and returns at once. QTemporaryDir replaces the X's with
// characters of its own, so several copies can exist side by side.
BusyShop::BusyShop() : dir_(QFileInfo(templateFile()).absolutePath() + QStringLiteral("/copy-XXXXXX")) {
    if (!dir_.isValid()) throw std::runtime_error("no folder for the busy shop's copy");
    std::filesystem::copy_file(templateFile().toStdString(), databaseFile().toStdString());
}

BusyShop::~BusyShop() = default;

QString BusyShop::databaseFile() const { return dir_.path() + QStringLiteral("/busy_shop.sqlite"); }

// Each call opens another client on the same copy. Let the clients go before the BusyShop, whose
// destructor removes the folder under them.
std::shared_ptr<docdb::LocalClient> BusyShop::open() const {
    std::shared_ptr<docdb::LocalClient> client = docdb::LocalClient::open(databaseFile(), benchProcess().clock());
    declareApplicationIndexes(*client);
    return client;
}

SaleDraft BusyShop::checkoutSale(const QList<Panier>& lines, const QDateTime& at, int number) {
    const Boutique shop = Boutique::fromJson(shopId, shopDocument());
    SaleDraft d;
    d.shop = shop;
    d.lines = lines;
    qint64 total = 0;
    for (const Panier& line : lines) {
        const Value pack = line.conditionnement.value("prix_vente");
        // The pack's price wins and the product's is the fallback: two cartons of product 3 add 2
        // * 6721 = 13442.
        total += (pack.isNumber() ? pack.toInt() : line.produit.value("prix_vente").toInt()) * line.quantite;
    }
    bench::CheckoutOrder o;
    o.number = number;
    o.at = at;
    o.total = total;
    const qint64 paid = bench::paidOf(number, total);
    o.paiement = PaymentHelpers::buildPaiementEntry(bench::methodOf(number), paid, at, std::nullopt);
    o.numero = QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
    // o.lignes is left empty, so this call adds no items and the loop after it enters each line
    // once, with its own pack and course.
    bench::fillCheckoutDraft(o, d);
    for (const Panier& line : lines)
        d.items.push_back(SaleDraft::Line{line.id, line.produit, line.quantite, line.conditionnement, line.course, {}});
    d.paid = paid;
    d.movesStock = true;
    d.unmoved = SaleDraft::Unmoved::GivesBack;
    d.cash.posts = true;
    d.cash.at = at;
    // The number is captured by value because the draft outlives this call; sale 42 reads "Vente
    // 000042".
    d.cash.description = [number](qint64) { return QStringLiteral("Vente %1").arg(number, 6, 10, QLatin1Char('0')); };
    d.batchTag = QStringLiteral("sale");
    return d;
}

// A cart of 5 takes products 0, 10000, 20000, 30000 and 40000. Zero lines give an empty cart, and
// up to 50,000 lines the products stay distinct.
QList<Panier> BusyShop::cart(const docdb::Database& db, int lines) {
    QList<Panier> out;
    for (int k = 0; k < lines; ++k) {
        // Spread over the catalogue, every third one sold by the carton when it has one.
        const int i = int(qint64(k) * kProducts / lines);
        Map produit = QCoro::waitFor(db.collection("produits").doc(productId(i)).get()).data();
        produit.insert("id", productId(i));
        const Array packs = produit.value("conditionnements").toArray();
        Panier line;
        line.id = QStringLiteral("l%1").arg(k);
        line.produit = produit;
        line.conditionnement = packs.size() > 1 && k % 4 == 0 ? packs[1].toMap()
                               : packs.empty()          ? Panier::defaultConditionnement(produit)
                                                          : packs.front().toMap();
        line.quantite = 1 + k % 7;
        out.push_back(line);
    }
    return out;
}

SaleWrite::Saved BusyShop::sell(const docdb::Database& db, int lines) {
    BusyShopClock clock;
    const FixedSessionUserSource session(cashier());
    platform::KeyValueStore& store = benchProcess().store();
    const CashDevice device = CashDevice::of(db, store, clock, session, benchProcess().guard());
    const Boutique shop = Boutique::fromJson(shopId, shopDocument());
    // Asked before the session is opened, so that one the local store already knew is kept and one
    // opened here is forgotten again, even when the writer saves nothing.
    const bool tillOpen = Caisse::haveOpenCashRegister(shopId, device);
    if (!QCoro::waitFor(Caisse::openDailyCashRegister(shop, 0, device))) throw std::runtime_error("today's session did not open");
    const SaleWrite writer(db, store, clock, session, benchProcess().guard());
    SaleWrite::Questions questions;
    // Number 100001 follows the template's last order. It is not divisible by 10, 4 or 3, so the
    // sale is paid in full, in cash and without a customer.
    const std::optional<SaleWrite::Saved> saved = QCoro::waitFor(writer.commit(checkoutSale(cart(db, lines), clock.now(), kOrders + 1), questions));
    if (!tillOpen) Caisse::clearLocalSession(device);
    if (!saved) throw std::runtime_error("the writer saved no sale");
    return *saved;
}
