/*
 * Checks how a checkout page builds its totals, takes payments and follows mobile money, from a
 * stored shop and cart. A test stores both, opens a page, which loads them, then acts on the page
 * and reads its totals, notices and payments. The fixture shares its prompts and its scripted
 * payment service with the page, so answers can be changed between two payments. Payments go
 * through choosePaymentMethod, which adds a line directly, asks for a cheque number first, or goes
 * through the mobile money service, depending on the method's map.
 */
#include "checkout/paiement_page_state.h"
#include "checkout_world.h"
#include "scripted_mobile_money.h"

#include "foundation/local_keys.h"
#include "foundation/money.h"
#include "foundation/write_guard_service.h"
#include "orders/boutique_pressing.h"
#include "support/session_world.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// Counts the questions and runs whileAsked before answering. The fixture holds this object too, so
// it survives a page destroyed by that callback.
struct FixedPrompts : PaiementPageState::Prompts {
    QString answer;
    int asked = 0;
    std::function<void()> whileAsked;  // e.g. the page closing while the question is up
    QCoro::Task<QString> promptOptionalChequeNumber() override {
        ++asked;
        if (whileAsked) whileAsked();
        QString copy = answer;  // never the member itself: g++ 12 would move it out
        co_return copy;
    }
};

// The tva key is written only for taxed products; untaxed ones go without it. The extra entries
// carry fields such as prix_original or seuil_gros.
Map produit(const QString& id, qint64 prix, bool tva, const Map& extra = {}) {
    Map m{{"id", id}, {"nom", id}, {"prix_vente", prix}};
    if (tva) m.insert("tva", true);
    for (const auto& [k, v] : extra) m.insert(k, v);
    return m;
}

Map line(const Map& p, qint64 qte, const Map& pack = {}) {
    Map l{{"id", p.value("id").toString() + "-l"}, {"produit", p}, {"quantite", qte}};
    // Without a pack of its own the line sells at the product's price, so no difference between
    // the two can pass for a discount.
    l.insert("conditionnement", pack.isEmpty() ? Map{{"prix_vente", p.value("prix_vente")}} : pack);
    return l;
}

class PaiementPageStateTest : public ::testing::Test, public CheckoutWorld {
protected:
    std::shared_ptr<FixedPrompts> prompts = std::make_shared<FixedPrompts>();
    std::shared_ptr<ScriptedMobileMoney> mm = std::make_shared<ScriptedMobileMoney>();

    PaiementPageStateTest() {
        useSession(world);
    }

    // The shop's own document, as the page re-reads it.
    Boutique storeShop(const Map& extra = {}) {
        // The returned shop is built from the same map as the stored document, so the two agree.
        // The 18 % rate matters once a test switches VAT on.
        Map m{{"nom", "Chez Awa"}, {"caisse", true}, {"tva", 0.18}, {"entreprise", Map{{"id", "E1"}}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("boutiques").doc("B1").set(m));
        return Boutique::fromJson("B1", m);
    }
    // The cart is kept under the signed-in user's id, which is where the page looks for it.
    void storeCart(const Array& lines) { world.kv().write(LocalKeys::panier(user.id), Value(lines)); }
    // 2 × 5,000 taxed and 1 × 3,000 untaxed.
    void storeStandardCart() { storeCart({line(produit("riz", 5000, true), 2), line(produit("sel", 3000, false), 1)}); }

    // Waits for the loading to end, so the shop and cart must be stored before this call. A failed
    // load still returns a page, with loadError() set.
    std::unique_ptr<PaiementPageState> open(CheckoutArgs args) {
        auto page = std::make_unique<PaiementPageState>(world.clock, TestWorld::kv(), world.db(), world.guard(), &world.session(), std::move(args), prompts, mm);
        await(page->loadData());
        return page;
    }
    CheckoutArgs argsFor(const Boutique& shop) {
        CheckoutArgs a;
        a.boutique = shop;
        return a;
    }
    static Map cash() { return Map{{"nom", "Cash"}, {"image", "assets/images/cash.jpg"}}; }
    // The djomy flag sends a payment through the mobile money service, and djomy_method is the
    // code passed on to it.
    static Map om() { return Map{{"nom", "Orange Money"}, {"image", "assets/images/payment/om.png"}, {"djomy", true}, {"djomy_method", "OM"}}; }
};

TEST_F(PaiementPageStateTest, SaleOnTheCartWithTheHandedDiscountSplitPaymentAndVatSwitch) {
    const Boutique stored = storeShop();
    storeStandardCart();
    Boutique stale = shop();  // what the selling screen held: no VAT rate yet
    // The handed shop has a zero rate, so the 0.18 expected below can come only from the stored
    // document.
    stale.tva = 0;
    CheckoutArgs a = argsFor(stale);
    a.reduction = 1300;
    a.reductionSource = QString("remise");
    auto page = open(a);

    ASSERT_FALSE(page->loadError());
    EXPECT_EQ(page->currentBoutique().nom, "Chez Awa");
    EXPECT_DOUBLE_EQ(page->tauxTva(), 0.18);
    EXPECT_EQ(page->lignes().size(), 2u);
    EXPECT_EQ(page->reduction(), 1300);
    EXPECT_EQ(page->voucherPercentText(), "0");
    // 2 × 5,000 + 3,000 = 13,000, less the handed discount of 1,300.
    EXPECT_EQ(page->montantTtc(), 11700);  // VAT starts off

    QSignalSpy notices(page.get(), &PaiementPageState::notice);
    page->setAppliquerTva(true);
    EXPECT_EQ(page->montantHt(), 13000);
    // The discount is spread over the lines, so the taxed 10,000 bears 1,000 of the 1,300. VAT is
    // then 18 % of 9,000, or 1,620, and the total 11,700 + 1,620 = 13,320.
    EXPECT_EQ(page->montantTva(), 1620);
    EXPECT_EQ(page->montantTtc(), 13320);
    EXPECT_EQ(page->amountText(), Money::moneyFormat(Value(13320), "GNF", false));

    page->setAmountText("5000");
    const auto first = page->amountForMethodSheet();
    ASSERT_EQ(first, 5000);
    await(page->choosePaymentMethod(cash(), *first));
    page->setAmountText("3320");
    await(page->choosePaymentMethod(Map{{"nom", "Carte Visa/Master"}}, *page->amountForMethodSheet()));
    // 13,320 - 5,000 - 3,320 leaves 5,000, which the page also puts into the amount field for the
    // next payment.
    EXPECT_EQ(page->calculator().resteAPayer, 5000);
    EXPECT_EQ(page->amountText(), Money::moneyFormat(Value(5000), "GNF", false));

    // One unit above the rest is refused with a notice and no amount, so the method sheet has
    // nothing to open with.
    page->setAmountText("5001");
    EXPECT_FALSE(page->amountForMethodSheet());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][1].toString(), "Le total des paiements ne peut pas être supérieur au montant TTC");
    EXPECT_EQ(notices[0][2].toString(), "invalid_amount");
    page->setAmountText("5000");
    EXPECT_EQ(page->amountForMethodSheet(), 5000);  // exactly the rest

    // Removing the first line takes its 5,000 off the paid total, leaving 3,320 paid and 10,000
    // due.
    ASSERT_TRUE(page->removePaiement(0));
    EXPECT_EQ(page->paiements().size(), 1u);
    EXPECT_EQ(page->calculator().resteAPayer, 10000);

    // Switching VAT changes the amount due, and the payments entered against the old one are
    // dropped, unlike after a discount, which keeps them.
    page->setAppliquerTva(false);
    EXPECT_TRUE(page->paiements().empty());
    EXPECT_EQ(page->calculator().montantPaye, 0);
    EXPECT_EQ(page->montantTtc(), 11700);
    EXPECT_EQ(page->amountText(), Money::moneyFormat(Value(11700), "GNF", false));
    (void)stored;
}

TEST_F(PaiementPageStateTest, NewSaleDiscountsFromTheCart) {
    storeShop({{"auto_sms", true}});
    // Lowered from 1,000 to 800 on three units, which gives the discount of 600 expected below.
    const Map lowered = produit("huile", 800, false, {{"prix_original", 1000}});
    // Sold at its wholesale price, threshold reached: not a lowered price.
    const Map gros = produit("sucre", 1000, false, {{"prix_gros", 700}, {"seuil_gros", 3}});
    storeCart({line(lowered, 3), line(gros, 3, Map{{"prix_vente", 1000}})});

    Boutique s = shop();
    s.autoSms = true;
    auto sale = open(argsFor(s));
    EXPECT_TRUE(sale->sms());
    // Only the lowered price counts. The wholesale line goes from 1,000 to 700 because its
    // quantity reaches the threshold of 3; counting it as well would give 1,500.
    EXPECT_EQ(sale->reduction(), 600);
    EXPECT_EQ(sale->reductionSource(), "prix_modifie");
    EXPECT_EQ(sale->montantTtc(), 2400 + 2100);  // the lowered price is not lowered again

    CheckoutArgs pro = argsFor(s);
    pro.proformat = true;
    // A proforma keeps the SMS off even though the shop has it switched on.
    EXPECT_FALSE(open(pro)->sms());
}

TEST_F(PaiementPageStateTest, EditedOrderAndResumedDraft) {
    storeShop();
    storeStandardCart();
    // The order holds a discount, a stock choice, a payment and a client but no lines; those come
    // from the cart stored above.
    Map order{{"reduction", 500}, {"reduction_source", "remise"}, {"affecter_stock", false},
              {"paiements", Array{Map{{"id", "p1"}, {"montant", 2000}, {"methode", "Cash"}}}},
              {"client", Map{{"id", "C1"}, {"nom", "Ousmane"}}},
              {"boutique", Map{{"id", "B1"}, {"nom", "x"}, {"entreprise", Map{{"id", "E1"}}}}}};
    CheckoutArgs a = argsFor(shop());
    a.historique = Commande::fromJson("O1", order, world.clock);
    auto edit = open(a);
    EXPECT_EQ(edit->reduction(), 500);
    EXPECT_EQ(edit->reductionSource(), "remise");
    EXPECT_FALSE(edit->affecterStock());
    // 13,000 - 500 = 12,500, and the 2,000 already paid leaves 10,500.
    EXPECT_EQ(edit->montantTtc(), 12500);
    EXPECT_EQ(edit->calculator().resteAPayer, 10500);
    EXPECT_EQ(edit->client()->nom, "Ousmane");
    EXPECT_EQ(edit->clientNameText(), "Ousmane");
    // The page must work on its own list of payments, or removing one here would change the order
    // held by the caller.
    edit->removePaiement(0);
    EXPECT_EQ(a.historique->paiements.size(), 1u);  // the order keeps its own

    // Values handed over with a draft win over the order's, even a discount of zero, which must
    // not be taken for "none given". The total goes back to 13,000, and the draft's client
    // replaces the order's.
    a.reduction = 0;
    a.reductionSource = QString();
    a.affecterStock = true;
    a.brouillon = Map{{"id", "D1"}, {"client", Map{{"id", "C2"}, {"nom", "Fatou"}}}};
    auto resumed = open(a);
    EXPECT_EQ(resumed->reduction(), 0);
    EXPECT_TRUE(resumed->affecterStock());
    EXPECT_EQ(resumed->montantTtc(), 13000);
    EXPECT_EQ(resumed->client()->id, "C2");
}

TEST_F(PaiementPageStateTest, PressingOrdersAndAShopThatCannotBeRead) {
    storeShop({{"type_activite", "Pressing & blanchisserie"}});
    storeStandardCart();
    Boutique pressing = shop();
    pressing.typeActivite = QString("Pressing & blanchisserie");
    // Without this check, a changed label would make the stock test below run on an ordinary shop
    // and fail for a misleading reason.
    ASSERT_TRUE(BoutiquePressing::isPressingBoutique(pressing)) << "the pressing label changed";
    EXPECT_FALSE(open(argsFor(pressing))->affecterStock());
    CheckoutArgs edit = argsFor(pressing);
    // This order says nothing about stock, so the edit falls back to moving it. The pressing
    // default of leaving stock alone applies to new orders.
    edit.historique = Commande::fromJson("O1", Map{{"boutique", Map{{"id", "B1"}, {"nom", "x"}, {"entreprise", Map{{"id", "E1"}}}}}}, world.clock);
    EXPECT_TRUE(open(edit)->affecterStock());

    // B9 was never stored. The page must come up empty although a cart exists for this user, and
    // still answer its calls.
    CheckoutArgs missing = argsFor(shop("B9"));
    auto page = open(missing);
    EXPECT_EQ(page->loadError(), "boutique_not_found");
    EXPECT_TRUE(page->panier().isEmpty());
    EXPECT_FALSE(page->amountForMethodSheet());  // an empty page refuses, it does not crash
}

TEST_F(PaiementPageStateTest, ChequeNumberAskedAndABlankOneStoresNone) {
    storeShop();
    storeStandardCart();
    auto page = open(argsFor(shop()));
    QSignalSpy closes(page.get(), &PaiementPageState::closeMethodSheet);
    prompts->answer = "";
    // The method name is recognised despite the spaces and capitals. A blank answer still adds the
    // payment, just without the no_cheque key.
    await(page->choosePaymentMethod(Map{{"nom", " CHÈQUE "}}, 1000));
    prompts->answer = "00042";
    await(page->choosePaymentMethod(Map{{"nom", "Chèque"}}, 1000));
    ASSERT_EQ(page->paiements().size(), 2u);
    EXPECT_EQ(prompts->asked, 2);
    EXPECT_FALSE(page->paiements()[0].toMap().contains("no_cheque"));
    // The number is kept as text, so its leading zeros survive.
    EXPECT_EQ(page->paiements()[1].toMap().value("no_cheque").toString(), "00042");
    EXPECT_EQ(closes.size(), 2);
}

TEST_F(PaiementPageStateTest, APageClosedDuringAQuestionIsLeftAlone) {
    storeShop();
    storeStandardCart();
    auto page = open(argsFor(shop()));
    // The callback empties page while the call is still running, so the call goes through a raw
    // pointer taken beforehand. After the answer, the resumed code must notice that its page is
    // gone before touching any member.
    PaiementPageState* raw = page.get();
    prompts->whileAsked = [&] { page.reset(); };
    await(raw->choosePaymentMethod(Map{{"nom", "Chèque"}}, 1000));  // no line added to a page that is gone
    EXPECT_EQ(page, nullptr);
}

TEST_F(PaiementPageStateTest, MobileMoneyStepWithTheScriptedService) {
    storeShop({{"djomy_actif", true}});
    storeStandardCart();
    auto page = open(argsFor(shop()));
    QSignalSpy notices(page.get(), &PaiementPageState::notice);
    auto lastNotice = [&] { return notices.isEmpty() ? QString() : notices.last()[1].toString(); };

    world.reach->setReachable(false);
    await(world.guard().init(world.reach));
    // The guard reports offline only after its confirmation delay, so the clock has to pass it
    // before the check.
    world.clock.advance(WriteGuardService::kConfirmDelayMs);
    ASSERT_TRUE(world.guard().isOffline());
    await(page->choosePaymentMethod(om(), 1000));
    EXPECT_EQ(lastNotice(), "djomy_offline_blocked");
    EXPECT_EQ(notices.last()[2].toString(), "offline_writes_disabled");
    // The offline check comes before the number sheet, so the cashier is not asked for a number
    // that cannot be used.
    EXPECT_EQ(mm->numberSheets, 0);
    world.reach->setReachable(true);
    world.reach->emitConnected();
    // Coming back online takes some turns as well. The loop gives it at most ten, and the
    // assertion below catches a guard still offline.
    for (int i = 0; i < 10 && world.guard().isOffline(); ++i) settle();
    ASSERT_FALSE(world.guard().isOffline());

    // A blank number counts as giving up: no payment is created, and the one notice so far is the
    // offline one.
    mm->payer = QString("  ");
    await(page->choosePaymentMethod(om(), 1000));
    EXPECT_EQ(notices.size(), 1);  // stopped without a word
    EXPECT_TRUE(mm->created.empty());
    mm->payer = QString("620000001");

    struct Case {
        MobileMoneyCreateReply reply;
        QString error;
    };
    // The second field is preferred as the error text, then the third, and a general key stands in
    // when both are absent.
    const std::vector<Case> refused = {
        {{false, QString("solde insuffisant"), QString("refusé"), {}, {}, {}}, "solde insuffisant"},
        {{false, {}, QString("refusé"), {}, {}, {}}, "refusé"},
        {{false, {}, {}, {}, {}, {}}, "djomy_payment_failed"},
    };
    for (const Case& c : refused) {
        mm->createAnswer.reply = c.reply;
        await(page->choosePaymentMethod(om(), 1000));
        EXPECT_EQ(lastNotice(), c.error);
    }
    // A refused creation reaches the service but leaves no trace in the ledger.
    EXPECT_TRUE(mm->ledger.empty());
    ASSERT_EQ(mm->created.size(), 3u);
    EXPECT_EQ(mm->created[0].boutiqueId, "B1");
    EXPECT_EQ(mm->created[0].description, "Vente Chez Awa");
    EXPECT_EQ(mm->created[0].methodCode, "OM");

    // No transaction id: the merchant reference, then the till's own.
    mm->createAnswer.reply = {true, {}, {}, {}, QString("M-7"), {}};
    mm->waitResult = {MobileMoneyPayments::Outcome::validated, {}};
    await(page->choosePaymentMethod(om(), 1000));
    EXPECT_EQ(lastNotice(), "djomy_payment_confirmed");
    ASSERT_EQ(page->paiements().size(), 1u);
    EXPECT_EQ(page->paiements()[0].toMap().value("methode").toString(), "Orange Money");
    // The ledger is written twice for one payment: PENDING before the wait and SUCCESS after it,
    // so a wait cut short would still leave a record.
    ASSERT_EQ(mm->ledger.size(), 2u);
    EXPECT_EQ(mm->ledger[0].reference, "M-7");
    EXPECT_EQ(mm->ledger[0].status, "PENDING");
    EXPECT_TRUE(mm->ledger[0].isNew);
    EXPECT_EQ(mm->ledger[0].entrepriseId, "E1");
    EXPECT_EQ(mm->ledger[1].status, "SUCCESS");
    // With neither id in the reply, the wait falls back to the reference the till sent when
    // creating the payment.
    mm->createAnswer.reply = {true, {}, {}, {}, {}, {}};
    mm->waitResult = {MobileMoneyPayments::Outcome::failed, {false, {}, QString("rejeté"), {}, {}, {}}};
    await(page->choosePaymentMethod(om(), 1000));
    EXPECT_EQ(mm->waitedOn.back(), mm->created.back().merchantReference);
    EXPECT_EQ(lastNotice(), "rejeté");
    EXPECT_EQ(mm->ledger.back().status, "FAILED");

    // Timed out and cancelled add nothing but stay pending; one later found paid becomes a line.
    mm->createAnswer.reply = {true, {}, {}, QString("TX-9"), {}, {}};
    mm->waitResult = {MobileMoneyPayments::Outcome::timedOut, {}};
    await(page->choosePaymentMethod(om(), 2000));
    EXPECT_EQ(lastNotice(), "djomy_payment_timeout");
    mm->createAnswer.reply = {true, {}, {}, QString("TX-10"), {}, {}};
    mm->waitResult = {MobileMoneyPayments::Outcome::cancelled, {}};
    await(page->choosePaymentMethod(om(), 3000));
    EXPECT_EQ(lastNotice(), "djomy_payment_cancelled");
    EXPECT_EQ(page->paiements().size(), 1u);
    ASSERT_EQ(page->pendingMobileMoney().size(), 2u);

    // The answers are used in order: TX-9 is found paid, TX-10 still pending. The call returns the
    // number of lines added, and the paid total becomes 1,000 + 2,000 = 3,000.
    mm->statuses = {MobileMoneyPayments::Status::success, MobileMoneyPayments::Status::pending};
    EXPECT_EQ(await(page->recheckPendingMobileMoney()), 1);
    ASSERT_EQ(page->paiements().size(), 2u);
    EXPECT_EQ(page->paiements()[1].toMap().value("montant"), Value(qint64(2000)));
    EXPECT_EQ(page->calculator().montantPaye, 3000);
    EXPECT_EQ(mm->ledger.back().reference, "TX-9");
    EXPECT_EQ(mm->ledger.back().status, "SUCCESS");
    EXPECT_EQ(page->pendingMobileMoney()[0].reference, "TX-10");
    // A failure found later is written to the ledger but adds no line, so the count returned is
    // zero.
    mm->statuses = {MobileMoneyPayments::Status::failed};
    EXPECT_EQ(await(page->recheckPendingMobileMoney()), 0);
    EXPECT_EQ(page->paiements().size(), 2u);
    EXPECT_EQ(mm->ledger.back().status, "FAILED");
}

}  // namespace
