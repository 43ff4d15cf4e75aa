/*
 * Runs checkout saves against a test database and checks what they leave behind: the order or
 * draft, the product stock, the cash session's transactions and the cart. The fixture stores a
 * shop, two products and a cart; a test opens the register when it needs one, builds a payment
 * page, adds payments and saves with scripted answers. Order matters: the cart is stored before
 * the page is built, and a completed sale empties it, so a further sale in the same test stores a
 * new one.
 */
#include "checkout/checkout_save.h"
#include "foundation/write_guard_service.h"
#include "checkout_world.h"

#include "foundation/local_keys.h"
#include "orders/local_panier.h"
#include "orders/commande_keys.h"
#include "support/session_world.h"
#include "support/stored_fields.h"
#include "support/test_sale_write.h"

#include "foundation/order_numbers.h"

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;
using docdb::Value;

// The cashier's answers, set before the save; every question asked is noted.
struct ScriptedQuestions : CheckoutSave::Questions {
    // An empty optional stands for a question closed without an answer, which is the default for
    // every date here.
    std::optional<QDateTime> delivery, pickup;
    // By default the cashier agrees to go on without payment, client or reminder, but refuses to
    // create a new order or to drop pending mobile money.
    bool unpaid = true, createNew = false, withoutPaymentNorClient = true, noReminder = true, withoutPending = false;
    std::optional<QDate> reminder, cashDay;
    // Grows over all the saves of a test, in the order asked. A test that checks a second save's
    // questions exactly must clear it first.
    QStringList asked;

    QCoro::Task<std::optional<QDateTime>> askDeliveryMoment() override {
        asked << "delivery";
        std::optional<QDateTime> a = delivery;
        co_return a;
    }
    QCoro::Task<std::optional<QDateTime>> askPickupMoment() override {
        asked << "pickup";
        std::optional<QDateTime> a = pickup;
        co_return a;
    }
    QCoro::Task<bool> confirmUnpaid() override {
        asked << "unpaid";
        bool a = unpaid;
        co_return a;
    }
    // The arguments are neither checked nor noted, here and in the other questions that take some,
    // so these tests prove only that a question was asked.
    QCoro::Task<bool> confirmClientChangedCreateNew(QString, bool) override {
        asked << "createNew";
        bool a = createNew;
        co_return a;
    }
    QCoro::Task<bool> confirmWithoutPaymentNorClient() override {
        asked << "noPaymentNoClient";
        bool a = withoutPaymentNorClient;
        co_return a;
    }
    QCoro::Task<std::optional<QDate>> askReminderDate(QDate, QDate) override {
        asked << "reminder";
        std::optional<QDate> a = reminder;
        co_return a;
    }
    QCoro::Task<bool> confirmNoReminderDate() override {
        asked << "noReminder";
        bool a = noReminder;
        co_return a;
    }
    QCoro::Task<std::optional<QDate>> askCashDay(qint64, qint64) override {
        asked << "cashDay";
        std::optional<QDate> a = cashDay;
        co_return a;
    }
    QCoro::Task<bool> confirmWithoutPendingMobileMoney(int) override {
        asked << "pending";
        bool a = withoutPending;
        co_return a;
    }
};

// The pack price is for the whole carton, while stock is counted in single units: selling one
// carton brings in 5,000 and takes 12 from stock.
Map packs() {
    return Map{{"id", "carton"}, {"nom", "Carton"}, {"total_unite", 12}, {"prix_vente", 5000}};
}

class CheckoutSaveTest : public ::testing::Test, public CheckoutWorld {
protected:
    ScriptedQuestions questions;
    Map riz, sel;

    CheckoutSaveTest() {
        useSession(world);
        storeShop();
        // Sold by the carton of 12 and tracked; the salt is neither.
        riz = Map{{"id", "riz"}, {"nom", "Riz"}, {"prix_vente", 5000}, {"tva", true}, {"suivre_stock", true},
                  {"stock", 100}, {"conditionnements", Array{packs()}}};
        sel = Map{{"id", "sel"}, {"nom", "Sel"}, {"prix_vente", 3000}};
        await(world.db().collection("produits").doc("riz").set(riz));
        await(world.db().collection("produits").doc("sel").set(sel));
        // The default cart comes to 13,000 before discount and VAT: 2 cartons at 5,000 and one
        // salt at 3,000.
        storeCart({line(riz, 2, packs()), line(sel, 1)});
    }

    // Entries in extra replace the base ones of the same key, such as caisse. Each call starts
    // again from the base map, so extras of an earlier call are not carried over.
    void storeShop(const Map& extra = {}) {
        Map m{{"nom", "Chez Awa"}, {"caisse", true}, {"tva", 0.18}, {"entreprise", Map{{"id", "E1"}}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        await(world.db().collection("boutiques").doc("B1").set(m));
    }
    // The line id comes from the product id alone, so two lines of one product in a cart would
    // share it. Without a pack the line is sold by the unit, at the product's own price.
    static Map line(const Map& p, qint64 qte, const Map& pack = {}) {
        return Map{{"id", p.value("id").toString() + "-l"}, {"produit", p}, {"quantite", qte},
                   {"conditionnement", pack.isEmpty() ? Map{{"prix_vente", p.value("prix_vente")}} : pack}};
    }
    // Writes under the fixture user's key; a test that signs in somebody else writes that user's
    // cart itself.
    void storeCart(const Array& lines) { world.kv().write(LocalKeys::panier(user.id), Value(lines)); }
    bool cartStored() { return !LocalPanier::lignes(world.kv(), user.id).empty(); }
    void openToday() { ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till()))); }

    // A shop given in the arguments is kept and an empty one is replaced by the default, so a test
    // can pass only the fields it cares about. The page comes back already loaded, ready for
    // payments.
    std::unique_ptr<PaiementPageState> page(CheckoutArgs a = {}) {
        if (a.boutique.id.isEmpty()) a.boutique = shop();
        auto p = std::make_unique<PaiementPageState>(world.clock, TestWorld::kv(), world.db(), world.guard(), &world.session(), a, std::make_shared<NoPrompts>());
        await(p->loadData());
        return p;
    }
    // 2 cartons of riz (taxed) and 1 sel with VAT on and 1,300 off: 13,320 to pay.
    std::unique_ptr<PaiementPageState> standardPage() {
        // The discount of 1,300 is a tenth of 13,000, so the taxed riz falls from 10,000 to 9,000
        // and its VAT at 18% is 1,620. The total is 13,000 - 1,300 + 1,620 = 13,320.
        CheckoutArgs a;
        a.reduction = 1300;
        a.reductionSource = QString("remise");
        auto p = page(a);
        p->setAppliquerTva(true);
        return p;
    }
    // Adds a payment to those the page already has; calling it twice makes a split payment.
    void pay(PaiementPageState& p, const QString& methode, qint64 amount) {
        await(p.choosePaymentMethod(Map{{"nom", methode}}, amount));
    }
    // Goes through the full save with the scripted answers, so these must be set before the call.
    // It settles the world before returning, so that the checks that follow read the final state.
    CheckoutSave::Outcome save(PaiementPageState& p) {
        auto o = await(CheckoutSave::save(p, questions, worldSaleWrite(world)));
        settle();
        return o;
    }
    std::vector<docdb::DocumentSnapshot> orders() {
        return await(world.db().collection("commandes").get()).docs();
    }
    qint64 stockOf(const QString& id) { return await(world.db().collection("produits").doc(id).get()).data().value("stock").toInt(); }
    // Reads today's session, which has to be open already: call openToday first. Lines come back
    // in the order the session holds them, so the newest sale or correction is the last one.
    Array transactions() {
        Array out;
        const std::optional<Caisse> read = await(Caisse::read(todaysId(), till()));
        for (const PosTransaction& t : read->transactions) out.push_back(Value(t.toMap()));
        return out;
    }
};

TEST_F(CheckoutSaveTest, NoOpenSessionRefusesAPaidSaleAndWritesNothing) {
    auto p = standardPage();
    pay(*p, "Cash", 13320);
    const auto o = save(*p);
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.message, "cash_must_open_to_sell");
    EXPECT_TRUE(orders().empty());
    EXPECT_EQ(stockOf("riz"), 100);
    // The refused sale leaves the cart in place and the page no longer saving, so the cashier can
    // open the register and try again.
    EXPECT_TRUE(cartStored());
    EXPECT_FALSE(p->isSaving());

    // A shop without cash management still needs the session its till opens silently.
    storeShop({{"caisse", false}});
    // The cart is still the one from the constructor, because the first refusal did not empty it.
    auto noCash = standardPage();
    pay(*noCash, "Cash", 13320);
    EXPECT_EQ(save(*noCash).message, "cash_must_open_to_sell");
    EXPECT_TRUE(orders().empty());
}

TEST_F(CheckoutSaveTest, SplitPaymentWithCreditIsOneBatchWithStockInBaseUnitsAndOneCashLine) {
    openToday();
    auto p = standardPage();
    pay(*p, "Cash", 5000);
    pay(*p, "Carte Visa/Master", 3320);
    // The two payments make 8,320 of 13,320, so 5,000 stays on credit and the save asks for a
    // reminder date. As something was paid, it does not ask to confirm an unpaid sale.
    questions.reminder = world.clock.now().date().addDays(7);
    const auto o = save(*p);
    ASSERT_TRUE(o.result) << o.message.toStdString();
    EXPECT_EQ(questions.asked, QStringList{"reminder"});

    const Map result = *o.result;
    const Map doc = result.value("commande").toMap();
    const QString id = doc.value("id").toString();
    ASSERT_EQ(orders().size(), 1u);
    EXPECT_EQ(orders()[0].id(), id);
    EXPECT_EQ(result.value("number").toString(), doc.value("numero_commande").toString());
    EXPECT_TRUE(result.value("brouillon").isNull());
    EXPECT_TRUE(result.value("brouillon_id").isNull());
    // The rank must be the one encoded in the order number, not a counter of its own that could
    // drift from it.
    EXPECT_EQ(doc.value("ordre"), Value(*OrderNumbers::rankOf(doc.value("numero_commande").toString())));
    EXPECT_EQ(doc.value("montant_ttc"), Value(qint64(13320)));
    EXPECT_EQ(doc.value("credit"), Value(qint64(5000)));
    // rappel is false while this credit is open; the fully paid sale further down stores true and
    // no date.
    EXPECT_EQ(doc.value("rappel"), Value(false));
    EXPECT_TRUE(doc.value("date_rappel").isTimestamp());
    EXPECT_EQ(doc.value("reduction_source").toString(), "remise");
    // 2 cartons of 12 make 24 base units. The salt is sold too, but its stock is not tracked, so
    // it has no entry.
    EXPECT_EQ(doc.value("stock_applied_qtys").toMap().value("riz"), Value(qint64(24)));
    EXPECT_FALSE(doc.value("stock_applied_qtys").toMap().contains("sel"));
    EXPECT_EQ(doc.value("methodes").toArray().size(), 2u);
    // The order embeds a copy of the shop, and this field must not be copied along with it.
    EXPECT_FALSE(doc.value("boutique").toMap().contains("djomy_client_secret"));
    EXPECT_EQ(stockOf("riz"), 76);
    const Array tx = transactions();
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].toMap().value("transactionId").toString(), "sale_" + id + "_main");
    // Both payments, 5,000 and 3,320, are booked as one transaction whose id is built from the
    // order id.
    EXPECT_EQ(tx[0].toMap().value("amount"), Value(qint64(8320)));
    EXPECT_FALSE(cartStored());

    // The first sale emptied the cart, so the second one needs its own.
    storeCart({line(sel, 1)});
    auto next = page();
    pay(*next, "Cash", 3000);
    const auto second = save(*next);
    ASSERT_TRUE(second.result);
    // Drawn with the number, as no other till of the shop can: above the first.
    EXPECT_GT(second.result->value("commande").toMap().value("ordre").toInt(), doc.value("ordre").toInt());
    const Map paidUp = second.result->value("commande").toMap();
    EXPECT_EQ(paidUp.value("credit"), Value(qint64(0)));
    EXPECT_EQ(paidUp.value("rappel"), Value(true));
    EXPECT_TRUE(paidUp.value("date_rappel").isNull());
    EXPECT_TRUE(paidUp.value("reduction_source").isNull());
}

TEST_F(CheckoutSaveTest, AllOnCreditAndProForma) {
    openToday();
    auto credit = standardPage();
    // No payment is added, so the whole 13,320 becomes credit.
    const auto o = save(*credit);
    ASSERT_TRUE(o.result) << o.message.toStdString();
    // The order of the questions is checked as well: the unpaid sale is confirmed first, then the
    // missing client, then a reminder date is asked. That date is left empty here, which leads to
    // the last question.
    EXPECT_EQ(questions.asked, (QStringList{"unpaid", "noPaymentNoClient", "reminder", "noReminder"}));
    const Map doc = o.result->value("commande").toMap();
    EXPECT_EQ(doc.value("credit"), Value(qint64(13320)));
    EXPECT_TRUE(doc.value("date_rappel").isNull());
    EXPECT_EQ(doc.value("rappel"), Value(false));
    EXPECT_TRUE(transactions().empty());

    storeCart({line(riz, 1, packs())});
    CheckoutArgs a;
    a.proformat = true;
    // Cleared so that the check below sees only the pro-forma's questions: it asks none, although
    // nothing is paid.
    questions.asked.clear();
    auto pro = page(a);
    const auto po = save(*pro);
    ASSERT_TRUE(po.result);
    EXPECT_TRUE(questions.asked.isEmpty());
    const Map pdoc = po.result->value("commande").toMap();
    EXPECT_EQ(pdoc.value("ordre"), Value(qint64(0)));
    // A pro-forma has no credit field at all, which differs from a paid sale, where the field is
    // there and holds 0.
    EXPECT_FALSE(pdoc.contains("credit"));
    EXPECT_EQ(pdoc.value("stock_applied"), Value(false));
    EXPECT_TRUE(pdoc.value("stock_applied_qtys").toMap().isEmpty());
    EXPECT_EQ(stockOf("riz"), 76);  // the credit sale's 24 only
    EXPECT_TRUE(transactions().empty());
}

TEST_F(CheckoutSaveTest, EditsApplyOnlyTheDifferences) {
    openToday();
    storeCart({line(riz, 1, packs())});
    auto first = page();
    pay(*first, "Cash", 5000);
    const auto o = save(*first);
    ASSERT_TRUE(o.result);
    Map stored = o.result->value("commande").toMap();
    const QString id = stored.value("id").toString();
    // One carton takes 12 units: 100 becomes 88.
    EXPECT_EQ(stockOf("riz"), 88);

    // Today's order edited: a second carton and 6,000 paid instead of 5,000 → +1,000, +12 units.
    storeCart({line(riz, 2, packs())});
    CheckoutArgs edit;
    edit.historique = Commande::fromJson(id, stored, world.clock);
    auto p = page(edit);
    // The page starts with the 5,000 already paid on the order, so the 1,000 added next brings the
    // total to 6,000.
    EXPECT_EQ(p->calculator().montantPaye, 5000);
    pay(*p, "Cash", 1000);
    const auto e = save(*p);
    ASSERT_TRUE(e.result) << e.message.toStdString();
    EXPECT_EQ(orders().size(), 1u);
    // Only the second carton is taken, 88 - 12 = 76. Applying the edited order in full would have
    // given 64.
    EXPECT_EQ(stockOf("riz"), 76);
    Array tx = transactions();
    ASSERT_EQ(tx.size(), 2u);
    EXPECT_EQ(tx[1].toMap().value("amount"), Value(qint64(1000)));
    // The id carries the new paid total, 6,000, and not the difference of 1,000. Only its start is
    // compared, because more text follows.
    EXPECT_TRUE(tx[1].toMap().value("transactionId").toString().startsWith(QString("edit_%1_6000_").arg(id)));

    // Then back to one carton and 1,000 paid: a refund of 5,000 and the 12 units back.
    stored = await(world.db().collection("commandes").doc(id).get()).data();
    storeCart({line(riz, 1, packs())});
    CheckoutArgs again;
    again.historique = Commande::fromJson(id, stored, world.clock);
    auto q = page(again);
    // Index 0 is the first payment of 5,000. Removing it leaves 1,000, so the session books 1,000
    // - 6,000 = -5,000.
    q->removePaiement(0);
    const auto r = save(*q);
    ASSERT_TRUE(r.result) << r.message.toStdString();
    EXPECT_EQ(stockOf("riz"), 88);
    tx = transactions();
    ASSERT_EQ(tx.size(), 3u);
    EXPECT_EQ(tx[2].toMap().value("amount"), Value(qint64(-5000)));
    EXPECT_TRUE(tx[2].toMap().value("transactionId").toString().startsWith(QString("edit_%1_1000_").arg(id)));
}

TEST_F(CheckoutSaveTest, AnEarlierDaysEditAsksTheDayOnlyWhenThePaidAmountChanges) {
    openToday();
    storeCart({line(sel, 1)});
    // Written straight to the database as an order of the day before, with 3,000 paid in full. No
    // session exists for that day; only today's is open.
    Map yesterday{{"numero_commande", "N1"}, {"ordre", 4}, {"montant_payer", 3000}, {"affecter_stock", true},
                  {"date_commande", QDateTime(world.clock.now().date().addDays(-1), QTime(9, 0))},
                  {"paiements", Array{Map{{"id", "p1"}, {"montant", 3000}, {"methode", "Cash"}}}},
                  {"lignes", Array{line(sel, 1)}},
                  {"boutique", Map{{"id", "B1"}, {"nom", "Chez Awa"}, {"entreprise", Map{{"id", "E1"}}}}}};
    await(world.db().collection("commandes").doc("O1").set(yesterday));
    CheckoutArgs a;
    a.historique = Commande::fromJson("O1", yesterday, world.clock);
    auto same = page(a);
    // The cart and the payment match the stored order, so there is no difference to book and no
    // day to ask for.
    ASSERT_TRUE(save(*same).result);
    EXPECT_FALSE(questions.asked.contains("cashDay"));
    EXPECT_TRUE(transactions().empty());

    // Changed, on a day without a session: today's session books the refund.
    storeCart({line(sel, 1)});
    auto changed = page(a);
    // The old payment of 3,000 is replaced by one of 2,000, and the difference of -1,000 has to go
    // to a session.
    changed->removePaiement(0);
    pay(*changed, "Cash", 2000);
    questions.cashDay = world.clock.now().date().addDays(-1);
    const auto o = save(*changed);
    ASSERT_TRUE(o.result) << o.message.toStdString();
    EXPECT_TRUE(questions.asked.contains("cashDay"));
    const Array tx = transactions();
    ASSERT_EQ(tx.size(), 1u);
    EXPECT_EQ(tx[0].toMap().value("amount"), Value(qint64(-1000)));
    EXPECT_TRUE(tx[0].toMap().value("transactionId").toString().startsWith("edit_O1_2000_"));
    // An edit keeps the rank the order already had, even when saved on a later day.
    EXPECT_EQ(o.result->value("commande").toMap().value("ordre"), Value(qint64(4)));

    questions.cashDay.reset();  // the sheet closed: nothing is written
    storeCart({line(sel, 1)});
    // The arguments still describe the order with 3,000 paid. Removing that payment brings it to
    // 0, a change that needs a day, and the empty answer stops the save.
    auto closed = page(a);
    closed->removePaiement(0);
    EXPECT_FALSE(save(*closed).result);
    EXPECT_FALSE(closed->isSaving());
    // Still only the earlier refund of 1,000: the abandoned save booked nothing.
    EXPECT_EQ(transactions().size(), 1u);
}

TEST_F(CheckoutSaveTest, CargoWeightsCreditWithoutReminderAndVatOff) {
    storeShop({{"type_activite", "Entreprise de cargo"}});
    openToday();
    // With tarif_au_poids the quantity of a line is its weight, so 3 and 4 give 7 kg and 7,000 to
    // pay.
    const Map colis{{"id", "colis"}, {"nom", "Colis"}, {"prix_vente", 1000}, {"tarif_au_poids", true}};
    storeCart({line(colis, 3), line(Map{{"id", "c2"}, {"nom", "C2"}, {"prix_vente", 1000}, {"tarif_au_poids", true}}, 4)});
    Boutique cargo = shop();
    // The activity is set on the page's shop as well as in the stored one.
    cargo.typeActivite = QString("Entreprise de cargo");
    CheckoutArgs a;
    a.boutique = cargo;
    auto p = page(a);
    // A reference made only of spaces has to be stored as null.
    p->setReferenceSuivi(QString("   "));
    p->setPaysProvenance(QString("Chine"));
    pay(*p, "Cash", 2000);
    const auto o = save(*p);
    ASSERT_TRUE(o.result) << o.message.toStdString();
    // 7,000 less the 2,000 paid leaves a credit of 5,000. Elsewhere that would bring up the
    // reminder question; a cargo shop skips it and stores rappel as true.
    EXPECT_FALSE(questions.asked.contains("reminder"));
    const Map doc = o.result->value("commande").toMap();
    EXPECT_EQ(doc.value("credit"), Value(qint64(5000)));
    EXPECT_EQ(doc.value("rappel"), Value(true));
    EXPECT_EQ(doc.value("poids_total_kg"), Value(7.0));
    EXPECT_EQ(doc.value("lignes").toArray()[0].toMap().value("poids_kg"), Value(3.0));
    EXPECT_TRUE(doc.value("reference_suivi").isNull());
    EXPECT_EQ(doc.value("pays_provenance").toString(), "Chine");
    EXPECT_EQ(doc.value("statut_expedition").toString(), "en_attente");
    // The shop's rate is stored even though VAT was not applied; the amount of 0 is what shows
    // that none was charged.
    EXPECT_EQ(doc.value("tva"), Value(0.18));
    EXPECT_EQ(doc.value("montant_tva"), Value(qint64(0)));
}

TEST_F(CheckoutSaveTest, DraftsAndRights) {
    Utilisateur commerciale = makeUser("U2", "Binta", RoleNames::commerciale);
    signIn(commerciale);
    // The cart is kept per user id, so it is written under U2, the user signed in here.
    world.kv().write(LocalKeys::panier("U2"), Value(Array{line(sel, 2)}));
    auto p = page();
    pay(*p, "Cash", 1000);
    const auto o = save(*p);
    // This role's save ends as a draft in commandes_brouillon: no order is made, although a
    // payment was entered. Two salts cost 6,000 and 1,000 is paid, hence the credit of 5,000
    // below.
    EXPECT_TRUE(o.draftSaved) << o.message.toStdString();
    EXPECT_EQ(o.message, "draft_order_saved_success");
    EXPECT_TRUE(orders().empty());
    auto drafts = await(world.db().collection("commandes_brouillon").get()).docs();
    ASSERT_EQ(drafts.size(), 1u);
    const Map d = drafts[0].data();
    EXPECT_EQ(d.value("credit"), Value(qint64(5000)));
    EXPECT_EQ(d.value("statut").toString(), "brouillon");
    EXPECT_TRUE(LocalPanier::lignes(world.kv(), "U2").empty());

    // Resumed and saved again: the same document with a new number.
    world.clock.advance(5000);
    world.kv().write(LocalKeys::panier("U2"), Value(Array{line(sel, 1)}));
    CheckoutArgs resumed;
    // The id is added to the draft's data before it is handed to the page, so that the save
    // updates that document and the count stays at one.
    Map withId = d;
    withId.insert("id", drafts[0].id());
    resumed.brouillon = withId;
    auto again = page(resumed);
    EXPECT_EQ(save(*again).message, "draft_order_updated_success");
    drafts = await(world.db().collection("commandes_brouillon").get()).docs();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_NE(drafts[0].data().value("numero_commande"), d.value("numero_commande"));

    // A role without the right to sell writes nothing.
    signIn(makeUser("U3", "Moussa", QString("GestionnaireStock")));
    world.kv().write(LocalKeys::panier("U3"), Value(Array{line(sel, 1)}));
    auto refused = page();
    // Calls saveCommande directly, so the refusal is checked at that step itself and not only
    // through save.
    const auto r = await(CheckoutSave::saveCommande(*refused, questions, worldSaleWrite(world)));
    EXPECT_EQ(r.message, "access_denied");
    EXPECT_TRUE(orders().empty());
}

// What a checkout sale stores, field by field and in order: the sale core builds it, so a field
// lost or changed on the way shows here.
TEST_F(CheckoutSaveTest, EachKindOfCheckoutSaleStoresItsOrderFieldByField) {
    openToday();
    // What a case's expected fields take from the save: its number, time and the page's shop.
    struct Saved {
        QString numero;
        QDateTime at;
        Map boutique;
    };
    // page prepares the cart and payments, and fields is called once the save is done. Both
    // capture locals by reference, so the cases have to be run inside this test.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<PaiementPageState>()> page;
        std::function<std::vector<StoredField>(const Saved&)> fields;
    };
    // line() sets no course, yet the stored lines carry 1. The product is the cart's own copy, so
    // it still shows a stock of 100 after the sale.
    const Map rizLine{{"id", "riz-l"}, {"produit", riz}, {"quantite", 2}, {"conditionnement", packs()}, {"course", 1}};
    const Map selLine{{"id", "sel-l"}, {"produit", sel}, {"quantite", 1}, {"conditionnement", Map{{"prix_vente", 3000}}},
                      {"course", 1}};
    Map twoSel = selLine;
    twoSel.insert("quantite", 2);
    Map oneCarton = rizLine;
    oneCarton.insert("quantite", 1);
    // The fields every sale's writer adds after the page's.
    auto writers = [&](const Saved& s, bool moved, const Map& qtys) {
        return std::vector<StoredField>{{"utilisateur", user.toJson()},
                                        {"search_terme", numberPrefixes(s.numero)},
                                        {"trashed", false},
                                        {"stock_applied", moved},
                                        {"stock_applied_qtys", qtys},
                                        StoredField::is("stock_applied_at", isTimestamp, "the server's time"),
                                        {"benefice", qint64(0)},
                                        {"marge_caissier", qint64(0)}};
    };
    // Keeps the page's fields ahead of the writer's, because the comparison follows the stored
    // order.
    auto join = [](std::vector<StoredField> a, const std::vector<StoredField>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The first case relies on the cart stored by the constructor and has to stay first; the other
    // two store their own.
    const std::vector<Case> cases{
        {"split payment, credit with its reminder, a hand discount",
         [&] {
             auto p = standardPage();
             pay(*p, "Cash", 5000);
             pay(*p, "Carte Visa/Master", 3320);
             questions.reminder = QDate(2026, 1, 22);
             return p;
         },
         [&](const Saved& s) {
             // montant_total and montant_ht both stay at 13,000, before the discount. Only
             // montant_ttc takes in the discount and the VAT: 13,000 - 1,300 + 1,620 = 13,320.
             return join({{"ordre", *OrderNumbers::rankOf(s.numero)},
                          {"pro_format", false},
                          {"montant_total", qint64(13000)},
                          {"montant_payer", qint64(8320)},
                          storedPayments("paiements", {{"Cash", 5000, s.at}, {"Carte Visa/Master", 3320, s.at}}),
                          {"methodes", Array{"Cash", "Carte Visa/Master"}},
                          {"date_commande", s.at},
                          {"date_only", qint64(20260115)},
                          {"lignes", Array{rizLine, selLine}},
                          {"produits", Array{"riz", "sel"}},
                          {"client", Value()},
                          {"numero_commande", s.numero},
                          {"caissier", user.toJson()},
                          {"boutique", s.boutique},
                          {"reduction", qint64(1300)},
                          {"reduction_source", "remise"},
                          {"commande_en_gros", false},
                          {"economie_gros", qint64(0)},
                          {"tva", 0.18},
                          {"montant_ttc", qint64(13320)},
                          {"montant_tva", qint64(1620)},
                          {"montant_ht", qint64(13000)},
                          {"date_rappel", QDateTime(QDate(2026, 1, 22), QTime(0, 0))},
                          {"rappel", false},
                          {"affecter_stock", true},
                          {"credit", qint64(5000)}},
                         writers(s, true, Map{{"riz", qint64(24)}}));
         }},
        {"a coupon, paid in full",
         [&] {
             storeCart({line(sel, 2)});
             auto p = page();
             // Two salts cost 6,000 and the coupon takes off 1,000, so the payment of 5,000
             // settles the sale in full.
             p->applyCoupon("C1", "PROMO", 1000);
             pay(*p, "Cash", 5000);
             return p;
         },
         [&](const Saved& s) {
             // The coupon adds its id and code right after reduction_source; the other two cases
             // have neither field. affecter_stock is true although no stock moves, so it does not
             // say the same as stock_applied.
             return join({{"ordre", *OrderNumbers::rankOf(s.numero)},
                          {"pro_format", false},
                          {"montant_total", qint64(6000)},
                          {"montant_payer", qint64(5000)},
                          storedPayments("paiements", {{"Cash", 5000, s.at}}),
                          {"methodes", Array{"Cash"}},
                          {"date_commande", s.at},
                          {"date_only", qint64(20260115)},
                          {"lignes", Array{twoSel}},
                          {"produits", Array{"sel"}},
                          {"client", Value()},
                          {"numero_commande", s.numero},
                          {"caissier", user.toJson()},
                          {"boutique", s.boutique},
                          {"reduction", qint64(1000)},
                          {"reduction_source", "coupon"},
                          {"coupon_id", "C1"},
                          {"coupon_code", "PROMO"},
                          {"commande_en_gros", false},
                          {"economie_gros", qint64(0)},
                          {"tva", 0.18},
                          {"montant_ttc", qint64(5000)},
                          {"montant_tva", qint64(0)},
                          {"montant_ht", qint64(6000)},
                          {"date_rappel", Value()},
                          {"rappel", true},
                          {"affecter_stock", true},
                          {"credit", qint64(0)}},
                         writers(s, false, Map{}));
         }},
        {"pro-forma",
         [&] {
             storeCart({line(riz, 1, packs())});
             CheckoutArgs a;
             a.proformat = true;
             return page(a);
         },
         [&](const Saved& s) {
             // A pro-forma has rank 0 but still gets a number. Its payments are empty arrays and
             // not null, and the list ends without credit.
             return join({{"ordre", qint64(0)},
                          {"pro_format", true},
                          {"montant_total", qint64(5000)},
                          {"montant_payer", qint64(0)},
                          {"paiements", Array{}},
                          {"methodes", Array{}},
                          {"date_commande", s.at},
                          {"date_only", qint64(20260115)},
                          {"lignes", Array{oneCarton}},
                          {"produits", Array{"riz"}},
                          {"client", Value()},
                          {"numero_commande", s.numero},
                          {"caissier", user.toJson()},
                          {"boutique", s.boutique},
                          {"reduction", qint64(0)},
                          {"reduction_source", Value()},
                          {"commande_en_gros", false},
                          {"economie_gros", qint64(0)},
                          {"tva", 0.18},
                          {"montant_ttc", qint64(5000)},
                          {"montant_tva", qint64(0)},
                          {"montant_ht", qint64(5000)},
                          {"date_rappel", Value()},
                          {"rappel", true},
                          {"affecter_stock", true}},
                         writers(s, false, Map{}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock moves before the page is built, so the payments and the order are expected to
        // carry the same time, s.at.
        world.clock.advance(60000);
        auto p = c.page();
        const Saved s{QString(), world.clock.now(), p->currentBoutique().toJson()};
        const auto o = save(*p);
        ASSERT_TRUE(o.result) << o.message.toStdString();
        const QString id = o.result->value("commande").toMap().value("id").toString();
        // Compares the document read back from the database, not the map returned by the save.
        const Map stored = await(world.db().collection("commandes").doc(id).get()).data();
        expectStoredFields(stored, c.fields(Saved{o.result->value("number").toString(), s.at, s.boutique}));
    }
}

}  // namespace
