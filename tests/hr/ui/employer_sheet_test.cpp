// The employee's sheet on screen: the detail in the pane and in the phone's sheet, the payslip
// and absence histories, the payslip viewer and the absence form, at desktop and phone widths in
// both languages; the refusals and decisions a person meets there.
#include "hr_ui_fixture.h"

#include "foundation/query_list_model.h"
#include "hr/absence_dialog_state.h"
#include "hr/employer_sheet_state.h"
#include "hr/employes_page_state.h"
#include "hr/ui/absence_dialog_page.h"
#include "hr/ui/absence_history_sheet.h"
#include "hr/ui/bulletin_history_sheet.h"
#include "hr/ui/employer_detail_view.h"
#include "hr/ui/employes_page.h"
#include "hr/ui/rh_history_delegate.h"
#include "foundation/local_keys.h"
#include "platform/key_value_store.h"
#include "support/pdf_preview_wait.h"
#include "ui/bottom_sheet.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

using docdb::Map;
using docdb::Value;

namespace {
// Seeds employees, payslips and absences straight into the store and opens the employees page on
// them. An employee has to be added before payslip() or absence() is called, because both read the
// stored employee back to build their documents.
class EmployerSheetTest : public HrUiFixture {
protected:
    // The layout is written before the page is built, so it starts with cards whatever an earlier
    // page left. The wait needs at least one row, so a test must seed an employee first or it
    // fails here.
    std::unique_ptr<EmployesPage> page(QSize size) {
        TestWorld::kv().write(LocalKeys::viewTypeRhEmployes, "grid");
        auto p = std::make_unique<EmployesPage>(uiSources(), shop(), nav);
        showAt(*p, size);
        waitOrFail([&] { return p->state().list()->rowCount() > 0; }, "the employees");
        settlePosted();
        return p;
    }
    // The extra entries go in after the defaults. The id returned is the key of the document under
    // employes/, which the other helpers take.
    QString seedAli(Map extra = {}) {
        Map m{{"email", "ali.camara@kaloum.gn"}, {"adresse", "Kaloum, Conakry"}, {"departement", "Ventes"}, {"type_contrat", "cdi"},
              {"date_engagement", Value(QDateTime(QDate(2024, 2, 9), QTime(0, 0)))}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        return add("Ali Camara", "actif", m);
    }
    // Goes through the same fromJson the application's model offers, so the employee handed to a
    // form or copied into a payslip is what the store holds.
    Employer stored(const QString& id) { return Employer::fromJson(id, get("employes/" + id).data()); }
    // periode is the month in two digits and serves twice: as text it ends the document id, and as
    // a number it gives the date. "02" makes <employer>_2026_02, dated 28 February 2026 at noon.
    // Day 28 exists in each month, so no period gives an invalid date. A second call for the same
    // employee and month addresses the same document.
    void payslip(const QString& employer, const QString& periode, const QString& statut) {
        const Employer e = stored(employer);
        set("bulletins/" + employer + "_2026_" + periode,
            Map{{"employe", e.toJson()}, {"employer_id", employer}, {"entreprise_id", "E1"}, {"annee", 2026}, {"periode", periode},
                {"date_bulletin", Value(QDateTime(QDate(2026, periode.toInt(), 28), QTime(12, 0)))}, {"lignes", docdb::Array{}},
                {"total_brut", 1500000}, {"total_net", 1350000}, {"statut", statut}});
    }
    // Without extras the absence is a sick leave from 3 to 5 March 2026. Here the caller picks the
    // document id, so a test can read the absence back by it, as with absences/a1.
    void absence(const QString& employer, const QString& id, const QString& status, Map extra = {}) {
        const Employer e = stored(employer);
        Map m{{"employer", Map{{"id", employer}, {"nom", e.nom}, {"entreprise", Map{{"id", "E1"}}}}}, {"employer_id", employer},
              {"entreprise_id", "E1"}, {"type", "maladie"}, {"status", status},
              {"date_debut", Value(QDateTime(QDate(2026, 3, 3), QTime(0, 0)))}, {"date_fin", Value(QDateTime(QDate(2026, 3, 5), QTime(0, 0)))},
              {"justification", "Certificat médical"}};
        for (const auto& [k, v] : extra) m.insert(k, v);
        set("absences/" + id, m);
    }
    // Answers null when no detail is on screen, as after the phone's sheet has closed, so callers
    // look it up again after closing overlays.
    static EmployerDetailView* detail(QWidget* root) { return root->findChild<EmployerDetailView*>("employerDetail"); }
    // ASSERT_TRUE needs a function returning void and leaves this helper alone: after a missing
    // button the test itself goes on with the failure recorded.
    static void click(QWidget* root, const char* name) {
        auto* b = root->findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        b->click();
        settlePosted();
    }
    // Comparing the whole list with one expected message also proves that no other toast is
    // showing.
    QStringList toastTexts() const {
        QStringList out;
        for (const ToastCenter::Toast& t : toasts.visible()) out << t.message;
        return out;
    }
    // The list is looked up again at each try, because the sheet that holds it may not exist yet
    // at the first one. Its name doubles as the wait's message.
    static void rowsShown(QWidget* root, const char* list, int rows) {
        waitOrFail(
            [&] {
                auto* v = root->findChild<QListView*>(list);
                return v && v->model() && v->model()->rowCount() == rows;
            },
            list);
        settlePosted();
    }
};
}  // namespace

TEST_F(EmployerSheetTest, Renders) {
    const QString ali = seedAli();
    payslip(ali, "02", "valide");
    payslip(ali, "03", "brouillon");
    absence(ali, "a1", "en_attente");
    // This absence starts and ends on 2 February 2026, so the history is also drawn with a leave
    // of a single day beside one of several days.
    absence(ali, "a2", "approuve", {{"date_debut", Value(QDateTime(QDate(2026, 2, 2), QTime(0, 0)))},
                                    {"date_fin", Value(QDateTime(QDate(2026, 2, 2), QTime(0, 0)))}});
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            auto p = page(size);
            p->tapRow(0);
            settlePosted();
            EmployerDetailView* d = detail(p.get());
            ASSERT_TRUE(d) << tag.toStdString();
            const QStringList sections{tr("contact_information"), tr("professional_info"), "ali.camara@kaloum.gn", "Kaloum, Conakry",
                                       "CDI", "09/02/2024", tr("absences"), tr("payslips"), tr("generate_payslip")};
            // The pane has the profile header; the phone's sheet names the employee in its own.
            shoot(*p, "employer_sheet_" + tag,
                  {sections + QStringList{"Ali Camara", "Vendeur"},
                   {"employerContact", "employerProfessional", "employerAbsences", "employerPayslips", "employerGenerate", "employerEdit"},
                   {}});
            // Comparing the two conditions checks both ways: the header must be there at desktop
            // width and must be absent on the phone.
            EXPECT_EQ(d->findChild<QWidget*>("employerDetailName") != nullptr, size == renders::desktop) << tag.toStdString();

            // The history is opened by a direct call, so this picture does not depend on the
            // button. Both payslips, the validated one and the draft, must be listed.
            d->openBulletins();
            rowsShown(p.get(), "bulletinHistoryList", 2);
            shoot(*p, "employer_payslips_" + tag,
                  {{tr("bulletin_history"), "03/2026", "02/2026"}, {"bulletinHistoryList"}, {}});
            // closeTop() is called until it reports nothing left to close, so no overlay covers
            // the next picture.
            while (ModalOverlay::closeTop()) {}
            settlePosted();

            // The pointer from before may belong to a sheet that has just closed, so it must be
            // fetched again before use.
            d = detail(p.get());
            if (!d) {  // the phone's sheet closed with the history
                p->tapRow(0);
                settlePosted();
                d = detail(p.get());
            }
            d->openAbsences();
            rowsShown(p.get(), "absenceHistoryList", 2);
            shoot(*p, "employer_absences_" + tag,
                  {{tr("absence_history"), tr("absence_type_maladie")},
                   {"absenceHistoryList", "absenceHistoryNew"}, {}});
            while (ModalOverlay::closeTop()) {}
            settlePosted();
        }
    }
}

TEST_F(EmployerSheetTest, TheAbsenceFormRendersNewAndEdited) {
    const QString ali = seedAli();
    // The file name shown is the last part of the stored address without its query:
    // 1_certificat.pdf, with ?token=t left out.
    absence(ali, "a1", "en_attente", {{"fichier_justificatif", "http://files.test/absences/a1/1_certificat.pdf?token=t"},
                                      {"commentaire", "Remis au bureau"}});
    for (const QString& locale : {AppTranslations::fallbackLocale, AppTranslations::englishLocale}) {
        AppTranslations::setLocale(locale);
        for (const QSize size : {renders::desktop, renders::phone}) {
            const QString tag = locale + "_" + QString::number(size.width());
            // No absence is passed, so the form is titled as new and offers to add a document.
            AbsenceDialogPage fresh(uiSources(), {stored(ali), std::nullopt}, nav, {});
            showAt(fresh, size);
            shoot(fresh, "absence_form_new_" + tag,
                  {{tr("absence_dialog_new"), tr("absence_add_document"), tr("cancel"), tr("save"), tr("comment")},
                   {"type", "date_debut", "date_fin", "commentaire", "absenceAddDocument"}, {}});
            // The same form given a stored absence: the title changes, and the stored document can
            // be downloaded.
            AbsenceDialogPage edit(uiSources(), {stored(ali), Absence::fromJson("a1", get("absences/a1").data())}, nav, {});
            showAt(edit, size);
            shoot(edit, "absence_form_edit_" + tag,
                  {{tr("absence_dialog_edit"), tr("justifying_document"), "1_certificat.pdf", tr("edit")}, {"absenceStoredDownload"}, {}});
            auto* comment = edit.findChild<QPlainTextEdit*>("commentaire");
            ASSERT_TRUE(comment);
            EXPECT_EQ(comment->toPlainText(), "Remis au bureau");
        }
    }
}

TEST_F(EmployerSheetTest, WithoutThePayrollRightGeneratingIsRefusedFromTheSheetAndTheEmptyHistory) {
    seedAli();
    // Reading payslips is granted but managing them is not: the history may open, while generating
    // has to be refused.
    grantOnly({UserAction::consulterLesEmployes, UserAction::consulterBulletins});
    auto p = page(renders::desktop);
    p->tapRow(0);
    settlePosted();
    // The button stays in the sheet without the right; the refusal comes as a toast when it is
    // pressed.
    click(p.get(), "employerGenerate");
    EXPECT_EQ(toastTexts(), QStringList{tr("permission_denied")});
    // Cleared so that the next comparison sees the second refusal alone and not the first one
    // again.
    toasts.clear();
    detail(p.get())->openBulletins();
    // No payslip was seeded, so the history shows its empty view, which has a generate button of
    // its own.
    waitOrFail([&] { return p->findChild<QPushButton*>("bulletinHistoryGenerate") != nullptr; }, "the empty history");
    settlePosted();
    click(p.get(), "bulletinHistoryGenerate");
    EXPECT_EQ(toastTexts(), QStringList{tr("permission_denied")});
    EXPECT_TRUE(nav.opened.isEmpty()) << "no form";

    // The rights change while the page stays open, so this passes only if they are looked up at
    // the moment of the click.
    grantOnly({UserAction::consulterLesEmployes, UserAction::gererBulletins});
    click(p.get(), "employerGenerate");
    EXPECT_EQ(nav.opened, QStringList{"bulletin_generate"});
    toasts.clear();
    // The reverse case: the right to manage payslips does not bring the right to read their
    // history.
    click(p.get(), "employerPayslips");
    EXPECT_EQ(toastTexts(), QStringList{tr("permission_denied")}) << "the history needs consulterBulletins";
}

TEST_F(EmployerSheetTest, ApprovingFromTheHistoryTurnsTheChipAndTakesTheButtonsAway) {
    const QString ali = seedAli();
    absence(ali, "a1", "en_attente");
    auto p = page(renders::desktop);
    p->tapRow(0);
    settlePosted();
    detail(p.get())->openAbsences();
    rowsShown(p.get(), "absenceHistoryList", 1);
    auto* sheet = p->findChild<AbsenceHistorySheet*>("absenceHistory");
    ASSERT_TRUE(sheet);
    QListView* list = sheet->list();
    const QModelIndex row = list->model()->index(0, 0);
    // The delegate gives two button areas for the row, one for each decision, as long as the
    // absence is pending.
    EXPECT_EQ(sheet->delegate()->wideRects(list->visualRect(row)).size(), 2) << "approve and refuse";
    EXPECT_TRUE(sheet->delegate()->offers(row));
    // Row 0 with true approves. The decision goes through the sheet directly, without aiming a
    // click at a painted button.
    sheet->decide(0, true);
    // The index is taken afresh from the model at each try, since a QModelIndex should not be kept
    // across changes to its model.
    waitOrFail([&] { return list->model()->index(0, 0).data(QueryListModel::BadgeRole).toString() == tr("approved"); }, "approved");
    EXPECT_FALSE(sheet->delegate()->offers(list->model()->index(0, 0)));
    // The chip shows the translated word while the document keeps the raw status, so both are
    // checked.
    EXPECT_EQ(get("absences/a1").data().value("status").toString(), "approuve");
}

TEST_F(EmployerSheetTest, TheViewerShowsThePayslipBuiltInItsLayout) {
    const QString ali = seedAli();
    payslip(ali, "03", "brouillon");
    auto p = page(renders::desktop);
    p->tapRow(0);
    settlePosted();
    detail(p.get())->openBulletins();
    rowsShown(p.get(), "bulletinHistoryList", 1);
    p->findChild<BulletinHistorySheet*>("bulletinHistory")->view(0);
    waitOrFail([&] { return p->findChild<BottomSheet*>("bulletinViewerSheet") != nullptr; }, "the viewer");
    // The preview has to have its pages drawn before the picture is taken, or the picture could
    // show an empty viewer.
    ASSERT_TRUE(previewPagesDrawn(p.get()));
    shoot(*p, "employer_payslip_viewer_fr_1280", {{tr("payslip"), "03 2026", tr("download")}, {"bulletinViewerDownload", "pdfPreview"}, {}});
}

TEST_F(EmployerSheetTest, AnEndBeforeTheStartIsToldAndTheFormStays) {
    const QString ali = seedAli();
    AbsenceDialogPage form(uiSources(), {stored(ali), std::nullopt}, nav, {});
    showAt(form, renders::phone);
    // The end is two days before the start: 5 March, then 3 March. The type is set as well, so the
    // dates are what the save stumbles on.
    form.state().setType(TypeAbsence::retard);
    form.state().setDateDebut(QDate(2026, 3, 5));
    form.state().setDateFin(QDate(2026, 3, 3));
    form.save();
    waitOrFail([&] { return !toasts.visible().isEmpty(); }, "the toast");
    EXPECT_EQ(toastTexts(), QStringList{tr("end_before_start")});
    EXPECT_EQ(toasts.visible().front().title, tr("invalid_dates"));
    // No step back means the form is still open after the refusal.
    EXPECT_EQ(nav.backs, 0);
    EXPECT_EQ(form.state().dateDebut(), QDate(2026, 3, 5)) << "what was typed stays";
}

TEST_F(EmployerSheetTest, InTableModeTheTapOpensTheSheetAndARowOpensTheFormOnlyForAManager) {
    const QString ali = seedAli();
    absence(ali, "a1", "approuve");
    auto p = page(renders::desktop);
    // page() starts with cards, so one toggle gives the table. The detail pane belongs to the
    // cards; from the table a tap opens a sheet even at desktop width.
    p->state().toggleLayout();
    settlePosted();
    p->tapRow(0);
    settlePosted();
    EmployerDetailView* d = detail(p.get());
    ASSERT_TRUE(d) << "the sheet, as on a phone";
    EXPECT_FALSE(d->findChild<QWidget*>("employerDetailName")) << "the sheet's header names the employee";
    EXPECT_TRUE(qobject_cast<BottomSheet*>(d->window()->findChild<BottomSheet*>()));

    // The right to manage is withdrawn before the history opens, so the history is built without
    // its button for a new absence.
    grantOnly({UserAction::consulterAbsences});
    d->openAbsences();
    rowsShown(p.get(), "absenceHistoryList", 1);
    auto* sheet = p->findChild<AbsenceHistorySheet*>("absenceHistory");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(p->findChild<QPushButton*>("absenceHistoryNew")) << "no new absence without gererAbsences";
    sheet->tapRow(0);
    settlePosted();
    EXPECT_TRUE(nav.opened.isEmpty()) << "the tap does nothing";
    // Both the history and the detail are closed, so that the next ones are opened under the new
    // rights.
    while (ModalOverlay::closeTop()) {}
    settlePosted();

    grantOnly({UserAction::consulterAbsences, UserAction::gererAbsences});
    p->tapRow(0);
    settlePosted();
    detail(p.get())->openAbsences();
    rowsShown(p.get(), "absenceHistoryList", 1);
    // The absence is already approved, and a manager's tap still opens its form.
    p->findChild<AbsenceHistorySheet*>("absenceHistory")->tapRow(0);
    waitOrFail([&] { return !nav.opened.isEmpty(); }, "the form");
    EXPECT_EQ(nav.opened, QStringList{"absence_dialog"});
    click(p.get(), "absenceHistoryNew");
    // The first entry came from the tap on the row, so a second one shows that the button opened a
    // form too.
    waitOrFail([&] { return nav.opened.size() == 2; }, "the new form");
    // A closed sheet may still exist for a while as a hidden widget, so both a missing and an
    // invisible history are accepted.
    EXPECT_FALSE(p->findChild<AbsenceHistorySheet*>("absenceHistory") && p->findChild<AbsenceHistorySheet*>("absenceHistory")->isVisible())
        << "the history closed first";
}
