// A table's open order settled by each way a till has: paid at the till (order list → Modifier →
// PAYER), paid from the order list at once or in parts, the rest paid at the till, a part raised
// by the owner's correction. Each takes the dishes' stock and lots once, on the payment that
// settles the order, and a second payment or a second pass at the till takes nothing more.
#include "../selling/selling_world.h"

#include "order_management/order_payments.h"
#include "ledger/stock_applied_keys.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace selling_fixture;

namespace {

using Target = OrderPayments::Target;

// Answers as the cashier would: the modal pays what the test says.
struct PayingPresenter : OrderPayments::Presenter {
    std::optional<qint64> pays;
    QString method = QStringLiteral("Espèces");
    QStringList errors;
    QCoro::Task<std::optional<Target>> askPriorOrderCashTarget(QString) override { co_return std::nullopt; }
    QCoro::Task<void> showPaymentModal(Modal, PaymentModalState::Callback onPay) override {
        if (pays) co_await onPay(*pays, method, std::nullopt, 0);
    }
    QCoro::Task<bool> confirmDeletion(QString) override { co_return false; }
    void success(QString, QString) override {}
    void error(QString text, QString) override { errors << text; }
};

// One way of paying, in its steps.
enum class Step { List50000, List38000, List88000, Till, RaiseFirstPaymentTo88000 };

struct Case {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class OpenOrderSettlement : public ::testing::TestWithParam<Case>, public World {
protected:
    // 5 riz at 10,000 (tracked, with lots) and 2 jus at 19,000 (not tracked): 88,000.
    const Map rizUnit = pack("riz_u", "Assiette", 1, 10000);
    const Map jusUnit = pack("jus_u", "Verre", 1, 19000);
    Produit riz = produit("riz", 10000, true, 20, Array{rizUnit}, {{"suivre_peremption", true}});
    Produit jus = produit("jus", 19000, false, 0, Array{jusUnit});
    Utilisateur serveur = Utilisateur::fromJson("S1", selling_fixture::userMap("S1", "Moussa", QStringLiteral("Serveur")));
    std::shared_ptr<const SaleWrite> writer = std::make_shared<const SaleWrite>(worldSaleWrite(world, [](docdb::WriteBatch b, QString) -> QCoro::Task<bool> {
        co_await b.commit();
        co_return true;
    }));
    QString orderId;

    OpenOrderSettlement() : World() {}

    void SetUp() override {
        shop = selling_fixture::makeShop("Restauration", true, {{"suivre_peremption", true}});
        storeShop();
        storeProduct(riz);
        storeProduct(jus);
        lot("jan", 3, "2027-01-31");
        lot("mar", 17, "2027-03-31");
        openCash();
        // The server takes the table's order: open, nothing paid, no stock taken.
        signInAs(serveur);
        {
            auto c = controller(SellingArgs{shop});
            await(c->startAndWait());
            await(c->addOrRemoveItemInCart(riz, rizUnit, SellingController::CartChange{true, 5, false, false}));
            await(c->addOrRemoveItemInCart(jus, jusUnit, SellingController::CartChange{true, 2, false, false}));
            await(c->onOrderPress(false, true));
        }
        signInAs(cashier);
        const auto docs = await(world.db().collection("commandes").get()).docs();
        ASSERT_EQ(docs.size(), 1u);
        orderId = docs.front().id();
        ASSERT_EQ(order().value("credit").toInt(), 88000);
        ASSERT_FALSE(order().value("stock_applied").toBool());
    }

    void lot(const QString& id, qint64 quantite, const QString& date) {
        await(world.db().collection("lots_produits").doc(id).set(
            Map{{"boutique_id", "B1"}, {"produit_id", "riz"}, {"numero_lot", id}, {"date_peremption", date}, {"quantite", quantite}}));
    }
    qint64 lotLeft(const QString& id) {
        return await(world.db().collection("lots_produits").doc(id).get()).data().value("quantite").toInt();
    }
    Map order() { return await(world.db().collection("commandes").doc(orderId).get()).data(); }
    Commande commande() { return Commande::fromJson(orderId, order(), world.clock); }
    OrderPayments list() { return OrderPayments(till(), writer, shop); }

    // The order list's payment is committed in the background: wait for the order to show it.
    void waitPaid(qint64 paid) {
        QElapsedTimer real;
        real.start();
        while (order().value("montant_payer").toInt() != paid && real.elapsed() < 10'000) QCoreApplication::processEvents();
        ASSERT_EQ(order().value("montant_payer").toInt(), paid) << "the payment of " << paid << " written";
    }
    void payFromList(qint64 amount, const Commande& shown) {
        PayingPresenter p;
        p.pays = amount;
        const qint64 paidBefore = order().value("montant_payer").toInt();
        await(list().payerCredit(shown, p));
        ASSERT_TRUE(p.errors.isEmpty()) << p.errors.join("; ").toStdString();
        waitPaid(paidBefore + amount);
    }
    // Order list → Modifier → PAYER: the till pays whatever is left.
    void payAtTill() {
        const Commande edited = commande();
        payWith = {edited.credit, "Carte"};
        auto c = controller(SellingArgs{shop, false, edited});
        await(c->startAndWait());
        await(c->onOrderPress());
        ASSERT_TRUE(errors.empty()) << errors.back().second.toStdString();
    }
    void raiseFirstPayment(qint64 to) {
        const Commande shown = commande();
        PayingPresenter p;
        p.pays = to;
        await(list().editPayment(shown, shown.paiements.front().toMap(), 0, p));
        ASSERT_TRUE(p.errors.isEmpty()) << p.errors.join("; ").toStdString();
    }
    void run(Step s) {
        switch (s) {
        case Step::List50000: return payFromList(50000, commande());
        case Step::List38000: return payFromList(38000, commande());
        case Step::List88000: return payFromList(88000, commande());
        case Step::Till: return payAtTill();
        case Step::RaiseFirstPaymentTo88000: return raiseFirstPayment(88000);
        }
    }
    void expectUntouched() {
        EXPECT_EQ(storedStock("riz"), 20);
        EXPECT_EQ(lotLeft("jan"), 3);
        EXPECT_EQ(lotLeft("mar"), 17);
        EXPECT_FALSE(order().value("stock_applied").toBool());
    }
    void expectTakenOnce() {
        EXPECT_EQ(storedStock("riz"), 15);
        EXPECT_EQ(lotLeft("jan"), 0);  // earliest expiry first
        EXPECT_EQ(lotLeft("mar"), 15);
        const Map o = order();
        EXPECT_EQ(o.value("credit").toInt(), 0);
        EXPECT_TRUE(o.value("affecter_stock").toBool());
        EXPECT_TRUE(o.value("stock_applied").toBool());
        EXPECT_EQ(o.value("stock_applied_qtys").toMap(), (Map{{"riz", 5}}));
        EXPECT_TRUE(o.value("stock_applied_at").isTimestamp());
        EXPECT_EQ(await(world.db().collection("produits").doc("riz").get()).data().value("prochaine_peremption").toString(),
                  "2027-03-31");
    }
};

}  // namespace

TEST_P(OpenOrderSettlement, TakesTheStockOnceOnThePaymentThatSettlesIt) {
    const std::vector<Step>& steps = GetParam().steps;
    Commande beforeLast = commande();
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        if (i + 1 == steps.size()) beforeLast = commande();
        run(steps[i]);
        if (HasFatalFailure()) return;
        if (i + 1 < steps.size()) expectUntouched();  // a part payment takes nothing yet
    }
    expectTakenOnce();

    // The paid order opened at the till and pressed again.
    SCOPED_TRACE("till again");
    payAtTill();
    if (HasFatalFailure()) return;
    EXPECT_EQ(storedStock("riz"), 15);
    EXPECT_EQ(lotLeft("jan"), 0);
    EXPECT_EQ(lotLeft("mar"), 15);
    EXPECT_EQ(order().value("stock_applied_qtys").toMap(), (Map{{"riz", 5}}));

    // A second till that still shows the order before its last payment pays it again: the money
    // is its own matter, the stock is taken.
    SCOPED_TRACE("second payment");
    payFromList(38000, beforeLast);
    if (HasFatalFailure()) return;
    EXPECT_EQ(storedStock("riz"), 15);
    EXPECT_EQ(lotLeft("mar"), 15);
    EXPECT_EQ(order().value("stock_applied_qtys").toMap(), (Map{{"riz", 5}}));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenOrderSettlement,
    ::testing::Values(Case{"AtTheTill", {Step::Till}}, Case{"FromTheListAtOnce", {Step::List88000}},
                      Case{"FromTheListInTwoParts", {Step::List50000, Step::List38000}},
                      Case{"APartFromTheListTheRestAtTheTill", {Step::List50000, Step::Till}},
                      Case{"APartRaisedToTheWholeByTheOwner", {Step::List50000, Step::RaiseFirstPaymentTo88000}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
