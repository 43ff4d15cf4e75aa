/*
 * Drives a free invoice from the editor's state to the stored order. Each test fills a
 * FreeInvoiceState, saves it with scripted answers and a recording SMS sender, then reads back
 * what was stored: the order, the day's cash session or both. The faulty client can count commits
 * or refuse them, which shows that the order and its cash go in one batch. The fixture signs the
 * user in, but a test that moves cash must open that day's session before saving. A new invoice's
 * save empties the editor, so values needed afterwards are read from it first.
 */
#include "documents/free_invoice_save.h"

#include "cash/cash_world.h"
#include "app_indexes/application_indexes.h"
#include "documents/free_invoice_state.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "support/session_world.h"
#include "support/stored_fields.h"
#include "support/test_sale_write.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::FaultyClient;
using docdb::Map;
using docdb::Value;

// The cashier's answers, set before the save; every question asked is noted.
struct ScriptedQuestions : FreeInvoiceSave::Questions {
    // With these defaults a save is confirmed, a changed customer stays on the same invoice and
    // the cash guard lets the sale through. A test changes just the answer it is about.
    bool confirm = true, createNew = false, guard = true;
    QStringList asked;
    int waits = 0;

    QCoro::Task<bool> confirmSave(bool edit) override {
        asked << (edit ? "confirmEdit" : "confirmNew");
        bool a = confirm;
        co_return a;
    }
    QCoro::Task<bool> confirmClientChangedCreateNew(QString numero, bool) override {
        // The number is noted with the question, so a test can check which invoice it was asked
        // about.
        asked << "createNew:" + numero;
        bool a = createNew;
        co_return a;
    }
    QCoro::Task<bool> guardSale(Boutique) override {
        asked << "guard";
        bool a = guard;
        co_return a;
    }
    // Counts just the switches to on, so one save that shows and then hides its wait adds 1.
    void setWaiting(bool on) override { waits += on ? 1 : 0; }
};

// The SMS gateway's answer, recorded.
struct FakeSms {
    // An unset answer is treated like false, a message that did not go out.
    std::optional<bool> answer = true;
    QStringList sentTo;
    // The sender keeps a pointer to this object, which must therefore outlive the save. The number
    // is noted before the answer is given, so refused messages are listed too.
    FreeInvoiceSave::SmsSender sender() {
        return [this](Boutique, Commande c) -> QCoro::Task<bool> {
            sentTo << c.numeroCommande;
            bool a = answer.value_or(false);
            co_return a;
        };
    }
};

class FreeInvoiceSaveTest : public ::testing::Test {
protected:
    // The faulty option puts a client in front of the database whose calls can be counted and made
    // to fail.
    TestWorld world{TestWorld::Options{.faulty = true}};
    CashDevice till() { return signedInTill(world); }
    Utilisateur user = makeUser("U1", "Awa");
    ScriptedQuestions questions;
    FakeSms sms;
    const Map kClient{{"id", "k1"}, {"nom", "Awa"}, {"telephone", "620000001"}};

    FreeInvoiceSaveTest() {
        useSession(world);
        declareApplicationIndexes(*world.local);
        signIn(user);
    }
    // The shop's rate is 18 % while the test line below has 20 %, so a save that mixed up the two
    // would show in the amounts. Keys in extra replace the defaults, caisse included.
    static Boutique shop(const Map& extra = {}) {
        Map m{{"id", "B1"}, {"nom", "Chez Awa"}, {"caisse", true}, {"tva", 0.18}, {"entreprise", Map{{"id", "E1"}}}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return Boutique::fromJson("B1", m);
    }
    // A session belongs to one day. A test that moves the clock to the next day has to call this
    // again before it takes cash.
    void openToday() { ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till()))); }
    // Looks up the session of the signed-in user for the clock's current day, so entries made on
    // an earlier day are not in the list. No session gives an empty list.
    Array transactions() {
        const QString id = Caisse::dailySessionDocId("B1", Caisse::todayDateInt(world.clock), user.id);
        const std::optional<Caisse> session = await(Caisse::read(id, till()));
        Array out;
        if (session)
            for (const PosTransaction& t : session->transactions) out.push_back(Value(t.toMap()));
        return out;
    }
    std::vector<docdb::DocumentSnapshot> orders() { return await(world.db().collection("commandes").get()).docs(); }
    Map order(const QString& id) { return await(world.db().collection("commandes").doc(id).get()).data(); }

    std::unique_ptr<FreeInvoiceState> editor(FreeInvoiceArgs a = {}) {
        // Arguments without a shop get the default one. A test that sets its own shop or order
        // keeps it.
        if (a.boutique.id.isEmpty()) a.boutique = shop();
        return std::make_unique<FreeInvoiceState>(std::move(a), world.db(), world.clock, world.guard());
    }
    // 1,000 × 3 at 20 %: 3,600 with VAT.
    std::unique_ptr<FreeInvoiceState> filled(FreeInvoiceArgs a = {}) {
        auto s = editor(std::move(a));
        s->addManualLine("Transport", 1000, 3, 20, "aller");
        return s;
    }
    FreeInvoiceSave::Outcome save(FreeInvoiceState& s) { return await(FreeInvoiceSave::save(s, questions, worldSaleWrite(world), sms.sender())); }
    // The amount is typed as text, as in the editor. Passing nullopt leaves the payment method as
    // it was, which on a new invoice gives an amount without a method.
    void pay(FreeInvoiceState& s, const QString& amount, std::optional<QString> method = QString("Cash")) {
        s.setPaid(true);
        if (method) s.setPaymentMethod(*method);
        s.setMontantPayeText(amount);
    }
};

TEST_F(FreeInvoiceSaveTest, ANewInvoiceIsOneBatchWithItsCashAndTheEditorEmpties) {
    openToday();
    auto s = filled();
    s->setReference("  F-12 ");
    s->setDateCommande(QDateTime(QDate(2026, 1, 10), QTime(8, 30)));
    pay(*s, "1000");
    // Opening the session has already written to the database, so the counter is cleared to count
    // just the save.
    world.faulty->resetCalls();
    const auto o = save(*s);
    ASSERT_TRUE(o.saved) << o.message.toStdString();
    // The order counts: the cashier confirms first, and the cash guard is asked after that.
    EXPECT_EQ(questions.asked, (QStringList{"confirmNew", "guard"}));
    EXPECT_EQ(questions.waits, 1);
    // One commit means that the order and its cash entry are stored together or not at all.
    EXPECT_EQ(world.faulty->calls(FaultyClient::Kind::Commit), 1);
    EXPECT_FALSE(o.closeEditor);
    EXPECT_EQ(o.title, "Succès");
    // Amounts are grouped with a narrow no-break space (U+202F), built by code point because it
    // looks like an ordinary space. The rest to pay is 3,600 less 1,000.
    EXPECT_EQ(o.message, QStringList({"Facture libre enregistrée avec succès", "Numéro: F-12",
                                      "Montant total: GNF 3" + QString(QChar(0x202F)) + "600", "Montant payé: GNF 1" +
                                      QString(QChar(0x202F)) + "000", "Reste à payer: GNF 2" + QString(QChar(0x202F)) + "600"})
                             .join('\n'));
    // A new invoice leaves the editor open but empty, ready for the next one.
    EXPECT_TRUE(s->lignes().isEmpty());

    const Map d = order(o.orderId);
    EXPECT_EQ(d.value("numero_commande"), Value("F-12"));
    EXPECT_EQ(d.value("montant_ht"), Value(3000));
    EXPECT_EQ(d.value("montant_tva"), Value(600));
    EXPECT_EQ(d.value("montant_ttc"), Value(3600));
    EXPECT_EQ(d.value("montant_payer"), Value(1000));
    EXPECT_EQ(d.value("credit"), Value(2600));
    EXPECT_EQ(d.value("free_form"), Value(true));
    EXPECT_EQ(d.value("affecter_stock"), Value(false));
    EXPECT_EQ(d.value("ordre"), Value(0));
    EXPECT_EQ(d.value("trashed"), Value(false));
    EXPECT_EQ(d.value("status"), Value(true));
    // The order keeps the shop's rate as a fraction, 0.18, while its line keeps its own as a
    // percentage, 20.0. The stored 600 of VAT comes from the line: 20 % of 3,000.
    EXPECT_EQ(d.value("tva"), Value(0.18));
    // The date as one number, year then month then day: 10 January 2026 gives 20260110. It follows
    // the date chosen in the editor.
    EXPECT_EQ(d.value("date_only"), Value(20260110));
    EXPECT_EQ(d.value("date_commande").toDateTime(), QDateTime(QDate(2026, 1, 10), QTime(8, 30)));
    EXPECT_EQ(d.value("utilisateur").toMap().value("id"), Value("U1"));
    EXPECT_FALSE(d.value("search_terme").toArray().empty());
    const Map line = d.value("lignes").toArray().at(0).toMap();
    EXPECT_EQ(line.value("produit").toMap().value("tva"), Value(20.0));
    EXPECT_EQ(line.value("produit").toMap().value("suivre_stock"), Value(false));
    EXPECT_EQ(line.value("produit").toMap().value("note"), Value("aller"));
    EXPECT_EQ(d.value("produits").toArray(), Array{line.value("id")});
    const Array paiements = d.value("paiements").toArray();
    ASSERT_EQ(paiements.size(), 1u);
    EXPECT_EQ(paiements[0].toMap().value("montant"), Value(1000));
    // The payment is dated by the clock, not by the date chosen for the invoice.
    EXPECT_EQ(paiements[0].toMap().value("date_paiement").toDateTime(), world.clock.now());
    EXPECT_EQ(d.value("methodes").toArray(), Array{Value("Cash")});

    const Array tx = transactions();
    ASSERT_EQ(tx.size(), 1u);
    // The entry's id joins the order's id and the amount paid so far, here 1000.
    EXPECT_EQ(tx[0].toMap().value("transactionId"), Value("free_" + o.orderId + "_1000"));
    EXPECT_EQ(tx[0].toMap().value("amount"), Value(1000));
    EXPECT_EQ(tx[0].toMap().value("type"), Value(tr("free_invoice_caisse") + ": Transport"));
}

TEST_F(FreeInvoiceSaveTest, PaidAmountsGiveCreditOrAreRefused) {
    openToday();
    struct Case {
        QString typed;
        std::optional<QString> method;
        qint64 paid, credit;
        QString lastLine;
        size_t entries;
    };
    // The switch on with 0 is unpaid; an amount without a method keeps empty lists.
    for (const Case& c : {Case{"0", QString("Cash"), 0, 3600, "Facture en crédit", 0},
                          Case{"3600", QString("Cash"), 3600, 0, "Facture entièrement payée", 1},
                          Case{"500", std::nullopt, 500, 3100, "Reste à payer: GNF 3" + QString(QChar(0x202F)) + "100", 0}}) {
        auto s = filled();
        pay(*s, c.typed, c.method);
        const auto o = save(*s);
        ASSERT_TRUE(o.saved) << c.typed.toStdString();
        // The message ends with the state of the payment: 0 paid is a credit, 3,600 is paid in
        // full, and 500 leaves 3,100.
        EXPECT_EQ(o.message.split('\n').last(), c.lastLine);
        const Map d = order(o.orderId);
        EXPECT_EQ(d.value("montant_payer"), Value(c.paid));
        EXPECT_EQ(d.value("credit"), Value(c.credit));
        EXPECT_EQ(d.value("paiements").toArray().size(), c.entries);
        EXPECT_EQ(d.value("methodes").toArray().size(), c.entries);
        world.clock.advance(1000);  // the next invoice a moment later: the session lists by time
    }
    // The amount without a method still moves the session: 3,600 + 500.
    const Array tx = transactions();
    // Three invoices give two entries, because the one with 0 paid moves no cash.
    ASSERT_EQ(tx.size(), 2u);
    EXPECT_EQ(tx[1].toMap().value("amount"), Value(500));

    auto over = filled();
    // One franc above the 3,600 due, the smallest amount that must be refused.
    pay(*over, "3601");
    const auto o = save(*over);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.title, "Erreur de montant");
    EXPECT_EQ(o.message, "Le montant payé (GNF 3" + QString(QChar(0x202F)) + "601) ne peut pas être supérieur au montant total (GNF 3" +
                             QString(QChar(0x202F)) + "600)");
    // The three are the loop's invoices: the refused one added no order, and its editor still
    // holds the line so that the amount can be corrected.
    EXPECT_EQ(orders().size(), 3u);
    EXPECT_EQ(over->lignes().size(), 1);
}

TEST_F(FreeInvoiceSaveTest, StopsWriteNothing) {
    // No line; no confirmation; a refused cash guard; a role that may not sell.
    auto empty = editor();
    // An empty invoice is stopped before any question, which is why the list checked below has no
    // entry for it.
    EXPECT_EQ(save(*empty).message, "Veuillez ajouter au moins une ligne à la facture");
    auto s = filled();
    questions.confirm = false;
    // When the cashier says no the save ends without a title, so there is nothing to report. A
    // refused guard ends the same way.
    EXPECT_TRUE(save(*s).title.isEmpty());
    questions.confirm = true;
    questions.guard = false;
    EXPECT_TRUE(save(*s).title.isEmpty());
    EXPECT_EQ(questions.asked, (QStringList{"confirmNew", "confirmNew", "guard"}));
    questions.guard = true;
    // A cash shop whose session cannot be found: the save fails with the cash text.
    pay(*s, "100");
    // This test never opens a session. The scripted guard says yes, yet the save looks for the
    // session itself and fails with its own text.
    auto noSession = save(*s);
    EXPECT_FALSE(noSession.saved);
    EXPECT_EQ(noSession.message,
              "Une erreur est survenue lors de l'enregistrement de la facture: " + tr("cash_must_open_to_sell"));
    // Signing in another user changes the role for the same editor, so the refusal comes from the
    // role and not from the invoice.
    signIn(makeUser("U3", "Moussa", QString("GestionnaireStock")));
    EXPECT_EQ(save(*s).message, tr("access_denied"));
    EXPECT_TRUE(orders().empty());
    EXPECT_EQ(s->lignes().size(), 1);
}

TEST_F(FreeInvoiceSaveTest, AProFormaRunsNoGuardWritesNoCashSendsNoSms) {
    openToday();
    FreeInvoiceArgs a;
    a.proFormat = true;
    a.boutique = shop({{"auto_sms", true}});
    auto s = filled(a);
    // The shop's auto_sms, the configured gateway and a customer with a phone number are all in
    // place, so the missing message is down to the pro forma alone.
    s->setSmsConfigured(true);
    s->setClient(Customer::fromJson("k1", kClient), "Awa (620000001)");
    pay(*s, "1000");
    const auto o = save(*s);
    ASSERT_TRUE(o.saved);
    EXPECT_EQ(questions.asked, (QStringList{"confirmNew"}));
    EXPECT_TRUE(transactions().empty());
    EXPECT_TRUE(sms.sentTo.isEmpty());
    const Map d = order(o.orderId);
    EXPECT_EQ(d.value("pro_format"), Value(true));
    // The payment typed in is still kept on the order, although the cash session has no trace of
    // it.
    EXPECT_EQ(d.value("paiements").toArray().size(), 1u);
}

TEST_F(FreeInvoiceSaveTest, TheSmsLineSaysWhatHappened) {
    openToday();
    struct Case {
        bool attempt;
        std::optional<bool> answer;
        QString last;
    };
    // In the last case the gateway would say yes, but sending is switched off in the editor, so
    // the message ends with the payment state, here an unpaid invoice.
    for (const Case& c : {Case{true, true, tr("sms_sent")}, Case{true, false, tr("error_sending_sms")},
                          Case{false, true, "Facture en crédit"}}) {
        sms.answer = c.answer;
        auto s = filled(FreeInvoiceArgs{shop({{"auto_sms", true}}), false, std::nullopt, false});
        s->setSmsConfigured(true);
        s->setClient(Customer::fromJson("k1", kClient), "Awa (620000001)");
        if (!c.attempt) s->setSendSms(false);
        const auto o = save(*s);
        ASSERT_TRUE(o.saved);
        EXPECT_EQ(o.message.split('\n').last(), c.last);
    }
    // The refused message counts as sent to the gateway, the switched-off one does not: two out of
    // three.
    EXPECT_EQ(sms.sentTo.size(), 2);
}

TEST_F(FreeInvoiceSaveTest, AnEditKeepsStoredPaymentsAndAppendsTheDifference) {
    openToday();
    auto first = filled();
    first->setClient(Customer::fromJson("k1", kClient), "Awa (620000001)");
    pay(*first, "3600");
    const auto made = save(*first);
    ASSERT_TRUE(made.saved);
    const Map before = order(made.orderId);

    // Lowered from 3,600 to 1,000 a day later: −2,600 appended and cashed out.
    world.clock.advance(24 * 3600 * 1000);
    // The clock is now on the next day, whose session is separate and still closed.
    openToday();
    FreeInvoiceArgs a;
    a.boutique = shop();
    Map stored = before;
    // The document's data does not hold its own id, so it is added before the order is read back
    // from the map.
    stored.insert("id", made.orderId);
    a.commande = Commande::fromJson(made.orderId, stored, world.clock);
    auto edit = editor(a);
    // The editor takes its payment method over from the stored order, so the test does not choose
    // it again.
    EXPECT_EQ(edit->paymentMethod(), QString("Cash"));
    // The text is the new total paid, not an amount to add: 1,000 less the 3,600 already paid
    // gives the difference of −2,600.
    edit->setMontantPayeText("1000");
    const auto o = save(*edit);
    ASSERT_TRUE(o.saved) << o.message.toStdString();
    // After an edit the editor closes, whereas a new invoice leaves it open.
    EXPECT_TRUE(o.closeEditor);
    EXPECT_EQ(o.message.split('\n').first(), "Facture libre modifiée avec succès");
    EXPECT_EQ(questions.asked.last(), "guard");
    const Map d = order(made.orderId);
    EXPECT_EQ(d.value("numero_commande"), before.value("numero_commande"));
    EXPECT_EQ(d.value("search_terme"), before.value("search_terme"));
    EXPECT_EQ(d.value("montant_payer"), Value(1000));
    const Array p = d.value("paiements").toArray();
    ASSERT_EQ(p.size(), 2u);
    // The payment already stored must come back unchanged: the history is added to and never
    // rewritten.
    EXPECT_EQ(p[0], before.value("paiements").toArray()[0]);
    EXPECT_EQ(p[1].toMap().value("montant"), Value(-2600));
    EXPECT_EQ(p[1].toMap().value("date_paiement").toDateTime(), world.clock.now());
    // The method is listed once although two payments used it.
    EXPECT_EQ(d.value("methodes").toArray(), Array{Value("Cash")});
    const Array tx = transactions();
    // One entry, because the list is that of the second day. The 3,600 taken in the day before is
    // in that day's session.
    ASSERT_EQ(tx.size(), 1u);
    // The id ends with the new total paid, 1000, while the amount is the difference.
    EXPECT_EQ(tx[0].toMap().value("transactionId"), Value("free_" + made.orderId + "_1000"));
    EXPECT_EQ(tx[0].toMap().value("amount"), Value(-2600));

    // Saved again unchanged: no cash, the entries as stored.
    Map again = order(made.orderId);
    // Read again from the database so that the new editor starts from both payments, whose sum is
    // 1,000. The amount paid has not changed, so the difference is 0 and nothing is appended.
    again.insert("id", made.orderId);
    a.commande = Commande::fromJson(made.orderId, again, world.clock);
    auto unchanged = editor(a);
    ASSERT_TRUE(save(*unchanged).saved);
    EXPECT_EQ(transactions().size(), 1u);
    EXPECT_EQ(order(made.orderId).value("paiements").toArray().size(), 2u);
}

TEST_F(FreeInvoiceSaveTest, AChangedCustomerSavedAsNewGetsItsOwnNumberAndTheWholeCash) {
    openToday();
    auto first = filled();
    first->setClient(Customer::fromJson("k1", kClient), "Awa (620000001)");
    pay(*first, "2000");
    const auto made = save(*first);
    ASSERT_TRUE(made.saved);
    Map stored = order(made.orderId);
    stored.insert("id", made.orderId);
    const QString numero = stored.value("numero_commande").toString();

    FreeInvoiceArgs a;
    a.boutique = shop();
    a.commande = Commande::fromJson(made.orderId, stored, world.clock);
    auto edit = editor(a);
    edit->setClient(Customer::fromJson("k2", Map{{"id", "k2"}, {"nom", "Binta"}}), "Binta ()");
    // The script now answers that the changed customer's invoice is to be saved as a new one.
    questions.createNew = true;
    // A second later, so that the new cash entry is listed after the first and can be read as the
    // second element below.
    world.clock.advance(1000);
    const auto o = save(*edit);
    ASSERT_TRUE(o.saved);
    EXPECT_TRUE(questions.asked.contains("createNew:" + numero));
    EXPECT_NE(o.orderId, made.orderId);
    EXPECT_TRUE(o.closeEditor);
    // The id was added for the editor and is not in the stored data. Without it the maps must be
    // equal, so the original invoice has not been touched.
    stored.remove("id");
    EXPECT_EQ(order(made.orderId), stored);
    const Map d = order(o.orderId);
    EXPECT_NE(d.value("numero_commande"), Value(numero));
    EXPECT_EQ(d.value("trashed"), Value(false));
    EXPECT_EQ(d.value("client").toMap().value("id"), Value("k2"));
    EXPECT_EQ(d.value("paiements").toArray().size(), 1u);
    const Array tx = transactions();
    ASSERT_EQ(tx.size(), 2u);
    // The new invoice starts with nothing paid, so the whole 2,000 goes into the session. A plain
    // edit with the same amount would have given a difference of 0.
    EXPECT_EQ(tx[1].toMap().value("amount"), Value(2000));
}

TEST_F(FreeInvoiceSaveTest, CargoInvoicesWaitForShipmentAndEditsKeepTheirStatus) {
    // With caisse false the shop keeps no cash session, so this test saves without opening one.
    const Map cargo{{"type_activite", "Entreprise de cargo"}, {"caisse", false}};
    auto s = filled(FreeInvoiceArgs{shop(cargo), false, std::nullopt, false});
    s->setPaysProvenance(QString("Chine"));
    // Blanks count as no tracking reference and are stored as null.
    s->setReferenceSuivi("  ");
    const auto o = save(*s);
    ASSERT_TRUE(o.saved);
    Map d = order(o.orderId);
    EXPECT_EQ(d.value("statut_expedition"), Value("en_attente"));
    // A new cargo invoice starts with status false, along with its waiting shipment, where the
    // other shops' invoices start with true.
    EXPECT_EQ(d.value("status"), Value(false));
    EXPECT_EQ(d.value("pays_provenance"), Value("Chine"));
    EXPECT_TRUE(d.value("reference_suivi").isNull());

    // Moves the shipment on directly in the database, as if it had been delivered since. An edit
    // that wrote the starting values again would undo it.
    await(world.db().collection("commandes").doc(o.orderId).update(Map{{"statut_expedition", "livre"}, {"status", true}}));
    d = order(o.orderId);
    d.insert("id", o.orderId);
    FreeInvoiceArgs a{shop(cargo), false, Commande::fromJson(o.orderId, d, world.clock), false};
    auto edit = editor(a);
    edit->setReferenceSuivi(" TRK-9 ");
    ASSERT_TRUE(save(*edit).saved);
    d = order(o.orderId);
    EXPECT_EQ(d.value("statut_expedition"), Value("livre"));
    EXPECT_EQ(d.value("status"), Value(true));
    EXPECT_EQ(d.value("reference_suivi"), Value("TRK-9"));
}

TEST_F(FreeInvoiceSaveTest, ABatchRefusedWithinTheBoundShowsTheErrorAndKeepsTheEditor) {
    openToday();
    auto s = filled();
    pay(*s, "1000");
    // Set after the session is open, so the commit that gets refused is the invoice's own.
    world.faulty->failWith(FaultyClient::Kind::Commit, docdb::Error("permission-denied", "refused"));
    const auto o = save(*s);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.title, "Erreur");
    EXPECT_EQ(o.message,
              "Une erreur est survenue lors de l'enregistrement de la facture: " + tr("free_invoice_commit_refused"));
    // The line and the typed amount must still be there, so that the cashier can try again without
    // entering the invoice a second time.
    EXPECT_EQ(s->lignes().size(), 1);
    EXPECT_EQ(s->montantPaye(), 1000);
    world.faulty->clearFailure(FaultyClient::Kind::Commit);
    EXPECT_TRUE(orders().empty());
    // The session was opened and exists, but it has no entry: the cash was refused together with
    // the order.
    EXPECT_TRUE(transactions().empty());
}

// What a free invoice stores, field by field and in order: a new one with its customer, its edit
// paying the rest, and a cargo shop's.
TEST_F(FreeInvoiceSaveTest, EachKindOfFreeInvoiceStoresItsOrderFieldByField) {
    openToday();
    // What differs between the three invoices. The remaining fields are fixed in the lambda below,
    // and the defaults describe an unpaid invoice of an ordinary shop.
    struct Expected {
        QString numero;
        QDateTime at;
        QString lineId;
        qint64 paid = 0;
        std::vector<StoredPayment> payments;
        Value client;
        bool status = true;
        Value pays;
        std::vector<StoredField> cargo;
    };
    const Boutique cargoShop = shop({{"type_activite", "Entreprise de cargo"}, {"caisse", false}});
    // Lists the fields in the order in which they must be stored, so a field moved in the save
    // must be moved here too. The day is fixed at 15 January 2026, the test clock's date, and the
    // hour added between saves stays within it.
    auto fields = [&](const Expected& e, const Boutique& b) {
        const Map produit{{"id", e.lineId}, {"nom", "Transport"}, {"prix_vente", qint64(1000)}, {"prix_achat", qint64(0)},
                          {"image", ""}, {"suivre_stock", false}, {"tva", 20.0}, {"note", "aller"}};
        const Map line{{"id", e.lineId}, {"produit", produit}, {"commentaire", "aller"}, {"quantite", qint64(3)}};
        Array methodes;
        // Two payments in cash still give one method, and an unpaid invoice gives an empty list.
        if (!e.payments.empty()) methodes.push_back("Cash");
        std::vector<StoredField> f{{"numero_commande", e.numero},
                                   {"date_commande", e.at},
                                   {"date_only", qint64(20260115)},
                                   {"montant_ht", qint64(3000)},
                                   {"montant_tva", qint64(600)},
                                   {"montant_ttc", qint64(3600)},
                                   {"montant_total", qint64(3600)},
                                   {"montant_payer", e.paid},
                                   {"credit", 3600 - e.paid},
                                   {"reduction", qint64(0)},
                                   {"reduction_source", Value()},
                                   {"lignes", Array{line}},
                                   {"produits", Array{e.lineId}},
                                   storedPayments("paiements", e.payments),
                                   {"methodes", methodes},
                                   {"client", e.client},
                                   {"boutique", b.toJson()},
                                   {"caissier", user.toJson()},
                                   {"pro_format", false},
                                   {"restaurant", false},
                                   {"free_form", true},
                                   {"affecter_stock", false},
                                   {"rappel", false},
                                   {"date_rappel", Value()},
                                   {"pays_provenance", e.pays},
                                   {"status", e.status},
                                   {"tva", 0.18},
                                   {"ordre", qint64(0)}};
        // The cargo fields stand between ordre and the closing group, which is why they are
        // inserted here and not appended at the end.
        f.insert(f.end(), e.cargo.begin(), e.cargo.end());
        // These close every stored order in the test. The search terms are built from the number
        // in lower case.
        for (StoredField w : std::vector<StoredField>{{"utilisateur", user.toJson()},
                                                      {"search_terme", numberPrefixes(e.numero.toLower())},
                                                      {"trashed", false},
                                                      {"benefice", qint64(0)},
                                                      {"marge_caissier", qint64(0)}})
            f.push_back(w);
        return f;
    };

    auto s = filled();
    // The line's id and the customer are read before the save, because a saved new invoice leaves
    // the editor empty.
    const QString lineId = s->lignes().at(0).id;
    s->setClient(Customer::fromJson("k1", kClient), "Awa (620000001)");
    const Value client = s->client()->toJson();
    s->setReference("F-7");
    pay(*s, "1000");
    // No date is chosen, so the order is dated by the clock, which moves only when the test
    // advances it. This one value serves for the order and its first payment.
    const QDateTime made = world.clock.now();
    const auto o = save(*s);
    ASSERT_TRUE(o.saved);
    {
        SCOPED_TRACE("new, with its customer");
        expectStoredFields(order(o.orderId), fields({"F-7", made, lineId, 1000, {{"Cash", 1000, made}}, client}, shop()));
    }

    Map stored = order(o.orderId);
    stored.insert("id", o.orderId);
    FreeInvoiceArgs a;
    a.boutique = shop();
    a.commande = Commande::fromJson(o.orderId, stored, world.clock);
    // An hour later, so the second payment has a time of its own while the order must keep the
    // date it was made.
    world.clock.advance(3600 * 1000);
    auto edit = editor(a);
    edit->setMontantPayeText("3600");
    ASSERT_TRUE(save(*edit).saved);
    {
        SCOPED_TRACE("edited to paid in full: the rest appended");
        // 3,600 less the 1,000 already paid appends a payment of 2,600 and leaves a credit of 0.
        expectStoredFields(order(o.orderId), fields({"F-7", made, lineId, 3600,
                                                     {{"Cash", 1000, made}, {"Cash", 2600, world.clock.now()}}, client},
                                                    shop()));
    }

    auto c = filled(FreeInvoiceArgs{cargoShop, false, std::nullopt, false});
    const QString cargoLine = c->lignes().at(0).id;
    c->setPaysProvenance(QString("Chine"));
    c->setReferenceSuivi(" TRK-1 ");
    const auto co = save(*c);
    ASSERT_TRUE(co.saved);
    {
        SCOPED_TRACE("a cargo shop's, unpaid");
        const Map d = order(co.orderId);
        // No reference was typed, so the generated number is taken from the stored order and then
        // used to check the search terms. The customer, destination and weight were never set and
        // are stored as null, not left out.
        expectStoredFields(d, fields({d.value("numero_commande").toString(), world.clock.now(), cargoLine, 0, {}, Value(),
                                      false, "Chine",
                                      {{"pays_destination", Value()},
                                       {"reference_suivi", "TRK-1"},
                                       {"poids_total_kg", Value()},
                                       {"statut_expedition", "en_attente"}}},
                                     cargoShop));
    }
}

}  // namespace
