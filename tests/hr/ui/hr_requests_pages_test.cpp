// The absences, leave and bonuses pages and their forms on screen: cards and table in both
// languages at desktop and phone widths, the buttons each right shows, the decisions from the
// cards, the leave's decision dialog and detail sheet, the bonuses' chips and period sheet.
#include "hr_ui_fixture.h"
#include "foundation/local_keys.h"
#include "foundation/query_list_model.h"
#include "hr/absence_form_state.h"
#include "hr/absence_service.h"
#include "hr/absences_page_state.h"
#include "hr/conge_service.h"
#include "hr/conges_page_state.h"
#include "hr/prime_form_state.h"
#include "hr/prime_service.h"
#include "hr/primes_page_state.h"
#include "hr/ui/absence_form_page.h"
#include "hr/ui/absences_page.h"
#include "hr/ui/conge_form_page.h"
#include "hr/ui/conges_page.h"
#include "hr/employer_picker_screen.h"
#include "hr/ui/hr_request_card_delegate.h"
#include "hr/ui/hr_routes.h"
#include "ui/route_table.h"
#include "hr/ui/rh_missing_entreprise_banner.h"
#include "hr/ui/statut_tone.h"
#include "hr/ui/prime_form_page.h"
#include "hr/ui/primes_page.h"
#include "platform/key_value_store.h"
#include "support/fake_http_client.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/surfaces.h"
#include "ui/form_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using docdb::Map;
using docdb::Value;

namespace {

// The pages and forms here are driven through their own methods, their list model or real clicks,
// and the results are read back from the store. A list learns of a write after the call that made
// it, so the checks on lists and documents mostly wait for a condition.
class HrRequestsPagesTest : public HrUiFixture {
protected:
    // "Today" is 10 March 2026 before anything is seeded or shown. The seeds lie between January
    // and March of that year, and the bonuses' period chip is expected to start at 2026.
    HrRequestsPagesTest() { world.clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0))); }

    static Value day(int m, int d) { return Value(QDateTime(QDate(2026, m, d), QTime(0, 0))); }
    // Row order matters to the tests: the list shows the latest first, so e1's sick leave of 2
    // March is row 0 and e2's lateness of 9 February is row 1. The creations are not awaited here;
    // the count at the end holds the test back until both documents are there.
    void seedAbsences() {
        AbsenceService s(sources());
        s.create(Map{{"employer", awa().embedded()}, {"date_debut", day(3, 2)}, {"date_fin", day(3, 4)}, {"type", "maladie"}});
        // The status given here makes this the decided one. The absence above leaves it out, and
        // the tests find that one still open to a decision.
        s.create(Map{{"employer", awa("e2").embedded()}, {"date_debut", day(2, 9)}, {"date_fin", day(2, 9)}, {"type", "retard"},
                     {"status", "approuve"}});
        waitFor([&] { return count("absences") == 2; }, "the absences");
    }
    // Same shape as the absences: row 0 is a pending request (6 March), row 1 a closed one (5
    // January, cancelled). Leave takes the employee as a second argument and keeps its state under
    // "statut", where an absence uses "status".
    void seedConges() {
        CongeService s(sources());
        s.create(Map{{"date_debut", day(3, 6)}, {"date_fin", day(3, 9)}, {"type", "paye"}, {"motif", "Famille"}}, awa());
        s.create(Map{{"date_debut", day(1, 5)}, {"date_fin", day(1, 7)}, {"type", "maladieLongue"}, {"statut", "annule"}}, awa("e2"));
        waitFor([&] { return count("conges") == 2; }, "the requests");
    }
    // The two bonuses differ in type and in month, so that choosing March or choosing the
    // thirteenth month leaves one row out of two.
    void seedPrimes() {
        PrimeService s(sources());
        s.create(Map{{"type", "performance"}, {"montant", 250000}, {"annee", 2026}, {"periode", "03"}, {"libelle", "Objectif du trimestre"}},
                 awa());
        s.create(Map{{"type", "treizemeMois"}, {"montant", 1500000}, {"annee", 2026}, {"periode", "01"}, {"statut", "payee"}}, awa("e2"));
        waitFor([&] { return count("primes") == 2; }, "the bonuses");
    }
    // Builds, shows and loads one of the three list pages. P needs a constructor taking the
    // sources, a shop and the navigator, and a requestState() that gives its list.
    template <typename P>
    std::unique_ptr<P> page(QSize size) {
        auto p = std::make_unique<P>(uiSources(), shop(), nav);
        showAt(*p, size);
        // Nothing inside may force the page wider than the window (long filter entries did).
        EXPECT_EQ(p->width(), size.width());
        // Ends as soon as the list is no longer loading, which an empty list satisfies too; a test
        // that needs rows checks their count itself.
        waitOrFail([&] { return p->requestState().list()->status() != QueryListModel::Status::loading; }, "the list");
        settlePosted();
        return p;
    }
    static QListView* cards(QWidget& p, const QString& name) { return p.findChild<QListView*>(name + "Cards"); }
    // The card's two buttons are areas worked out from the row's rectangle, not child widgets to
    // look up. The click therefore goes to the viewport, whose coordinates visualRect() uses, at
    // the centre of the area the delegate itself gives.
    static void clickAt(QListView* view, int row, bool approve) {
        const QRect r = view->visualRect(view->model()->index(row, 0));
        const QPoint at = (approve ? HrRequestCardDelegate::approveRect(r) : HrRequestCardDelegate::refuseRect(r)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    // False both for a widget that is hidden and for one that was not built, so a false answer
    // does not tell which of the two it is.
    static bool visible(QWidget* root, const QString& name) {
        auto* w = root->findChild<QWidget*>(name);
        return w && w->isVisible();
    }
    static QString row(QueryListModel* m, int r, int role) { return m->index(r).data(role).toString(); }
    // The id a form hands back on leaving; empty as long as it has not answered.
    QString answered;
};

}  // namespace

// Four passes, two languages by two sizes. A phone pass takes 11 pictures and a desktop pass 14,
// as the three tables are added there, which makes 50 in all.
TEST_F(HrRequestsPagesTest, Renders) {
    seedAbsences();
    seedConges();
    seedPrimes();
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        // Set before the pages are built. The expected texts go through tr() as well, so they
        // follow the same language.
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            // Language and width go into the picture's file name; without them a later pass would
            // overwrite the pictures of an earlier one.
            const QString tag = locale + "_" + QString::number(size.width());
            // The layout is kept in a store the pages share, so it is put back to cards at the
            // start of a pass. A table left there would make the first desktop picture miss its
            // cards.
            for (const char* key : {"viewTypeRhAbsences", "viewTypeRhConges", "viewTypeRhPrimes"}) TestWorld::kv().write(key, "grid");
            {
                auto p = page<AbsencesPage>(size);
                shoot(*p, "absences_cards_" + tag,
                      {{tr("absences"), "Awa Camara", tr("status"), tr("type")}, {"absencesCards", "absencesAdd", "absencesStatusFilterBox"}, {}});
                // The table is a desktop layout; on a phone the cards stay and the layout button
                // is hidden.
                if (size == renders::desktop) {
                    p->state().toggleLayout();
                    settlePosted();
                    shoot(*p, "absences_table_" + tag,
                          {{"Awa Camara", tr("employee").toUpper(), tr("days_short").toUpper()}, {"absencesTableCard"}, {}});
                    p->state().toggleLayout();
                }
            }
            {
                auto p = page<CongesPage>(size);
                shoot(*p, "conges_cards_" + tag, {{tr("leaves"), "Awa Camara"}, {"congesCards", "congesAdd"}, {}});
                // Row 0 is the pending request with the reason "Famille", which the detail sheet
                // has to show.
                p->tapRow(0);
                settlePosted();
                shoot(*p, "conges_detail_" + tag, {{tr("start_date"), tr("reason"), "Famille"}, {"congeDetail"}, {}});
                // The condition does the work: closeTop() closes one layer per call until none is
                // left. A sheet still open would cover the next picture.
                while (ModalOverlay::closeTop()) {}
                // Asks for a refusal of row 0, which opens the dialog and writes nothing yet. The
                // dialog is closed without confirming, so the request is still pending for the
                // next size and language.
                p->decide(0, false);
                settlePosted();
                shoot(*p, "conges_decision_" + tag,
                      {{tr("refuse_leave_request"), tr("comment_optional")}, {"congeDecisionComment", "congeDecisionConfirm"}, {}});
                while (ModalOverlay::closeTop()) {}
                if (size == renders::desktop) {
                    p->state().toggleLayout();
                    settlePosted();
                    shoot(*p, "conges_table_" + tag, {{"Awa Camara", tr("period").toUpper()}, {"congesTableCard"}, {}});
                    p->state().toggleLayout();
                }
            }
            {
                auto p = page<PrimesPage>(size);
                shoot(*p, "primes_cards_" + tag, {{tr("bonuses"), "Awa Camara", "2026", tr("type")}, {"primesCards", "primesAdd", "primesPeriodChip"}, {}});
                p->openPeriodSheet();
                settlePosted();
                shoot(*p, "primes_period_" + tag, {{"2026", tr("all"), "12"}, {"primesPreviousYear", "primesMonth03"}, {}});
                while (ModalOverlay::closeTop()) {}
                // With no type chosen a tap on the chip opens the choices. They are closed again
                // without a choice, so the table picture below still has Awa's bonuses of both
                // types to draw on.
                p->tapTypeChip();
                settlePosted();
                shoot(*p, "primes_type_sheet_" + tag, {{tr("prime_type_treizemeMois")}, {"primesChoiceSheet"}, {}});
                while (ModalOverlay::closeTop()) {}
                if (size == renders::desktop) {
                    p->state().toggleLayout();
                    settlePosted();
                    shoot(*p, "primes_table_" + tag, {{"Awa Camara", tr("amount").toUpper()}, {"primesTableCard"}, {}});
                    p->state().toggleLayout();
                }
            }
            {
                AbsenceFormPage f(uiSources(), {shop()}, nav, {});
                showAt(f, size);
                shoot(f, "absence_form_" + tag,
                      {{tr("new_absence"), tr("absence_details"), tr("choose_employee"), tr("justification_optional")}, {"footerSave"}, {}});
            }
            {
                CongeFormPage f(uiSources(), {shop()}, nav, {});
                showAt(f, size);
                shoot(f, "conge_form_" + tag, {{tr("new_leave_request"), tr("leave_type"), tr("reason_optional")}, {"footerSave"}, {}});
            }
            {
                // The empty second argument asks for a new bonus; a Prime in its place opens the
                // form as an edit.
                PrimeFormPage f(uiSources(), {shop(), std::nullopt}, nav, {});
                showAt(f, size);
                shoot(f, "prime_form_" + tag, {{tr("new_bonus"), tr("bonus_type"), tr("label_optional")}, {"primeAmount", "footerSave"}, {}});
                auto* scroll = f.findChild<QScrollArea*>("primeFormScroll");
                // The last fields lie below the fold, so the form is scrolled to its end before
                // the reason and the status are looked for.
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                shoot(f, "prime_form_end_" + tag, {{tr("reason_optional"), tr("status")}, {"primeRecurrente", "primeStatut"}, {}});
            }
        }
    }
}

// A pending request's two buttons say their whole label at a phone's, a small window's and a
// desktop's width, in both languages ("Approuv…" at 640 was measured by other metrics than the
// painter's).
TEST_F(HrRequestsPagesTest, TheDecisionButtonsSayTheirWholeLabelAtEveryWidth) {
    seedAbsences();
    seedConges();
    for (const char* key : {"viewTypeRhAbsences", "viewTypeRhConges"}) TestWorld::kv().write(key, "grid");
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        // 640 lies between the phone and the desktop widths. With two languages and two pages that
        // makes twelve checks.
        for (const int width : {390, 640, 1280}) {
            const std::string tag = (locale + " " + QString::number(width)).toStdString();
            // Set by hand because these pages are judged directly, without shoot(), which
            // otherwise turns the English check on.
            const renders::Expect buttons{.texts = {tr("approve"), tr("refuse")}, .english = true};
            // An empty string means no finding. The page is a temporary that lives until the
            // comparison is done, so the raw pointer holds for the call, and the next page is
            // built after this one is gone.
            EXPECT_EQ(renders::findingsIn(page<AbsencesPage>(QSize(width, 800)).get(), buttons), "") << "absences " << tag;
            EXPECT_EQ(renders::findingsIn(page<CongesPage>(QSize(width, 800)).get(), buttons), "") << "leave " << tag;
        }
    }
}

// With the right to validate alone, an absence is decided by one click on its card, without a
// dialog, and no add button is shown. The second half checks that switching the layout hides the
// cards, and their buttons with them.
TEST_F(HrRequestsPagesTest, AValidatorDecidesFromTheCardsOnlyAndNotInTheTable) {
    seedAbsences();
    // The rights are cut after the seeding, which runs while the manager still holds them all, and
    // before the page is built.
    grantOnly({UserAction::validerAbsences});
    auto p = page<AbsencesPage>(renders::desktop);
    EXPECT_FALSE(visible(p.get(), "absencesAdd"));
    QueryListModel* m = p->state().list();
    ASSERT_EQ(m->rowCount(), 2);
    // Latest first: the pending one of March offers the buttons, the approved one does not.
    EXPECT_TRUE(m->index(0).data(HrRequestPageState::DecidableRole).toBool());
    EXPECT_FALSE(m->index(1).data(HrRequestPageState::DecidableRole).toBool());
    QListView* view = cards(*p, "absences");
    ASSERT_TRUE(view);
    // The pending card is taller, since it makes room for the buttons. A view that gave its rows
    // one common height would fail here.
    EXPECT_GT(view->visualRect(m->index(0)).height(), view->visualRect(m->index(1)).height());
    // Read before the click, so that the check follows the document and not whatever row it ends
    // up in.
    const QString id = m->document(0).id();
    clickAt(view, 0, false);
    waitFor([&] { return stored("absences/" + id).value("status").toString() == "refuse"; }, "the refusal");
    // A second wait, because the stored refusal and the row on screen do not change at the same
    // moment.
    waitOrFail([&] { return !m->index(0).data(HrRequestPageState::DecidableRole).toBool(); }, "the buttons gone");

    p->state().toggleLayout();
    settlePosted();
    EXPECT_TRUE(p->tableShown());
    EXPECT_FALSE(visible(p.get(), "absencesCards"));
    EXPECT_TRUE(visible(p.get(), "absencesTableCard"));
}

// The opposite right: recording without deciding. The same March absence that a validator can
// decide offers no decision here.
TEST_F(HrRequestsPagesTest, AManagerRecordsThroughTheTypedFormAndCannotDecide) {
    seedAbsences();
    grantOnly({UserAction::gererAbsences});
    auto p = page<AbsencesPage>(renders::phone);
    ASSERT_TRUE(visible(p.get(), "absencesAdd"));
    EXPECT_FALSE(visible(p.get(), "absencesLayout"));
    EXPECT_FALSE(p->state().list()->index(0).data(HrRequestPageState::DecidableRole).toBool());
    p->findChild<QPushButton*>("absencesAdd")->click();
    settlePosted();
    // The navigator of these tests records the name of the screen and builds nothing, so this
    // proves the request to open the form, not the form.
    EXPECT_TRUE(nav.opened.contains(AbsenceFormScreen::name));
}

// Three saves in a row: with no employee, with an end before the start, then with valid dates. The
// first two must neither leave the form nor write, and what was entered must survive the second.
TEST_F(HrRequestsPagesTest, TheAbsenceFormSavesAnswersAndLeavesARefusalKeepsItOpen) {
    AbsenceFormPage f(uiSources(), {shop()}, nav, [this](QString id) { answered = id; });
    showAt(f, renders::desktop);
    f.save();
    EXPECT_EQ(nav.backs, 0);
    EXPECT_EQ(count("absences"), 0);
    // requestState() gives the common base, so the cast is needed to reach the employee and date
    // setters of the absence form.
    auto& st = static_cast<AbsenceFormState&>(f.requestState());
    st.setEmployee(Employer::fromJson("e1", awa().data));
    st.setDebut(QDate(2026, 3, 9));
    // 6 March is before the start on 9 March, so the save below is refused. Moving the end to 10
    // March is all it then takes to pass.
    st.setFin(QDate(2026, 3, 6));
    f.save();
    EXPECT_EQ(nav.backs, 0);
    settlePosted();
    EXPECT_EQ(renders::findingsIn(&f, {{"Awa Camara", "09/03/2026"}, {}, {}}), "");
    st.setFin(QDate(2026, 3, 10));
    f.save();
    // Checked without waiting: the form leaves as soon as the save is accepted, and the document
    // is waited for afterwards.
    EXPECT_EQ(nav.backs, 1);
    // Stops here on an empty id, which would otherwise turn the path below into "absences/" with
    // nothing behind it.
    ASSERT_FALSE(answered.isEmpty());
    waitFor([&] { return exists("absences/" + answered); }, "the absence");
}

// Unlike an absence, a leave request is not decided by the click alone: the card's button opens a
// dialog, and confirming it writes the decision and the comment together.
TEST_F(HrRequestsPagesTest, TheLeaveDecisionDialogWritesTheCommentAsTyped) {
    seedConges();
    auto p = page<CongesPage>(renders::desktop);
    QueryListModel* m = p->state().list();
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_TRUE(m->index(0).data(HrRequestPageState::DecidableRole).toBool());
    EXPECT_FALSE(m->index(1).data(HrRequestPageState::DecidableRole).toBool());
    const QString id = m->document(0).id();
    clickAt(cards(*p, "conges"), 0, true);
    settlePosted();
    // Looked up from the window and not from the page, so it is found wherever under the window
    // the dialog is attached.
    auto* dialog = p->window()->findChild<FormDialog*>("congeDecisionDialog");
    ASSERT_TRUE(dialog);
    dialog->findChild<QPlainTextEdit*>("congeDecisionComment")->setPlainText("  ok  ");
    dialog->findChild<QPushButton*>("congeDecisionConfirm")->click();
    waitFor([&] { return stored("conges/" + id).value("statut").toString() == "approuve"; }, "the approval");
    // The two spaces on each side must reach the store untrimmed.
    EXPECT_EQ(stored("conges/" + id).value("commentaire").toString(), "  ok  ");
    // Deciding row 0 must leave the other request alone: still cancelled, still with the red
    // badge.
    EXPECT_EQ(row(m, 1, HrRequestPageState::StatusKeyRole), "annule");
    EXPECT_EQ(m->index(1).data(QueryListModel::BadgeColorRole).value<QColor>(), statutTone(StatutColor::red));
}

// Walks the filters one after the other on a single page, so the order counts: each step starts
// from the period and type the last one left. The rights are cut at the end, once the editing tap
// has been checked.
TEST_F(HrRequestsPagesTest, TheBonusChipsAndPeriodSheetDriveTheListAndATapEditsForTheManagerOnly) {
    seedPrimes();
    auto p = page<PrimesPage>(renders::desktop);
    auto* period = p->findChild<Chip*>("primesPeriodChip");
    EXPECT_EQ(period->text(), "2026");
    BottomSheet* sheet = p->openPeriodSheet();
    settlePosted();
    sheet->findChild<Chip*>("primesMonth03")->click();
    // March keeps e1's bonus and drops e2's, which belongs to January.
    waitOrFail([&] { return p->state().list()->rowCount() == 1; }, "March's bonus");
    EXPECT_EQ(period->text(), "2026 / 03");
    sheet = p->openPeriodSheet();
    settlePosted();
    // The year moves while the sheet stays open: its own label goes from 2026 to 2025 at once,
    // without closing and opening it again.
    sheet->findChild<QToolButton*>("primesPreviousYear")->click();
    EXPECT_EQ(p->state().year(), 2025);
    EXPECT_EQ(sheet->findChild<QLabel*>("primesYear")->text(), "2025");
    // Taking all months removes the month from the chip, which goes back to a bare year, "2025"
    // and not "2025 / 03".
    sheet->findChild<Chip*>("primesMonthAll")->click();
    settlePosted();
    EXPECT_EQ(period->text(), "2025");
    // Both bonuses are of 2026. Two rows also prove that the March filter is gone, as it would
    // have left one.
    p->state().setYear(2026);
    waitOrFail([&] { return p->state().list()->rowCount() == 2; }, "the year's bonuses");

    p->tapTypeChip();
    settlePosted();
    auto* choices = p->window()->findChild<BottomSheet*>("primesChoiceSheet");
    ASSERT_TRUE(choices);
    // The lines of the choice sheet are named after the number of the enum value, so the name is
    // built from it.
    QWidget* line = choices->findChild<QWidget*>("choice_" + QString::number(int(TypePrime::treizemeMois)));
    ASSERT_TRUE(line);
    QTest::mouseClick(line, Qt::LeftButton);
    waitOrFail([&] { return p->state().list()->rowCount() == 1; }, "the thirteenth month");
    EXPECT_TRUE(p->findChild<Chip*>("primesTypeChip")->isSelected());
    // The same chip does the reverse when a type is chosen: the tap clears the filter, and the
    // caption goes back to the plain word for type.
    p->tapTypeChip();
    waitOrFail([&] { return p->state().list()->rowCount() == 2; }, "every kind again");
    EXPECT_EQ(p->findChild<Chip*>("primesTypeChip")->text(), tr("type"));

    p->tapRow(0);
    settlePosted();
    EXPECT_TRUE(nav.opened.contains(PrimeFormScreen::name));

    // The navigator is shared by both pages, so the opening recorded above has to go before the
    // read-only page can be judged.
    nav.opened.clear();
    grantOnly({UserAction::consulterPrimes});
    auto readOnly = page<PrimesPage>(renders::desktop);
    EXPECT_FALSE(visible(readOnly.get(), "primesAdd"));
    readOnly->tapRow(0);
    // Called directly although the button is not shown: the page itself has to refuse, for a tap
    // on a row as for a new bonus.
    readOnly->openNew();
    settlePosted();
    EXPECT_TRUE(nav.opened.isEmpty());
}

TEST_F(HrRequestsPagesTest, TheBonusAmountIsTypedAsMoneyWithoutSignAndAnEditShowsItsStoredAmount) {
    // A copy of the shop in dollars, so that the amount has two decimals to show.
    Boutique usd = shop();
    usd.devise = QStringLiteral("USD");
    PrimeFormPage f(uiSources(), {usd, std::nullopt}, nav, {});
    showAt(f, renders::desktop);
    auto* amount = f.findChild<QLineEdit*>("primeAmount");
    ASSERT_TRUE(amount);
    amount->setFocus();
    QTest::keyClicks(amount, "-150050");
    const auto& st = static_cast<PrimeFormState&>(f.requestState());
    EXPECT_FALSE(st.amountText().contains('-'));
    // The minus is dropped and the digits are kept as typed. Amounts count hundredths here: 150050
    // is the number the edit form below shows as 1 500,50.
    EXPECT_EQ(st.amount(), 150050);

    // The document's own 2019 must win over the 2026 passed beside it, and its month "3" is shown
    // as stored, not padded to "03".
    const Prime p = Prime::fromJson("p1", Map{{"employer", awa().embedded()}, {"montant", 150050}, {"annee", 2019}, {"periode", "3"}}, 2026);
    PrimeFormPage edit(uiSources(), {usd, p}, nav, {});
    showAt(edit, renders::desktop);
    QString shown = edit.findChild<QLineEdit*>("primeAmount")->text();
    // The thousands may be parted by a narrow or a plain no-break space, depending on the locale
    // data; both are made ordinary spaces before comparing.
    shown.replace(QChar(0x202F), ' ').replace(QChar(0x00A0), ' ');
    EXPECT_EQ(shown, "1 500,50");
    EXPECT_EQ(edit.findChild<QComboBox*>("primeYear")->currentText(), "2019");
    EXPECT_EQ(edit.findChild<QComboBox*>("primeMonth")->currentText(), "3");
    // The employee of an existing bonus cannot be changed. The name belongs to the field's
    // container, so its first child widget is the one asked.
    EXPECT_FALSE(edit.findChild<QWidget*>("primeEmployee")->findChild<QWidget*>()->isEnabled());
    EXPECT_EQ(renders::findingsIn(&edit, {{tr("edit_bonus"), "Awa Camara"}, {}, {}}), "");
}

TEST_F(HrRequestsPagesTest, EachRequestPageIsBuiltForTheHoldersOfItsRightOnly) {
    // The table is shared by the whole process and its factories carry this test's sources, so it
    // is emptied before and after. The checks are EXPECTs, which let the test run on to the last
    // clear() when one fails.
    RouteTable::clear();
    registerHrRoutes(uiSources());
    grantOnly({UserAction::consulterLesEmployes, UserAction::consulterConges, UserAction::consulterPrimes});
    // Holding the rights on employees, leave and bonuses does not open the absences: the factory
    // gives a null page.
    EXPECT_EQ(RoutePages<AbsencesPageArgs>::factory()(AbsencesPageArgs{shop()}, nav), nullptr);
    // The factory hands over a bare widget without an owner, so the pointer takes it.
    std::unique_ptr<QWidget> conges(RoutePages<CongesPageArgs>::factory()(CongesPageArgs{shop()}, nav));
    std::unique_ptr<QWidget> primes(RoutePages<PrimesPageArgs>::factory()(PrimesPageArgs{shop()}, nav));
    EXPECT_TRUE(conges);
    EXPECT_TRUE(primes);
    RouteTable::clear();
}

TEST_F(HrRequestsPagesTest, AShopWithoutCompanyShowsTheBannerAndAnEmptyListAndThePickerStaysShut) {
    seedAbsences();
    Boutique lone = shop();
    // Absences are stored, yet a shop whose company is empty has none to list: the page must come
    // to rest on the empty state and not keep loading.
    lone.entreprise = Map{};
    AbsencesPage p(uiSources(), lone, nav);
    showAt(p, renders::phone);
    waitOrFail([&] { return p.state().list()->status() == QueryListModel::Status::empty; }, "the empty list");
    settlePosted();
    EXPECT_TRUE(p.findChild<RhMissingEntrepriseBanner*>());
    EXPECT_EQ(renders::findingsIn(&p, {{tr("no_absences_yet")}, {}, {}}), "");
    AbsenceFormPage f(uiSources(), {lone}, nav, {});
    showAt(f, renders::phone);
    // Called directly although the field is disabled; without a company the picker must not open
    // by this way either.
    f.pickEmployee();
    settlePosted();
    EXPECT_FALSE(nav.opened.contains(EmployerPickerScreen::name));
    EXPECT_FALSE(f.findChild<QWidget*>("absenceEmployee")->findChild<QWidget*>()->isEnabled());
}

// A client of its own counts the photo requests apart from the fixture's other traffic. One
// employee has a photo in the copy embedded in the absence, the other has none, so one request is
// expected in all.
TEST_F(HrRequestsPagesTest, TheEmbeddedEmployeesPhotoIsAskedForOnceForTheCardsAndTheTable) {
    FakeHttpClient http;
    ProduitImageLoader photos{http, QString()};
    HrUiSources withPhotos{sources(), TestWorld::kv(), nullptr, photos, picker, toasts, http};
    EmployerCopy withPhoto = awa();
    withPhoto.data.insert("photo", "https://photos.test/awa.png");
    AbsenceService(sources()).create(Map{{"employer", withPhoto.embedded()}, {"date_debut", day(3, 2)}, {"date_fin", day(3, 3)}, {"type", "maladie"}});
    AbsenceService(sources()).create(Map{{"employer", awa("e2").embedded()}, {"date_debut", day(3, 1)}, {"date_fin", day(3, 1)}, {"type", "retard"}});
    waitFor([&] { return count("absences") == 2; }, "the absences");
    AbsencesPage p(withPhotos, shop(), nav);
    showAt(p, renders::desktop);
    waitOrFail([&] { return p.state().list()->rowCount() == 2; }, "both absences");
    settlePosted();
    EXPECT_EQ(http.waiting(), 1) << "only the employee with a photo asks for one";
    // The first request is still unanswered when the other layout appears, so the loader has to
    // recognise the picture it is already waiting for instead of asking again.
    p.state().toggleLayout();
    settlePosted();
    EXPECT_EQ(http.requests.size(), 1u);
}
