#pragma once

#include "cash/caisse.h"
#include "catalogue/produit.h"
#include "catalogue/produit_image_loader.h"
#include "app_indexes/application_indexes.h"
#include "docdb/json.h"
#include "docdb/local_client.h"
#include "foundation/local_keys.h"
#include "foundation/navigator.h"
#include "selling/selling_controller.h"
#include "selling/selling_neighbours.h"
#include "selling_stand_ins.h"
#include "session/boutique.h"
#include "session/utilisateur.h"
#include "session/session_user_source.h"
#include "support/session_world.h"
#include "support/test_sale_write.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// One till for the selling tests: a signed-in cashier, a shop, recording neighbours and a
// screen whose hooks note what it was told to show.
namespace selling_fixture {

using docdb::Array;
using docdb::Map;
using docdb::Value;

inline Map userMap(const QString& id, const QString& nom, const std::optional<QString>& role = {}) {
    Map m{{"id", id}, {"nom", nom}};
    if (role) m.insert("role", *role);
    return m;
}

// An empty type leaves type_activite out of the map instead of storing an empty text. The extra
// entries go in last, so a key given there replaces the default one.
inline Boutique makeShop(const QString& type = QString(), bool caisse = true, const Map& extra = {}) {
    Map m{{"id", "B1"}, {"nom", "Chez Vuz"}, {"caisse", caisse}, {"entreprise", Map{{"id", "E1"}}}};
    if (!type.isEmpty()) m.insert("type_activite", type);
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Boutique::fromJson("B1", m);
}

// A product with a single unit, or with the packagings given ({"id", "nom", "total_unite", "prix_vente"}).
inline Produit produit(const QString& id, qint64 prix, bool suivre, qint64 stock, const Array& packs = {},
                       const Map& extra = {}) {
    // The id doubles as the name, and the category belongs to B1, the id makeShop gives its shop,
    // so product and shop agree.
    Map m{{"nom", id}, {"prix_vente", prix}, {"suivre_stock", suivre}, {"stock", stock},
          {"categorie", Map{{"id", "c1"}, {"nom", "Céréales"}, {"boutique", Map{{"id", "B1"}}}}}};
    if (!packs.empty()) m.insert("conditionnements", packs);
    for (const auto& [k, v] : extra) m.insert(k, v);
    return Produit::fromJson(id, m);
}

inline Map pack(const QString& id, const QString& nom, qint64 units, qint64 prix) {
    return Map{{"id", id}, {"nom", nom}, {"total_unite", units}, {"prix_vente", prix}};
}

class World {
public:
    // Members are initialised in the order they are declared: session, images, printing and ports
    // are built from world, and ports also calls till(), which reads session. So world has to stay
    // first and session above ports.
    TestWorld world;
    Utilisateur cashier = Utilisateur::fromJson("U1", userMap("U1", "Awa"));
    Boutique shop = makeShop();
    RecordingNavigator nav;
    std::shared_ptr<DirectSellingEntry> selling = std::make_shared<DirectSellingEntry>();
    const LocalSessionUserSource& session = world.session();  // whoever signInAs wrote
    ProduitImageLoader images{world.http(), QString()};  // pictures kept in memory only
    // What the next controller is given.
    std::shared_ptr<RecordingDisplays> displays = std::make_shared<RecordingDisplays>();
    std::shared_ptr<RecordingPrinting> printing = std::make_shared<RecordingPrinting>(world.kv());
    // The lambda looks ports.ensureOpen up when it is called, not here, so a test that assigns its
    // own ensureOpen later is obeyed through this path too.
    CheckoutPorts ports =
        standInCheckoutPorts(world.clock, [this](Boutique shop) { return ports.ensureOpen(shop); }, till());
    SellingSmsSender sms;
    std::vector<QString> keypadTitles;
    std::vector<qint64> keypadAnswers;  // answered in turn; 0 once used up
    std::vector<std::pair<QString, QString>> errors, successes, notices, topNotices;
    std::vector<PaymentModalRequest> modals;
    std::optional<std::pair<qint64, QString>> payWith;  // the modal pays this, else it is closed
    std::vector<CheckoutArgs> checkouts;
    // Left empty, the checkout comes back without a result.
    std::optional<CheckoutResult> checkoutAnswer;
    std::optional<SellingPriorCashTarget> priorAnswer;
    std::vector<QString> printSheets, tags;
    bool refuseCommit = false;

    explicit World(TestWorld::Options o = {}) : world(o) {
        useSession(world);
        declareApplicationIndexes(*world.local);
        signInAs(cashier);
        // Answers are taken from the front: with {500, 200} the first keypad gives 500, the second
        // 200 and a third 0. The title is noted even when no answer is left.
        ports.keyPad = [this](QString title, bool, QString) -> QCoro::Task<qint64> {
            keypadTitles.push_back(title);
            qint64 a = 0;
            if (!keypadAnswers.empty()) {
                a = keypadAnswers.front();
                keypadAnswers.erase(keypadAnswers.begin());
            }
            co_return a;
        };
        // The request is noted before any payment, so a modal that is merely closed still shows up
        // in modals. The action is awaited, so the modal's task ends only after the payment it
        // started.
        ports.showPaymentModal = [this](PaymentModalRequest r, PaymentAction action) -> QCoro::Task<void> {
            modals.push_back(r);
            if (payWith) co_await action(payWith->first, payWith->second, std::nullopt);
        };
        answerCheckout(nav, [this](CheckoutArgs a) -> QCoro::Task<std::optional<CheckoutResult>> {
            checkouts.push_back(a);
            co_return checkoutAnswer;
        });
        ports.askSellingPriorCashTarget = [this](QDateTime) -> QCoro::Task<std::optional<SellingPriorCashTarget>> {
            co_return priorAnswer;
        };
    }

    // The screen's till, acting for whoever signInAs signed in.
    CashDevice till() { return CashDevice::of(world.db(), world.kv(), world.clock, session, world.guard()); }
    // Signing in is just writing the user under LocalKeys::user, so a second call replaces the
    // first user for whatever reads the session afterwards.
    void signInAs(const Utilisateur& user) {
        world.kv().write(LocalKeys::user,
                                                  QString::fromUtf8(docdb::json::write(Value(user.toJson()))));
    }
    void storeShop() { await(Boutique::find(TestWorld::current().db(), shop.id).set(shop.toDocumentJson())); }
    // A failed ASSERT leaves only this helper and the test body carries on. The clock then moves
    // two seconds, so what follows is later than the opening.
    void openCash() {
        ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop, 0, till())));
        world.clock.advance(2000);
    }
    void storeProduct(const Produit& p) { await(world.db().collection("produits").doc(p.id).set(p.toJson())); }
    qint64 storedStock(const QString& id) {
        return await(world.db().collection("produits").doc(id).get()).data().value("stock").toInt();
    }

    // The hooks are returned by value, so a test can add or replace some, such as canGoBack or
    // isShown, before handing them to its own controller.
    SellingScreenHooks hooks() {
        SellingScreenHooks h;
        h.errorToast = [this](QString t, QString x) { errors.push_back({t, x}); };
        h.successToast = [this](QString t, QString x) { successes.push_back({t, x}); };
        h.bottomNotice = [this](QString t, QString x) { notices.push_back({t, x}); };
        h.topNotice = [this](QString t, QString x, int, bool) { topNotices.push_back({t, x}); };
        h.showPrintSheet = [this](Commande c) -> QCoro::Task<void> {
            printSheets.push_back(c.id);
            co_return;
        };
        // The tag is noted before the refusal is looked at, so a refused batch appears in tags
        // although nothing of it was written.
        h.commitBatch = [this](docdb::WriteBatch b, QString tag) -> QCoro::Task<bool> {
            tags.push_back(tag);
            if (refuseCommit) co_return false;
            co_await b.commit();
            co_return true;
        };
        return h;
    }
    SellingNeighbours neighbours() { return SellingNeighbours{ports, printing, displays, sms}; }
    // The world's pieces, the writer built over the process's database at each sale.
    SellingContext context() {
        return SellingContext{world.db(), world.kv(), world.clock, session,
                              CashDevice::of(world.db(), world.kv(), world.clock, session, world.guard()),
                              [this](SaleWrite::Committer commit) { return worldSaleWrite(world, std::move(commit)); }, images,
                              world.country(), world.http()};
    }
    // Takes the arguments by value and builds everything else anew. The controller is not started
    // here: the caller has to await startAndWait for that.
    std::unique_ptr<SellingController> controller(SellingArgs args) {
        return std::make_unique<SellingController>(std::move(args), nav, context(), neighbours(), hooks());
    }
    std::unique_ptr<SellingController> controller() { return controller(SellingArgs{shop}); }
};

}  // namespace selling_fixture
