// A lease's sheet without its widgets: its terms, its money and due dates from its transactions
// (followed live, a refused query said), its signed copies written at once, and the controls
// its status and the user's rights open.
#include "real_estate_fixture.h"

#include "foundation/app_translations.h"

#include "cash/caisse.h"
#include "cash/cash_device.h"
#include "docdb/types.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/immobilier_echeance_service.h"
#include "real_estate/immo_contrat_sheet_state.h"
#include "real_estate/immobilier_paiement_service.h"
#include "sale/sale_write.h"
#include "support/faulty_client.h"

#include <gtest/gtest.h>

namespace {

using docdb::Map;
using docdb::Value;
using State = ImmoContratSheetState;

// Midnight of that day, so a date of 05/03/2025 built here lies before the test clock, which
// stands at ten in the morning.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Keeps the order of the rows, so a comparison with a list checks their sequence as well as their
// presence.
QStringList labelsOf(const QList<State::Row>& rows) {
    QStringList out;
    for (const State::Row& r : rows) out << r.label;
    return out;
}

// Each test starts from one active twelve-month lease, C1, held both in the database and in the
// member that is handed to the sheet. Tests that need a variant alter a copy, so the stored lease
// and the member stay in step.
class ImmoContratSheetStateTest : public RealEstateFixture {
protected:
    ImmoContratSheetStateTest() {
        // All amounts due, late and upcoming hang on this date: the due dates of 01/01, 01/02 and
        // 01/03 are past and 01/04 is the next. Moving the clock changes the expected figures in
        // nearly every test on money.
        world.clock.setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        lease.id = "C1";
        lease.reference = "CTR202500001";
        lease.dateDebut = day(2025, 1, 1);
        lease.dateFin = day(2026, 1, 1);
        lease.duree = 12;
        lease.loyerMensuel = 100000;
        // Three months' rent, so the whole lease is worth 12 × 100 000 + 300 000 = 1 500 000.
        lease.caution = 300000;
        lease.boutique = shop().toJson();
        // The id matches the property stored below as "Occupé"; terminating the lease has to find
        // that document to set it to "Vacant".
        lease.bien = Map{{"id", "P1"}, {"nom", "Villa Sow"}, {"affectation", "Logement"}};
        lease.locataire = Map{{"id", "A1"}, {"nom", "Bah"}, {"prenom", "Awa"}};
        set("contrats_location/C1", lease.toJson());
        set(BienImmobilierKeys::collection + "/P1", Map{{"nom", "Villa Sow"}, {"statut", "Occupé"}, {"boutique", lease.boutique}});
    }
    // The fixture's sources with the sale writer added. A test that wants a write to fail for lack
    // of a writer takes sources() directly.
    ImmoSources src() {
        ImmoSources s = sources();
        s.saleWrite = writer;
        return s;
    }
    // Rent due date n of the lease: due the 1st of month n, for that month.
    TransactionImmobiliere rent(int n, StatutTransaction statut) {
        // The number n drives everything: rent(2, ...) has the id T2, the reference TRX2025000002,
        // the due date 01/02/2025 and the period 01/02 to 28/02. From n = 13 the due date falls on
        // or after the lease's end, which the schedule of twelve months does not reach.
        TransactionImmobiliere t;
        t.id = QStringLiteral("T%1").arg(n);
        t.reference = QStringLiteral("TRX20250000%1").arg(n, 2, 10, QLatin1Char('0'));
        t.contrat = Map{{"id", "C1"}};
        t.boutique = shop().toJson();
        t.type = TypeTransaction::loyer;
        t.montant = 100000;
        t.datePrevue = day(2025, 1, 1).addMonths(n - 1);
        t.statut = statut;
        // Only a paid rent has a payment date, two days after it was due. A cancelled or pending
        // one keeps none, and the order of the payments relies on that.
        if (statut == StatutTransaction::paye) t.datePaiement = t.datePrevue.addDays(2);
        t.numeroEcheance = n;
        t.periodiciteMois = 1;
        t.periodeDebut = t.datePrevue;
        // A month on and a day back gives the last day of the month whatever its length: 01/02
        // becomes 01/03, then 28/02.
        t.periodeFin = t.datePrevue.addMonths(1).addDays(-1);
        return t;
    }
    // Due at the start of the lease but paid on the test's own day, which makes it the newest
    // payment. It has no due date number and no period, so its tile must find its badge elsewhere
    // and leave the period blank.
    TransactionImmobiliere deposit() {
        TransactionImmobiliere t;
        t.id = "TC";
        t.reference = "TRX2025000099";
        t.contrat = Map{{"id", "C1"}};
        t.boutique = shop().toJson();
        t.type = TypeTransaction::caution;
        t.montant = 300000;
        t.datePrevue = day(2025, 1, 1);
        t.datePaiement = day(2025, 3, 5);
        t.statut = StatutTransaction::paye;
        return t;
    }
    // Writes under the transaction's id, so storing the same rent again with another status
    // replaces it. The live test uses this to turn a pending rent into a paid one.
    void store(const TransactionImmobiliere& t) { set("transactions_immobilieres/" + t.id, t.toJson()); }

    // Initialised from members of the base fixture, which exist before this class's own, and ahead
    // of the constructor's body.
    std::shared_ptr<const SaleWrite> writer =
        std::make_shared<const SaleWrite>(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    ContratLocation lease;
};

// The terms come from the lease alone: no transaction is applied and no query started before they
// are read.
TEST_F(ImmoContratSheetStateTest, TheTermsAreTheLeaseAsOpenedWithChargesAndDepositOnlyAboveZero) {
    State st(src(), shop(), lease);
    const QList<State::Row> rows = st.termes();
    // No "Charges" row here, because the fixture's lease sets no charges.
    EXPECT_EQ(labelsOf(rows), (QStringList{"Bien", "Affectation", "Locataire", "Statut", "Période", "Durée", "Paiement", "Loyer (mensuel)",
                                           "Caution"}));
    EXPECT_EQ(rows[0].value, "Villa Sow");
    EXPECT_EQ(rows[1].value, "Logement");
    // Stored as nom "Bah" and prenom "Awa", shown with the first name in front.
    EXPECT_EQ(rows[2].value, "Awa Bah");
    EXPECT_EQ(rows[3].value, "Actif");
    EXPECT_EQ(rows[4].value, "01/01/2025 → 01/01/2026");
    EXPECT_EQ(rows[5].value, "12 mois");
    EXPECT_EQ(rows[6].value, "Mensuel");
    EXPECT_EQ(st.titre(), "CTR202500001");
    EXPECT_EQ(st.sousTitre(), "Villa Sow");

    // The opposite case for each optional part: a property with an id but no name, a tenant whose
    // only name is a space, no deposit, and some charges. A blank name must end as a dash, not as
    // an empty cell.
    ContratLocation bare = lease;
    bare.bien = Map{{"id", "P1"}};
    bare.locataire = Map{{"prenom", " "}};
    bare.caution = 0;
    bare.chargesMensuelles = 5000;
    const QList<State::Row> other = State(src(), shop(), bare).termes();
    EXPECT_EQ(other[0].value, "—");
    EXPECT_EQ(other[2].value, "—");
    // Skips the seven rows that come before the money, "Bien" to "Paiement"; what is left shows
    // the charges added and the deposit gone.
    EXPECT_EQ(labelsOf(other).mid(7), (QStringList{"Loyer (mensuel)", "Charges"}));
}

TEST_F(ImmoContratSheetStateTest, ALeaseWithoutTransactionsOwesWhatItsScheduleSaysByToday) {
    State st(src(), shop(), lease);
    // Hands over an empty result directly, without start(), so no listener is involved. An empty
    // list is a valid answer: the sheet becomes ready and falls back on the lease's schedule.
    st.appliquer({});
    EXPECT_EQ(st.etat(), State::Etat::pret);
    // Twelve months at 100 000 and the deposit; on 05/03 three months and the deposit are due.
    EXPECT_EQ(st.financier().totalContractuel, 1200000 + 300000);
    EXPECT_EQ(st.financier().totalDu, 300000 + 300000);
    // Nothing is paid, so everything due is also late: rents of January to March, 300 000, plus
    // the deposit of 300 000.
    EXPECT_EQ(st.financier().totalEnRetard, 300000 + 300000);
    EXPECT_EQ(st.progression(), 0.0);
    EXPECT_TRUE(st.enRetard());
    // The deposit is owed but is not counted among the due dates, otherwise this would read 0/13.
    EXPECT_EQ(st.compteEcheances(), "0/12 échéances payées");
    const QList<State::Row> rows = st.lignesFinancieres();
    EXPECT_EQ(labelsOf(rows), (QStringList{"Total contractuel", "Total payé", "Dû à ce jour", "En retard", "À venir",
                                           "Reste sur contrat", "Dette locataire"}));
    // With nothing paid, what remains on the lease is its whole total, so both rows must show the
    // same amount.
    EXPECT_EQ(rows[5].value, st.lignesFinancieres()[0].value);
    EXPECT_EQ(rows.back().tone, State::Tone::late);
    ASSERT_TRUE(st.prochaineEcheance());
    // The next due date is the first one still ahead, not the oldest unpaid one; the three late
    // ones are passed over.
    EXPECT_TRUE(st.prochaineEcheance()->value.startsWith("01/04/2025 · "));
    EXPECT_TRUE(st.paiements().isEmpty());
    // Tiles stop at eight and the rest are only counted: 12 − 8 = 4.
    ASSERT_EQ(st.echeances().size(), 8);
    EXPECT_EQ(st.echeances()[1].date, "01/02/2025");
    EXPECT_EQ(st.echeances()[1].tone, State::Tone::late);
    // Index 3 is the rent of 01/04/2025, the first that is not yet due.
    EXPECT_EQ(st.echeances()[3].tone, State::Tone::pending);
    EXPECT_EQ(st.autresEcheances(), "+ 4 autres échéances");

    // A terminated lease owes nothing more through its schedule.
    ContratLocation ended = lease;
    // Only the status differs from the lease above, so the total of zero and the missing tiles
    // come from the termination alone.
    ended.statut = StatutContrat::resilie;
    State closed(src(), shop(), ended);
    closed.appliquer({});
    EXPECT_EQ(closed.financier().totalContractuel, 0);
    EXPECT_TRUE(closed.echeances().isEmpty());
}

// In English the sheet speaks English, a count in its own number.
TEST_F(ImmoContratSheetStateTest, InEnglishTheTermsFiguresAndDueDatesAreEnglish) {
    // The locale is shared by the whole process. Each text is therefore read into a local while
    // English is on, and the locale is put back before the first check, so the other tests still
    // meet the French labels they expect.
    AppTranslations::setLocale(AppTranslations::englishLocale);
    State st(src(), shop(), lease);
    // One stored rent is enough: the schedule supplies the other eleven due dates, hence 1/12
    // below.
    st.appliquer({rent(1, StatutTransaction::paye)});
    const QStringList terms = labelsOf(st.termes());
    const QStringList figures = labelsOf(st.lignesFinancieres());
    const QString count = st.compteEcheances();
    const QString others = st.autresEcheances();
    const QString duration = st.termes()[5].value;
    const QString firstStatus = st.echeances()[0].statut;
    const QString secondStatus = st.echeances()[1].statut;
    const QString paidDetail = st.paiements()[0].detail;
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    EXPECT_EQ(terms, (QStringList{"Property", "Use", "Tenant", "Status", "Period", "Duration", "Payment", "Rent (monthly)", "Deposit"}));
    EXPECT_EQ(figures, (QStringList{"Lease total", "Total paid", "Due to date", "Overdue", "Upcoming", "Remaining on lease",
                                    "Tenant's debt"}));
    EXPECT_EQ(duration, "12 months");
    EXPECT_EQ(count, "1/12 due dates paid");
    EXPECT_EQ(others, "+ 4 more due dates");
    EXPECT_EQ(firstStatus, "Paid");
    EXPECT_EQ(secondStatus, "Late");
    // The words change with the language but the date keeps the day first: 03/01/2025 is the third
    // of January, two days after the due date.
    EXPECT_TRUE(paidDetail.endsWith(" · Paid on 03/01/2025")) << paidDetail.toStdString();
}

TEST_F(ImmoContratSheetStateTest, FourteenDueDatesShowEightTilesTheOthersCountedAndTheTenantsBalance) {
    std::vector<TransactionImmobiliere> all;
    // Rents 1 and 2 are paid, 3 to 14 pending. Number 3 was due on 01/03 and is late; number 4 is
    // due on 01/04 and waits.
    for (int n = 1; n <= 14; ++n) all.push_back(rent(n, n <= 2 ? StatutTransaction::paye : StatutTransaction::enAttente));
    all.push_back(deposit());
    State st(src(), shop(), lease);
    st.appliquer(all);
    ASSERT_EQ(st.echeances().size(), 8);
    // 14 − 8 = 6. The deposit applied with the rents takes no tile and is not in the count.
    EXPECT_EQ(st.autresEcheances(), "+ 6 autres échéances");
    const State::EcheanceTile& first = st.echeances()[0];
    EXPECT_EQ(first.badge, "1");
    EXPECT_EQ(first.date, "01/01/2025");
    // The due date tile adds the length of the period in months; the payment tile for the same
    // rent shows the dates alone.
    EXPECT_EQ(first.periode, "01/01/25 → 31/01/25 (1 mois)");
    EXPECT_EQ(first.statut, "Payé");
    EXPECT_EQ(first.tone, State::Tone::paid);
    // Pending but due before today: late; due later: waiting.
    EXPECT_EQ(st.echeances()[2].statut, "En retard");
    EXPECT_EQ(st.echeances()[2].tone, State::Tone::late);
    EXPECT_EQ(st.echeances()[3].statut, "En attente");
    EXPECT_EQ(st.echeances()[3].tone, State::Tone::pending);
    EXPECT_EQ(st.compteEcheances(), "2/14 échéances payées");
    EXPECT_TRUE(st.enRetard());
    // A ratio of amounts, not of due dates: paid 2 × 100 000 + 300 000 = 500 000, out of 14 × 100
    // 000 + 300 000 = 1 700 000. By count it would be 2/14.
    EXPECT_NEAR(st.progression(), 5.0 / 17.0, 1e-9);
    // Three months due, two paid: a debt of one.
    const QList<State::Row> rows = st.lignesFinancieres();
    EXPECT_EQ(labelsOf(rows), (QStringList{"Total contractuel", "Total payé", "Dû à ce jour", "En retard", "À venir", "Reste sur contrat",
                                           "Dette locataire"}));
    EXPECT_EQ(rows.back().tone, State::Tone::late);
    // Due 600 000 less paid 500 000 leaves 100 000, the March rent, which is also the only late
    // amount.
    EXPECT_EQ(rows.back().value, rows[3].value);
    ASSERT_TRUE(st.prochaineEcheance());
    EXPECT_TRUE(st.prochaineEcheance()->value.startsWith("01/04/2025 · "));

    // Paid to date: no balance line; paid ahead: an advance.
    all[2] = rent(3, StatutTransaction::paye);
    // Applying a list again replaces the earlier figures rather than adding to them. Paid and due
    // now both stand at 600 000, so neither balance row appears.
    st.appliquer(all);
    EXPECT_FALSE(labelsOf(st.lignesFinancieres()).contains("Dette locataire"));
    EXPECT_FALSE(labelsOf(st.lignesFinancieres()).contains("Avance locataire"));
    all[3] = rent(4, StatutTransaction::paye);
    st.appliquer(all);
    // April's rent brings the paid total to 700 000 against 600 000 due, an advance of 100 000. It
    // counts although its payment date, 03/04, is still ahead of the test clock.
    EXPECT_EQ(st.lignesFinancieres().back().label, "Avance locataire");
    EXPECT_EQ(st.lignesFinancieres().back().tone, State::Tone::paid);
}

TEST_F(ImmoContratSheetStateTest, PaymentsListThePaidAndCancelledNewestFirstWithTheDepositAsC) {
    TransactionImmobiliere cancelled = rent(2, StatutTransaction::annule);
    TransactionImmobiliere paid = rent(1, StatutTransaction::paye);
    State st(src(), shop(), lease);
    // Given out of order and with a pending rent among them, so the test proves both the sorting
    // and the leaving out of what is neither paid nor cancelled.
    st.appliquer({paid, rent(3, StatutTransaction::enAttente), deposit(), cancelled});
    ASSERT_EQ(st.paiements().size(), 3);
    // The order follows 05/03 for the deposit, 01/02 for the cancelled rent and 03/01 for the paid
    // one. Sorted by due date alone, the deposit would not come first.
    const State::PaiementTile& c = st.paiements()[0];
    EXPECT_EQ(c.badge, "C");
    EXPECT_EQ(c.reference, "TRX2025000099");
    EXPECT_EQ(c.detail, "Caution · Payé le 05/03/2025");
    EXPECT_EQ(c.periode, "");
    EXPECT_FALSE(c.annule);
    // The cancelled one has no payment date: its due date orders it.
    EXPECT_EQ(st.paiements()[1].badge, "2");
    EXPECT_TRUE(st.paiements()[1].annule);
    EXPECT_EQ(st.paiements()[1].detail, "Loyer · Annulé");
    EXPECT_EQ(st.paiements()[2].detail, "Loyer · Payé le 03/01/2025");
    EXPECT_EQ(st.paiements()[2].periode, "01/01/25 → 31/01/25");
}

TEST_F(ImmoContratSheetStateTest, ControlsFollowTheLeasesStatusAndTheUsersRights) {
    // One row of the table: a status and a set of rights, then the five answers expected, in the
    // order of the checks at the end of the loop.
    struct Case {
        StatutContrat statut;
        QStringList rights;
        bool facture, paiement, modifier, resilier, supprimer;
    };
    const QStringList all{"genererDocumentsImmobiliers", "ajouterPaiementsImmobiliers", "ajouterModifierContrats", "resilierContrats"};
    // Invoicing, paying and terminating need an active lease as well as their right; editing and
    // deleting a payment stay open on an expired or terminated one. The last row shows that
    // deletion hangs on the right to add payments, as no other right is given there.
    const std::vector<Case> cases{
        {StatutContrat::actif, all, true, true, true, true, true},
        {StatutContrat::expire, all, false, false, true, false, true},
        {StatutContrat::resilie, all, false, false, true, false, true},
        {StatutContrat::actif, {"consulterContrats"}, false, false, false, false, false},
        // The broad right on leases does not open the single-right controls.
        {StatutContrat::actif, {"gererContrats"}, false, false, false, false, false},
        {StatutContrat::actif, {"ajouterPaiementsImmobiliers"}, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        signInWith(c.rights);
        ContratLocation l = lease;
        l.statut = c.statut;
        const State st(src(), shop(), l);
        // Names the failing row by its status and rights, since the checks are the same lines for
        // each case.
        const std::string who = (ContratLabels::statut(c.statut) + " " + c.rights.join(",")).toStdString();
        EXPECT_EQ(st.peutEmettreFacture(), c.facture) << who;
        EXPECT_EQ(st.peutEnregistrerPaiement(), c.paiement) << who;
        EXPECT_EQ(st.peutModifier(), c.modifier) << who;
        EXPECT_EQ(st.peutResilier(), c.resilier) << who;
        // Without an argument this answers for the right in general; the overload that takes a
        // transaction also looks at that payment.
        EXPECT_EQ(st.peutSupprimerPaiement(), c.supprimer) << who;
    }
}

TEST_F(ImmoContratSheetStateTest, TheFiguresFollowTheLeasesTransactionsLiveAndARefusedQueryIsSaid) {
    store(rent(1, StatutTransaction::paye));
    store(rent(2, StatutTransaction::enAttente));
    // Another lease's transaction is not this one's.
    TransactionImmobiliere foreign = rent(3, StatutTransaction::paye);
    // Paid and tied to lease C2: if the query let it through, the count below would read 2/12 and
    // not 1/12.
    foreign.id = "TX";
    foreign.contrat = Map{{"id", "C2"}};
    store(foreign);
    State st(src(), shop(), lease);
    // Constructing the sheet asks for nothing; it waits until start() opens the query.
    EXPECT_EQ(st.etat(), State::Etat::attente);
    st.start();
    ASSERT_TRUE(waitUntil([&] { return st.etat() == State::Etat::pret; }, "the first snapshot"));
    // The two written and the schedule's ten others and its deposit.
    EXPECT_EQ(st.financier().totalContractuel, 1200000 + 300000);
    EXPECT_EQ(st.compteEcheances(), "1/12 échéances payées");
    // Same id T2, now paid: the listener must bring the change without the sheet being started
    // again.
    store(rent(2, StatutTransaction::paye));
    ASSERT_TRUE(waitUntil([&] { return st.financier().totalPaye == 200000; }, "the payment"));
    EXPECT_EQ(st.paiements().size(), 2);

    // Armed once the first sheet is already listening, so the refusal falls on the query the
    // second one opens.
    world.faulty->failWith(docdb::FaultyClient::Kind::Listen, docdb::Error(docdb::Code::PermissionDenied, "refused"), false, 1);
    State refused(src(), shop(), lease);
    refused.start();
    ASSERT_TRUE(waitUntil([&] { return refused.etat() == State::Etat::echec; }, "the refusal"));
    EXPECT_TRUE(refused.erreur().contains("refused")) << refused.erreur().toStdString();
    EXPECT_FALSE(refused.erreurIndex());
    EXPECT_TRUE(refused.paiements().isEmpty());
    // After a refusal the sheet does not fall back on the schedule as it does for an empty result:
    // showing twelve unpaid rents would pass off an unknown state as a debt.
    EXPECT_TRUE(refused.echeances().isEmpty());
}

TEST_F(ImmoContratSheetStateTest, TheSignedCopiesAreWrittenAtOnceAlsoAfterTheSheetHasGone) {
    // Held by pointer so that the test can destroy the sheet and still use the function it gave
    // out.
    auto st = std::make_unique<State>(src(), shop(), lease);
    EXPECT_TRUE(st->montreIndiceDocuments());
    // The function must carry what it needs to write by itself, because it is called again below
    // when the sheet no longer exists.
    const std::function<void(QStringList)> write = st->documentsWriter();
    write({"http://files.test/immobilier/contrats/C1/bail.pdf?token=1"});
    // The hint goes as soon as the function is called, before the write has been waited for.
    EXPECT_FALSE(st->montreIndiceDocuments());
    settleWrites();
    EXPECT_EQ(field("contrats_location/C1", ContratLocationKeys::documentsUrls),
              Value(docdb::Array{Value("http://files.test/immobilier/contrats/C1/bail.pdf?token=1")}));
    st.reset();
    // The list given is the whole new list: the first address is replaced by these two, not kept
    // beside them.
    write({"a", "b"});
    settleWrites();
    EXPECT_EQ(field("contrats_location/C1", ContratLocationKeys::documentsUrls), Value(docdb::Array{Value("a"), Value("b")}));
    // The rest of the lease is left as it was.
    EXPECT_EQ(field("contrats_location/C1", ContratLocationKeys::reference), Value("CTR202500001"));
}

TEST_F(ImmoContratSheetStateTest, TerminatingWithoutAReasonStoresTheDefaultAndFreesTheProperty) {
    // Spaces and the line break at the ends are dropped and the words kept; a reason of spaces
    // only thus becomes empty and takes the default.
    EXPECT_EQ(State::motifResiliation("  Départ du locataire \n"), "Départ du locataire");
    State st(src(), shop(), lease);
    const State::Outcome out = await(st.resilier("   "));
    EXPECT_EQ(out.kind, State::Outcome::Kind::done);
    EXPECT_EQ(out.message, "Contrat résilié");
    EXPECT_EQ(out.title, "Contrat");
    settleWrites();
    EXPECT_EQ(field("contrats_location/C1", ContratLocationKeys::statut), Value("Résilié"));
    EXPECT_EQ(field("contrats_location/C1", ContratLocationKeys::motifResiliation), Value("Résiliation manuelle"));
    // The fixture stored this property as "Occupé", so the new value can only come from the
    // termination.
    EXPECT_EQ(field(BienImmobilierKeys::collection + "/P1", "statut"), Value("Vacant"));
}

TEST_F(ImmoContratSheetStateTest, APaidPaymentOffersItsRefundNotItsDeletionAndAFailureIsSaidUnderErreur) {
    CashDevice till = CashDevice::of(world.db(), TestWorld::kv(), world.clock, session, world.guard());
    // The day's register is opened with zero first, so the cash payment and its refund have an
    // open till.
    ASSERT_TRUE(await(Caisse::openDailyCashRegister(shop(), 0, till)));
    // Nothing has been paid on this lease yet, so the next period to pay is the deposit, as the
    // "C" badge confirms below.
    const auto paid = await(ImmobilierPaiementService(src()).enregistrerProchaine(shop(), lease, world.clock.now(), "Espèces", std::nullopt,
                                                                                  {}, {}));
    settleWrites();
    State st(src(), shop(), lease);
    st.start();
    ASSERT_TRUE(waitUntil([&] { return st.paiements().size() == 1; }, "the deposit's payment"));
    EXPECT_EQ(st.paiements()[0].badge, "C");
    // A copy, since the sheet's list changes while the refund goes through.
    const TransactionImmobiliere shown = st.paiements()[0].transaction;
    EXPECT_FALSE(st.peutSupprimerPaiement(shown));
    EXPECT_TRUE(st.peutRembourser(shown));
    // The refusal is quiet: the outcome is "nothing" rather than a failure, and the payment is
    // still there to be refunded on the next step.
    EXPECT_EQ(await(st.supprimerPaiement(shown)).kind, State::Outcome::Kind::nothing);
    const State::Outcome out = await(st.rembourserPaiement(shown, "Versé deux fois"));
    EXPECT_EQ(out.kind, State::Outcome::Kind::done) << out.message.toStdString();
    EXPECT_EQ(out.title, "Paiement remboursé");
    // Both stay in the history: the payment cancelled, its refund beside it.
    ASSERT_TRUE(waitUntil([&] { return st.paiements().size() == 2; }, "the refund's tile"));
    int cancelled = 0, refunds = 0;
    for (const auto& tile : st.paiements()) {
        // Adds booleans as 0 or 1, so the two tiles can be counted without relying on their order.
        cancelled += tile.annule;
        refunds += tile.transaction.type == TypeTransaction::remboursement;
        // Neither the cancelled payment nor the refund itself can be refunded, which prevents
        // paying the money back twice.
        EXPECT_FALSE(st.peutRembourser(tile.transaction));
    }
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(refunds, 1);
    // The refund leaves the payment's order in the database.
    EXPECT_TRUE(get("commandes/" + *paid.transaction.commandeId).exists());

    // Without a sale writer nothing is attempted: the failure is said.
    ImmoSources bare = sources();
    State without(bare, shop(), lease);
    TransactionImmobiliere pending = paid.transaction;
    // Made pending on purpose: a paid one would stop at "nothing", as above, and never reach the
    // missing writer.
    pending.statut = StatutTransaction::enAttente;
    const State::Outcome refused = await(without.supprimerPaiement(pending));
    EXPECT_EQ(refused.kind, State::Outcome::Kind::failed);
    EXPECT_EQ(refused.title, "Erreur");
}

TEST_F(ImmoContratSheetStateTest, AnInvoiceIssuedForAPeriodIsAnUnpaidOrderAndARefusalIsSaidUnderFacture) {
    const std::vector<ProchainePeriodePaiement> periods = await(ImmobilierEcheanceService(src()).listPeriodesFacturables(lease));
    // Stops the test here if there are fewer than two periods, since the second one is read next.
    ASSERT_GE(periods.size(), 2u);
    const ProchainePeriodePaiement rentPeriod = periods[1];
    State st(src(), shop(), lease);
    const State::Outcome out = await(st.emettreFacture(rentPeriod));
    ASSERT_EQ(out.kind, State::Outcome::Kind::done) << out.message.toStdString();
    // The invoice is optional in the outcome and must be present before it is read below.
    ASSERT_TRUE(out.facture);
    EXPECT_EQ(out.facture->transaction.statut, StatutTransaction::enAttente);
    EXPECT_EQ(out.facture->transaction.montant, rentPeriod.montant());
    settleWrites();
    const docdb::DocumentSnapshot order = get("commandes/" + out.facture->commande.id);
    ASSERT_TRUE(order.exists());
    // The whole amount stands as credit on the order: issuing an invoice takes no money.
    EXPECT_EQ(order.data().value("credit"), Value(rentPeriod.montant()));

    // A period of nothing to bill is refused by the payment service: its sentence, titled "Facture".
    ProchainePeriodePaiement nothing = rentPeriod;
    // Rent and charges both go to zero; either one left above zero would still be something to
    // bill.
    nothing.montantLoyer = 0;
    nothing.montantCharges = 0;
    const State::Outcome refused = await(st.emettreFacture(nothing));
    EXPECT_EQ(refused.kind, State::Outcome::Kind::failed);
    EXPECT_EQ(refused.title, "Facture");
    EXPECT_EQ(refused.message, ImmobilierPaiementService::facturationInvalide);
}

// The label needs no sheet: it is worked out from the period alone. A deposit is named by its type
// without any dates, and a rent by its first and last day, its number 3 not being shown.
TEST_F(ImmoContratSheetStateTest, TheInvoicedPeriodIsLabelledCautionOrByItsDates) {
    ProchainePeriodePaiement p;
    p.type = "Caution";
    EXPECT_EQ(State::periodeLabel(p), "Caution");
    p.type = "Loyer";
    p.numeroPeriode = 3;
    p.periodeDebut = day(2025, 3, 1);
    p.periodeFin = day(2025, 3, 31);
    EXPECT_EQ(State::periodeLabel(p), "01/03/2025 au 31/03/2025");
}

}  // namespace
