/*
 * Runs the expense and cash entry form against a fake database and clock, from typed text to the
 * stored document and the till's transactions. A test opens a register session, fills a form's
 * values, submits it and then reads back both the entry and the session, since a till entry has to
 * change the two together. Later edits and cancellations start from the stored document. The shop,
 * the signed-in user and the open session are shared by a test's forms and pages, so the order in
 * which sessions are opened, cleared and reopened matters.
 */
#include "expenses_fixture.h"

#include "cash/caisse.h"
#include "expenses/depense_entry_state.h"
#include "expenses/depense_page_state.h"
#include "expenses/depense_rows.h"
#include "expenses/type_mouvement_cash_service.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/money_field.h"
#include "support/wait_until.h"

#include <QCoreApplication>

using docdb::Map;
using docdb::Value;
using Kind = DepenseEntryState::Kind;
using Status = DepenseEntryState::Outcome::Status;

namespace {

class DepenseEntryStateTest : public ExpensesTest {
protected:
    // Moves the fake clock and runs the event loop in turn, so that timers and the work they start
    // can follow one another. The default of 15 rounds covers 1.5 s of fake time.
    void settle(int rounds = 15) {
        for (int i = 0; i < rounds; ++i) {
            world.clock.advance(100);
            QCoreApplication::processEvents();
        }
    }
    // Opens the day's register with the given opening amount and returns its session id, or an
    // empty string if none was opened. The clock then moves 1.5 s before the test goes on.
    QString openWith(qint64 amount) {
        const auto id = await(Caisse::openDailyCashRegister(shop, amount, till()));
        world.clock.advance(1500);
        return id.value_or(QString());
    }
    // Without an entry to edit the form starts a new one; with one, its values are filled from
    // that entry. The form is shared because the submission takes a shared pointer to it.
    std::shared_ptr<DepenseEntryState> form(Kind kind, std::optional<Depense> editing = std::nullopt) {
        return std::make_shared<DepenseEntryState>(kind, till(), service, types, shop, std::move(editing));
    }
    // Values are set as the text a user would type, so parsing is part of what is tested. The
    // payment method stays at the form's own default.
    std::shared_ptr<DepenseEntryState> expense(const QString& source, const QString& montant) {
        auto f = form(Kind::sortie);
        f->values.source = source;
        f->values.montant = montant;
        f->values.description = "Carburant";
        return f;
    }
    DepenseEntryState::Outcome save(std::shared_ptr<DepenseEntryState> f) {
        auto task = DepenseEntryState::submit(f);
        // The task cannot be awaited straight away: its steps may depend on the fake clock, which
        // moves only while this wait turns it.
        waitOrFail(world.clock, 100, [&] { return task.isReady(); }, "the task to finish");
        return await(std::move(task));
    }
    Map stored(const QString& id) { return doc("depenses/" + id); }
    // Net movement of the session, not its balance: the opening amount is no transaction, so a
    // register opened with 10,000 and not used yet sums to 0.
    qint64 sumOf(const QString& session) {
        qint64 sum = 0;
        for (const PosTransaction& t : transactionsOf(session)) sum += t.amount;
        return sum;
    }
    std::unique_ptr<DepensePageState> page() {
        auto s = std::make_unique<DepensePageState>(DepensePageSources{till(), {}}, DepensePageArgs{shop});
        settle();
        return s;
    }
    // The page is passed as a guarded pointer, which turns null if the page is destroyed while the
    // task is pending.
    DepensePageState::CancelOutcome cancel(DepensePageState& p, const Depense& d) {
        auto task = DepensePageState::cancel(QPointer<DepensePageState>(&p), d);
        waitOrFail(world.clock, 100, [&] { return task.isReady(); }, "the task to finish");
        return await(std::move(task));
    }
    QString money(qint64 v) const { return Money::moneyFormat(Value(v), shop.devise); }

    DepenseService service{till(), nullptr};
    TypeMouvementCashService types{till()};
};

}  // namespace

TEST_F(DepenseEntryStateTest, NoFormOpensWithoutTodaysSessionOnThisDevice) {
    EXPECT_FALSE(DepenseEntryState::mayOpen(shop, till()));
    EXPECT_FALSE(page()->mayRecord());
    openToday();
    EXPECT_TRUE(DepenseEntryState::mayOpen(shop, till()));
    EXPECT_TRUE(page()->mayRecord());
    // Yesterday's session is no session of today.
    world.clock.advance(24LL * 3600 * 1000);
    // The local session is still stored on the device; it is the change of day that makes it count
    // no more.
    EXPECT_FALSE(DepenseEntryState::mayOpen(shop, till()));
}

TEST_F(DepenseEntryStateTest, TheFirstStepStopsAtTheFirstFailingCheck) {
    struct Case {
        QString source, montant, moyen, cheque, expected;
    };
    // The rows fix the order of the checks: source, amount present, cheque number, amount above
    // zero. So "0" with a cheque lacking its number reports the number, and the zero is reported
    // once the number is there. Blanks alone count as nothing typed, in the amount as in the
    // cheque number.
    for (const Case& c : std::vector<Case>{{"", "", "Chèque", "", "expense_select_source"},
                                           {"Caisse", "", "Chèque", "", "expense_enter_amount"},
                                           {"Caisse", "  ", "", "", "expense_enter_amount"},
                                           {"Caisse", "0", "Chèque", " ", "expense_enter_check"},
                                           {"Banque", "0", "Chèque", "C-12", "expense_amount_positive"},
                                           {"Banque", "0", "Virement", "", "expense_amount_positive"},
                                           {"Banque", "5 000", "Virement", "", ""}}) {
        SCOPED_TRACE((c.source + "|" + c.montant + "|" + c.moyen).toStdString());
        auto f = form(Kind::sortie);
        // Filled by position: source, amount, a blank, payment method, cheque number, then two
        // blanks. A field inserted in the struct would shift these values silently.
        f->values = {c.source, c.montant, {}, c.moyen, c.cheque, {}, {}};
        EXPECT_EQ(f->showsChequeField(), c.moyen == "Chèque");
        EXPECT_EQ(f->next(), c.expected);
        // An empty key means the check passed, and only then does the form move from step 0 to
        // step 1.
        EXPECT_EQ(f->step(), c.expected.isEmpty() ? 1 : 0);
    }
    // An entry stored with a cheque shows its number's field at once.
    Depense cheque;
    cheque.montant = 1000;
    cheque.source = "Banque";
    cheque.moyenPaiement = "Chèque";
    cheque.noCheque = "C-7";
    cheque.typeMouvementCash = TypeMouvementCash{"t1", "Loyer", shop.toJson()};
    auto stored = form(Kind::sortie, cheque);
    EXPECT_TRUE(stored->showsChequeField());
    EXPECT_EQ(stored->values.noCheque, "C-7");
    EXPECT_EQ(stored->values.typeId, "t1");

    // Back from the details, the first step's values are as typed.
    auto f = expense("Banque", "5 000");
    f->values.nom = "Garage";
    ASSERT_EQ(f->next(), "");
    // Going back changes the step alone; the amount keeps its typed spacing and is not rewritten
    // from a parsed number.
    f->previous();
    EXPECT_EQ(f->step(), 0);
    EXPECT_EQ(f->values.montant, "5 000");
    EXPECT_EQ(f->values.nom, "Garage");
}

TEST_F(DepenseEntryStateTest, AmountsAreReadWithTheMoneyFieldsRuleOfTheShopsCurrency) {
    openToday();
    struct Case {
        QString devise, typed;
        qint64 stored;
    };
    for (const Case& c : std::vector<Case>{{"GNF", "1 500", 1500}, {"EUR", "15,00", 1500}, {"EUR", "15", 1500},
                                           {"EUR", "12,5", 1250}}) {
        SCOPED_TRACE((c.devise + " " + c.typed).toStdString());
        // Set before the form is built, since the form receives the shop at construction. In GNF
        // "1 500" is stored as 1500; EUR amounts are stored in hundredths, so "15" and "15,00"
        // both give 1500 and "12,5" gives 1250.
        shop.devise = c.devise;
        const auto saved = save(expense("Banque", c.typed));
        ASSERT_EQ(saved.status, Status::saved) << saved.message.toStdString();
        EXPECT_EQ(stored(saved.id).value("montant").toInt(), c.stored);
    }
    // The shop is still in EUR here, the last case of the loop. A zero amount leaves the sheet
    // open so that it can be corrected.
    const auto zero = save(expense("Banque", "0"));
    EXPECT_EQ(zero.status, Status::invalidAmount);
    EXPECT_EQ(zero.message, AppTranslations::tr("expense_amount_positive"));
    EXPECT_FALSE(zero.closesSheet());
}

TEST_F(DepenseEntryStateTest, TheTillsBalanceOfTheDayLimitsAnExpenseFromTheTillOnly) {
    const QString session = openWith(10000);
    const auto refused = save(expense("Caisse", "12 000"));
    EXPECT_EQ(refused.status, Status::insufficientFunds);
    // Unlike a wrong amount, a lack of funds closes the sheet, so its message has to carry both
    // figures: the 12,000 asked and the 10,000 available.
    EXPECT_TRUE(refused.closesSheet());
    EXPECT_TRUE(refused.message.contains(money(12000))) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(money(10000))) << refused.message.toStdString();
    // A refusal leaves no trace on either side: no entry stored and no transaction in the session.
    EXPECT_EQ(await(world.db().collection("depenses").get()).size(), 0u);
    EXPECT_EQ(sumOf(session), 0);

    // From the bank, no balance is asked; without a type it gets the shop's "Autre", made now.
    EXPECT_FALSE(exists("type_mouvement_cash/" + TypeMouvementCash::defaultId(shop.id)));
    auto bank = expense("Banque", "12 000");
    bank->values.moyenPaiement = "Virement";
    // A number left over from another payment method must not be stored with a transfer; it is
    // saved as null, like the beneficiary made of blanks.
    bank->values.noCheque = "left from a cheque";
    bank->values.nom = "   ";
    const auto saved = save(bank);
    ASSERT_EQ(saved.status, Status::saved) << saved.message.toStdString();
    EXPECT_EQ(saved.message, AppTranslations::tr("expense_saved"));
    const Map m = stored(saved.id);
    EXPECT_EQ(m.value("type_mouvement_cash").toMap().value("nom").toString(), "Autre");
    EXPECT_TRUE(exists("type_mouvement_cash/" + TypeMouvementCash::defaultId(shop.id)));
    EXPECT_TRUE(m.value("nom_beneficiaire").isNull());
    EXPECT_TRUE(m.value("no_cheque").isNull());
    EXPECT_EQ(m.value("caissier").toMap().value("id").toString(), awa.id);
    // The day is stored beside the full date as an integer key, taken from the clock's current
    // date.
    EXPECT_EQ(m.value("date_only").toInt(), Dates::dayKey(world.clock.now().date()));
    EXPECT_EQ(sumOf(session), 0);

    // A chosen type is embedded as it was read.
    auto typed = expense("Caisse", "4 000");
    // The list is filled by hand because nothing has loaded it yet; the chosen id is looked up
    // there to embed the whole type in the entry.
    typed->types = {TypeMouvementCash{"t9", "Transport", shop.toJson()}};
    typed->values.typeId = "t9";
    const auto fromTill = save(typed);
    ASSERT_EQ(fromTill.status, Status::saved);
    EXPECT_EQ(stored(fromTill.id).value("type_mouvement_cash").toMap().value("id").toString(), "t9");
    // Still only one transaction counts: the earlier 12,000 came from the bank and did not touch
    // the till.
    EXPECT_EQ(sumOf(session), -4000);

    // Edited and saved before the shop's types were read (or after its type was deleted): the
    // entry keeps its type, never "Autre".
    auto early = form(Kind::sortie, Depense::fromJson(fromTill.id, stored(fromTill.id)));
    // An empty list means the id cannot be looked up, so the type has to come from the edited
    // entry itself.
    EXPECT_TRUE(early->types.empty());
    early->values.description = "Taxi";
    ASSERT_EQ(save(early).status, Status::saved);
    const Map kept = stored(fromTill.id).value("type_mouvement_cash").toMap();
    EXPECT_EQ(kept.value("id").toString(), "t9");
    EXPECT_EQ(kept.value("nom").toString(), "Transport");
}

TEST_F(DepenseEntryStateTest, ACashEntryRaisesTheSessionsBalanceWithoutAnyCheck) {
    const QString session = openToday();
    auto f = form(Kind::entree);
    f->values.montant = "50 000";
    f->values.nom = "   ";
    f->values.moyenPaiement = "Espèces";
    const auto saved = save(f);
    ASSERT_EQ(saved.status, Status::saved) << saved.message.toStdString();
    EXPECT_EQ(saved.message, AppTranslations::tr("expense_in_saved"));
    const Map m = stored(saved.id);
    // The payer's key is present with a null value, while the beneficiary's key is absent
    // altogether. The null type is what marks the entry as money in.
    EXPECT_TRUE(m.value("nom_payeur").isNull());
    EXPECT_TRUE(m.value("type_mouvement_cash").isNull());
    EXPECT_EQ(m.value("source").toString(), "Caisse");
    EXPECT_FALSE(m.contains("nom_beneficiaire"));
    // The 50,000 goes in with a plus sign, and the shop's total over its transactions agrees with
    // the session's own sum.
    EXPECT_EQ(sumOf(session), 50000);
    EXPECT_EQ(await(Caisse::getTotalTransactions(shop, std::nullopt, till())), 50000);

    // A cheque needs its number here too.
    auto cheque = form(Kind::entree);
    cheque->values.montant = "1 000";
    cheque->values.moyenPaiement = "Chèque";
    EXPECT_EQ(save(cheque).status, Status::refused);
}

TEST_F(DepenseEntryStateTest, ASessionClosedWhileTheFormWasOpenKeepsTheFormAndWritesNothing) {
    openWith(5000);
    for (const Kind kind : {Kind::sortie, Kind::entree}) {
        auto f = kind == Kind::sortie ? expense("Caisse", "1 000") : form(Kind::entree);
        if (kind == Kind::entree) f->values.montant = "1 000";
        // The session goes away after the form is built and filled, so it is the submission, not
        // the opening of the form, that has to notice it.
        Caisse::clearLocalSession(till());
        const auto closed = save(f);
        EXPECT_EQ(closed.status, Status::sessionClosed);
        EXPECT_EQ(closed.titleKey, "expense_cash_closed_title");
        EXPECT_FALSE(closed.closesSheet());
        EXPECT_EQ(f->values.montant, "1 000");
        // Reopened for the next round, whose form is also built with a session present.
        openWith(5000);
    }
    // Counted after both rounds: neither the expense nor the cash entry was stored.
    EXPECT_EQ(await(world.db().collection("depenses").get()).size(), 0u);
}

TEST_F(DepenseEntryStateTest, AnEditMovesTheTillByTheDifferenceAndChecksOnlyTheIncrease) {
    const QString session = openWith(21000);
    // Takes the till from 21,000 to 1,000, which leaves less than the increase tried below.
    const auto first = save(expense("Caisse", "20 000"));
    ASSERT_EQ(first.status, Status::saved);
    const Depense d = Depense::fromJson(first.id, stored(first.id));
    EXPECT_EQ(sumOf(session), -20000);

    auto edit = form(Kind::sortie, d);
    EXPECT_EQ(edit->titleKey(), "expense_edit_out");
    EXPECT_EQ(edit->values.source, "Caisse");
    EXPECT_EQ(edit->values.montant, MoneyField::textOfStored(20000, 0));
    edit->values.montant = "25 000";
    // 1,000 left in the till: the 5,000 more are refused, though 25,000 is not compared.
    const auto tooMuch = save(edit);
    EXPECT_EQ(tooMuch.status, Status::insufficientFunds);
    // The message names the 5,000 of difference, not the 25,000 typed.
    EXPECT_TRUE(tooMuch.message.contains(money(5000))) << tooMuch.message.toStdString();

    ASSERT_TRUE(await(Caisse::read(session, till())));
    auto topUp = form(Kind::entree);
    // Brings the till to 11,000, enough for the 5,000 of increase but not for the 25,000 as a
    // whole. The edit passes all the same, which shows that the difference alone is compared.
    topUp->values.montant = "10 000";
    ASSERT_EQ(save(topUp).status, Status::saved);
    // The same form is submitted again: a refusal leaves it usable, with its typed values.
    const auto updated = save(edit);
    ASSERT_EQ(updated.status, Status::saved) << updated.message.toStdString();
    EXPECT_EQ(updated.message, AppTranslations::tr("expense_updated"));
    EXPECT_EQ(stored(d.id).value("montant").toInt(), 25000);
    // The first transaction of -20,000 stays as it was; the edit adds one of its own for the
    // difference, recognised by the start of its id.
    const auto txs = transactionsOf(session);
    int edits = 0;
    for (const PosTransaction& t : txs)
        if (t.transactionId.startsWith("depense_edit_" + d.id)) {
            ++edits;
            EXPECT_EQ(t.amount, -5000);
        }
    EXPECT_EQ(edits, 1);

    // A cash entry is edited as one: it stays money in, with its payer.
    const auto entries = await(world.db().collection("depenses").get());
    for (const docdb::DocumentSnapshot& e : entries.docs()) {
        const Depense in = Depense::fromJson(e.id(), e.data());
        // The collection holds the edited expense as well as the top-up; the expense is passed
        // over.
        if (!in.isEntree()) continue;
        auto again = form(Kind::entree, in);
        again->values.nom = "Mariam";
        again->values.montant = "12 000";
        ASSERT_EQ(save(again).status, Status::saved);
        const Map m = stored(in.id);
        EXPECT_TRUE(m.value("type_mouvement_cash").isNull());
        EXPECT_EQ(m.value("nom_payeur").toString(), "Mariam");
        // Raising the entry from 10,000 to 12,000 adds 2,000 to the session: -20,000 + 10,000 -
        // 5,000 + 2,000 = -13,000.
        EXPECT_EQ(sumOf(session), -25000 + 12000);
    }
}

TEST_F(DepenseEntryStateTest, CancellingFromTheDetailReversesTheTillOnlyWithASession) {
    const QString session = openWith(30000);
    const auto till25 = save(expense("Caisse", "25 000"));
    const auto bank = save(expense("Banque", "7 000"));
    ASSERT_EQ(till25.status, Status::saved);
    auto p = page();
    // Both copies are read before any cancellation. This one is used three times, the last time
    // when the stored entry has already been cancelled.
    const Depense fromTill = Depense::fromJson(till25.id, stored(till25.id));
    const Depense fromBank = Depense::fromJson(bank.id, stored(bank.id));

    Caisse::clearLocalSession(till());
    const auto refused = cancel(*p, fromTill);
    EXPECT_FALSE(refused.cancelled);
    EXPECT_EQ(refused.message, AppTranslations::tr("expense_caisse_required_cancel"));
    // The refusal comes before the write: the stored entry is not marked as cancelled.
    EXPECT_FALSE(stored(fromTill.id).value("annulee").toBool());
    // Another source needs no session.
    EXPECT_TRUE(cancel(*p, fromBank).cancelled);
    EXPECT_TRUE(stored(fromBank.id).value("annulee").toBool());

    const QString today = openToday();
    // Reopening on the same day returns the same session instead of a second one, so the reversal
    // lands beside the expense it undoes.
    EXPECT_EQ(today, session);
    const auto done = cancel(*p, fromTill);
    EXPECT_TRUE(done.cancelled);
    EXPECT_EQ(done.titleKey, "expense_cancelled_success");
    EXPECT_EQ(done.message, fromTill.numeroDepense);
    // -25,000 and its reversal cancel out; the bank expense of 7,000 had no part in the sum.
    EXPECT_EQ(sumOf(session), 0);
    // The stale copy is refused: the writer reads the entry again.
    const auto twice = cancel(*p, fromTill);
    EXPECT_FALSE(twice.cancelled);
    EXPECT_EQ(sumOf(session), 0);
}

TEST_F(DepenseEntryStateTest, TheDetailShowsTheEntrysRowsAndOffersWhatTheUserMay) {
    // A null type makes the movement money in, and the empty description brings out the
    // replacement text checked below.
    putMovement("in", Map{{"type_mouvement_cash", Value()}, {"description", ""}});
    const Depense in = Depense::fromJson("in", doc("depenses/in"));
    const auto rows = DepenseRows::detailRows(in);
    // The rows are read by position below, so a new or moved row has to be followed here.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].value, "Entrée d'argent");
    EXPECT_EQ(rows[1].value, "Banque");
    EXPECT_EQ(rows[2].label, "Description");
    EXPECT_EQ(rows[2].value, "Aucune description");
    EXPECT_EQ(rows[4].value, "Awa");

    // 25 hours old: its author without the right may no longer change it, nor may another user.
    putMovement("old", Map{{"date_depense", Value(world.clock.now().addSecs(-25 * 3600))}});
    const Depense old = Depense::fromJson("old", doc("depenses/old"));
    // The page is built anew after a change of user or rights, so the answers belong to the user
    // just granted. Awa made this entry, yet being its author no longer helps at this age.
    grant({"voirDepenses"}, "U1", "Awa");
    EXPECT_FALSE(page()->mayEdit(old));
    EXPECT_FALSE(page()->mayCancel(old));
    grant({"voirDepenses"}, "U2", "Kadi");
    EXPECT_FALSE(page()->mayEdit(old));
    // Neither the age nor the author matters once the user holds the rights to edit and to cancel.
    grant({"voirDepenses", "modifierDepense", "annulerDepense"}, "U3", "Fanta");
    EXPECT_TRUE(page()->mayEdit(old));
    EXPECT_TRUE(page()->mayCancel(old));
}
