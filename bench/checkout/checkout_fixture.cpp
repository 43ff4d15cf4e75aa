/*
 * Makes the carts the checkout benchmarks measure and sets up the till they are sold on. A Till
 * opens a local store and a database in a temporary folder and installs them in the shared
 * benchProcess(); processTill() and processSaleWrite() then draw on those same services, so they
 * belong after that set-up and within the Till's life. Both constructors put the store and
 * database in place first, then the cashier, shop and lines, and open the cash session last. As
 * the process's store and database are shared, two Tills must not be alive together.
 */
#include "checkout_fixture.h"
#include "bench_process.h"

#include "cash/caisse.h"
#include "app_indexes/application_indexes.h"
#include "docdb/database.h"
#include "docdb/json.h"
#include "foundation/local_keys.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "session/utilisateur.h"
#include "clock/clock.h"

#include <QCoro/QCoroTask>
#include <QDir>

#include <stdexcept>

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace checkout_bench {

QList<Panier> cart(int lines) {
    QList<Panier> out;
    for (int i = 0; i < lines; ++i) {
        const qint64 prix = 1000 + 25 * i;
        Map unit{{"id", QStringLiteral("u%1").arg(i)}, {"nom", "Pièce"}, {"quantite", 1}, {"prix_vente", prix}};
        Map carton{{"id", QStringLiteral("c%1").arg(i)}, {"nom", "Carton"}, {"quantite", 12}, {"prix_vente", prix * 11}};
        if (i % 3 == 0) {
            carton.insert("prix_gros", prix * 10);
            carton.insert("seuil_gros", 5);
        }
        Map produit{{"id", QStringLiteral("p%1").arg(i)},
                    {"nom", QStringLiteral("Article %1").arg(i)},
                    {"prix_vente", prix},
                    {"prix_achat", prix - 200},
                    {"suivre_stock", true},
                    {"stock", 500},
                    {"categorie", Map{{"id", "c1"}, {"nom", "Rayon"}, {"boutique", Map{{"id", "B1"}}}}},
                    {"conditionnements", Array{unit, carton}}};
        if (i % 2 == 0) produit.insert("tva", true);
        if (i % 3 == 0) {
            produit.insert("prix_gros", prix - 100);
            produit.insert("seuil_gros", 10);
        }
        Panier p;
        p.id = QStringLiteral("l%1").arg(i);
        p.produit = produit;
        p.conditionnement = i % 4 == 0 ? carton : unit;
        p.quantite = 1 + i % 7;
        out.push_back(p);
    }
    return out;
}

namespace {
// Made on first use and kept until the process ends, so a reference to it stays good from one Till
// to the next.
const LocalSessionUserSource& processSession() {
    static const LocalSessionUserSource session{benchProcess().store()};
    return session;
}
}  // namespace

// Built anew on each call from what benchProcess() holds at that moment; call it after
// useDatabase().
CashDevice processTill() {
    return CashDevice::of(benchProcess().db(), benchProcess().store(), benchProcess().clock(), processSession(), benchProcess().guard());
}

SaleWrite processSaleWrite(SaleWrite::Committer commit) {
    return SaleWrite(benchProcess().db(), benchProcess().store(), benchProcess().clock(), processSession(),
                     benchProcess().guard(), std::move(commit));
}

Till::Till(const QList<Panier>& cartLines, const Wrap& wrap) : lines(cartLines) {
    QDir().mkpath(dir.path() + QStringLiteral("/kv"));
    benchProcess().store().open(dir.path() + QStringLiteral("/kv"));
    engine = docdb::LocalClient::open(dir.path() + QStringLiteral("/db.sqlite"), benchProcess().clock());
    // Indexes are declared on the engine itself, before wrap can put another client in front and
    // before any document is written.
    declareApplicationIndexes(*engine);
    client = wrap ? wrap(engine) : std::shared_ptr<docdb::Client>(engine);
    benchProcess().useDatabase(client);
    const Utilisateur cashier = Utilisateur::fromJson("U1", Map{{"id", "U1"}, {"nom", "Awa"}});
    // The session's user is stored as JSON text, and before the cash session is opened on this
    // till.
    benchProcess().store().write(LocalKeys::user, QString::fromUtf8(docdb::json::write(Value(cashier.toJson()))));
    const Map shopDoc{{"id", "B1"}, {"nom", "Chez Awa"}, {"caisse", true}, {"tva", 0.18}, {"entreprise", Map{{"id", "E1"}}}};
    shop = Boutique::fromJson("B1", shopDoc);
    docdb::Database db = benchProcess().db();
    QCoro::waitFor(db.collection("boutiques").doc("B1").set(shopDoc));
    // Enough stock that no save of the run ever floors it.
    docdb::WriteBatch batch = db.batch();
    // Only the stored products get the large stock; the cart's own copies keep their 500.
    for (const Panier& line : lines) {
        Map p = line.produit;
        p.insert("stock", 100000000);
        batch.set(db.collection("produits").doc(p.value("id").toString()), p);
    }
    QCoro::waitFor(batch.commit());
    QCoro::waitFor(Caisse::openDailyCashRegister(shop, 0, processTill()));
    benchProcess().store().flush();
}

// The members' declaration order makes the clock scope start before the busy shop is copied,
// whatever the order written here.
Till::Till(InTheBusyShop, int cartLines, const Wrap& wrap)
    : busyClock(std::make_unique<BusyShopClockScope>()), busy(std::make_unique<BusyShop>()) {
    QDir().mkpath(dir.path() + QStringLiteral("/kv"));
    benchProcess().store().open(dir.path() + QStringLiteral("/kv"));
    engine = busy->open();
    client = wrap ? wrap(engine) : std::shared_ptr<docdb::Client>(engine);
    benchProcess().useDatabase(client);
    benchProcess().store().write(LocalKeys::user,
                                              QString::fromUtf8(docdb::json::write(Value(BusyShop::cashier().toJson()))));
    docdb::Database db = benchProcess().db();
    // The shop is read from the copied database instead of being made up, so this and the cart
    // below need useDatabase() to have run. Both go through wrap's client when there is one.
    shop = Boutique::fromJson(BusyShop::shopId, QCoro::waitFor(db.collection("boutiques").doc(BusyShop::shopId).get()).data());
    lines = BusyShop::cart(db, cartLines);
    // The open session of the day, already holding its sales, becomes this till's.
    if (!QCoro::waitFor(Caisse::openDailyCashRegister(shop, 0, processTill())))
        throw std::runtime_error("the busy shop's session did not open on this till");
    benchProcess().store().flush();
}

// The process lets go of the store and the client here, before the members, and with them the
// temporary folder, are destroyed.
Till::~Till() {
    benchProcess().store().close();
    benchProcess().useDatabase(nullptr);
}

// Writes under the key of "U1", the cashier both constructors sign in, so a page opened afterwards
// finds these lines.
void Till::storeCart() const {
    Array stored;
    for (const Panier& line : lines) stored.push_back(line.toJson());
    benchProcess().store().write(LocalKeys::panier(QStringLiteral("U1")), Value(stored));
}

}  // namespace checkout_bench
