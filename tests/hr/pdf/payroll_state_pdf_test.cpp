/*
 * Checks the monthly payroll state from both ends: the rows gathered from stored payslips and
 * employees, and the PDF drawn from rows. The helpers write raw documents into the fixture's
 * database, buildLignes turns them into rows, and buildPdf renders rows that may equally be made
 * by hand, so the layout tests need no stored data. printOrShare runs the whole path, with a
 * recording print service catching the result and a RecordedWait noting the dialog. The print
 * service and the locale are shared by the tests, so each change to them is undone afterwards.
 */
#include "hr/rh_etat_salaires_pdf_service.h"
#include "payslip_pdf_fixture.h"
#include "session/boutique.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"

namespace {

using docdb::Map;

class PayrollStatePdfTest : public PayslipPdfFixture {
protected:
    // Kept by the fixture as well as handed to the print path, so a test can read what was printed
    // or shared after the call returns.
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    void SetUp() override { pdf::setPrintService(printer); }
    void TearDown() override { pdf::setPrintService(nullptr); }

    // A new service for each call, so nothing but the stored documents can link one call to the
    // next.
    RhEtatSalairesPdfService service() { return RhEtatSalairesPdfService(sources()); }
    static Boutique shop() {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        b.adresse = QStringLiteral("Kaloum, Conakry");
        b.entreprise = Map{{"id", "E1"}, {"nom", "Kaloum SA"}};
        return b;
    }
    // The salary is a database value rather than a number so that a test can store it as text. The
    // shop goes in twice, as a plain id and inside the nested copy.
    void employee(const QString& id, const QString& nom, const char* status, docdb::Value salary, const QString& shopId = "B1") {
        set(QStringLiteral("employes/") + id, Map{{"nom", nom},
                                                  {"poste", "Vendeur"},
                                                  {"salaire_base", salary},
                                                  {"status", status},
                                                  {"boutique_id", shopId},
                                                  {"boutique", Map{{"id", shopId}, {"entreprise", Map{{"id", "E1"}}}}},
                                                  {"entreprise", Map{{"id", "E1"}}}});
    }
    // The key joins employee, year and period, so a second payslip for the same month replaces the
    // first. The job is "Caissière" where the employee documents say "Vendeur", which lets a
    // printed row show which of the two it was made from. The net is derived, so 300 000 less 25
    // 000 is stored as 275 000.
    void payslip(const QString& employerId, const QString& nom, const char* statut, double brut, double retenues,
                 const QString& periode = "03", int annee = 2026) {
        set(QStringLiteral("bulletins/%1_%2_%3").arg(employerId).arg(annee).arg(periode),
            Map{{"employe", Map{{"id", employerId}, {"nom", nom}, {"poste", "Caissière"}}},
                {"employer_id", employerId},
                {"entreprise_id", "E1"},
                {"periode", periode},
                {"annee", annee},
                {"date_bulletin", docdb::Value(QDateTime(QDate(annee, 3, 31), QTime(12, 0)))},
                {"lignes", docdb::Array{}},
                {"total_brut", brut},
                {"total_retenues", retenues},
                {"total_net", brut - retenues},
                {"statut", statut}});
    }
    // The year is fixed at 2026, matching the default of payslip(). An empty shop id asks for the
    // whole company.
    std::vector<EtatSalaireLigne> lignes(const QString& boutiqueId = "B1", const QString& periode = "03") {
        return await(service().buildLignes(2026, boutiqueId, QStringLiteral("E1"), periode));
    }
    QByteArray pdfOf(const std::vector<EtatSalaireLigne>& rows, const QString& periode = "03") {
        return service().buildPdf(2026, shop(), rows, periode).render();
    }
};

}  // namespace

TEST_F(PayrollStatePdfTest, AMonthWithoutPayslipOrEmployeeShowsZerosAndTheEmptyMessage) {
    const std::vector<EtatSalaireLigne> rows = lignes();
    EXPECT_TRUE(rows.empty());
    const QByteArray pdf = pdfOf(rows);
    const poppler::Info info = poppler::info(pdf);
    EXPECT_EQ(info.pages, 1);
    // 841.89 points is the long side of A4, so as a width it means the page lies in landscape.
    EXPECT_NEAR(info.pageSize.width(), 841.89, 0.5);
    checkEveryPage(pdf,
                   {{1,
                     {T("payroll_state_title").toUpper(), QStringLiteral("Kaloum SA"), QStringLiteral("Kaloum, Conakry"),
                      QStringLiteral("mars 2026"), T("employees_kpi"), T("no_payslip_period"), QStringLiteral("0 FG"),
                      T("page") + QStringLiteral(" 1/1")}}},
                   "empty month");
    const QString text = plain(pdf);
    EXPECT_FALSE(text.contains(T("payroll_state_pending_hint")));
    // The job column's heading is absent because the message takes the place of the table; the
    // three zero amounts counted next therefore stand outside it.
    EXPECT_FALSE(text.contains(T("position")));
    EXPECT_EQ(text.count(QStringLiteral("0 FG")), 3) << text.toStdString();
}

// Every payslip of the company's month has a row, drafts counted as generated and inactive
// employees included; an active employee without one shows the base salary, pending.
TEST_F(PayrollStatePdfTest, RowsComeFromPayslipsAndFromActiveEmployeesWithout) {
    employee(QStringLiteral("e1"), QStringLiteral("Awa Camara"), "actif", 300000);
    employee(QStringLiteral("e2"), QStringLiteral("Binta Sow"), "actif", 250000);
    employee(QStringLiteral("e3"), QStringLiteral("Cheick Bah"), "inactif", 400000);
    employee(QStringLiteral("e4"), QStringLiteral("Djenab Barry"), "inactif", 400000);
    // The salary is stored as text to show that such an employee keeps a row but adds nothing to
    // the totals.
    employee(QStringLiteral("e5"), QStringLiteral("Fanta Keita"), "actif", docdb::Value("200 000"));
    employee(QStringLiteral("e6"), QStringLiteral("Alpha Autre"), "actif", 999000, QStringLiteral("B2"));
    payslip(QStringLiteral("e1"), QStringLiteral("Awa Camara"), "valide", 300000, 25000);
    payslip(QStringLiteral("e3"), QStringLiteral("Cheick Bah"), "brouillon", 400000, 0);
    // A payslip for February leaves Binta pending in March, since only the month asked for counts.
    payslip(QStringLiteral("e2"), QStringLiteral("Binta Sow"), "valide", 250000, 0, QStringLiteral("02"));

    const std::vector<EtatSalaireLigne> rows = lignes();
    // Awa and Cheick come from their payslips, Binta and Fanta from their employee documents.
    // Djenab is inactive without a payslip and Alpha belongs to B2, so neither appears.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].nom, QStringLiteral("Awa Camara"));
    EXPECT_TRUE(rows[0].genere);
    EXPECT_EQ(rows[1].nom, QStringLiteral("Binta Sow"));
    EXPECT_FALSE(rows[1].genere);
    EXPECT_EQ(rows[1].statut, QStringLiteral("non_genere"));
    EXPECT_EQ(rows[1].brut, 250000);
    EXPECT_EQ(rows[1].net, 250000);
    EXPECT_EQ(rows[1].retenues, 0);
    EXPECT_EQ(rows[2].nom, QStringLiteral("Cheick Bah")) << "an inactive employee with a payslip";
    EXPECT_EQ(rows[2].statut, QStringLiteral("brouillon"));
    EXPECT_EQ(rows[3].nom, QStringLiteral("Fanta Keita"));
    EXPECT_EQ(rows[3].brut, 0) << "a salary stored as text counts 0";
    EXPECT_EQ(lignes(QString()).size(), 5u) << "the whole company: Alpha of B2 too";

    // Pending rows count in the totals: gross 300 000 + 250 000 + 400 000 + 0 = 950 000, and 25
    // 000 of deductions leaves 925 000 net. Awa and Cheick show the payslip's job, Binta the
    // employee's.
    const QByteArray pdf = pdfOf(rows);
    checkEveryPage(pdf,
                   {{1,
                     {QStringLiteral("1 Awa Camara Caissière 300 000 FG 25 000 FG 275 000 FG ") + T("validated"),
                      QStringLiteral("2 Binta Sow Vendeur 250 000 FG 0 FG 250 000 FG ") + T("payslip_not_generated"),
                      QStringLiteral("3 Cheick Bah Caissière 400 000 FG 0 FG 400 000 FG ") + T("draft"),
                      T("total") + QStringLiteral(" 950 000 FG 25 000 FG 925 000 FG"), T("payroll_state_pending_hint"),
                      T("payslip_confidentiality")}}},
                   "rows");
    poppler::toPng(pdf, renders::renderDir(QStringLiteral("hr")) + QStringLiteral("/etat_salaires"), 60);
}

TEST_F(PayrollStatePdfTest, APeriodThatIsNoNumberLabelsJanuary) {
    EXPECT_TRUE(plain(pdfOf({}, QStringLiteral("x"))).contains(QStringLiteral("janvier 2026")));
    // The month's name follows the locale in force when the PDF is built, so the switch has to
    // come before pdfOf and be undone after it.
    AppTranslations::setLocale(AppTranslations::englishLocale);
    EXPECT_TRUE(plain(pdfOf({}, QStringLiteral("03"))).contains(QStringLiteral("March 2026")));
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
}

// Sixty rows run onto a second page, which starts again with the column headings; every page's
// foot gives its number and the count.
TEST_F(PayrollStatePdfTest, ALongTableRepeatsItsHeadingsAndNumbersEveryPage) {
    std::vector<EtatSalaireLigne> rows;
    // Names run from "Employé 00" to "Employé 59", zero-padded to two digits, so row 60 is
    // "Employé 59". Sixty times 100 000 gives the 6 000 000 FG total.
    for (int i = 0; i < 60; ++i)
        rows.push_back({QStringLiteral("Employé %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Vendeur"), 100000, 0, 100000,
                        QStringLiteral("valide"), true});
    const QByteArray pdf = pdfOf(rows);
    const int pages = poppler::info(pdf).pages;
    // With a single page the checks on repeated headings would prove nothing, so the test stops
    // here.
    ASSERT_GE(pages, 2);
    for (int p = 1; p <= pages; ++p) {
        QStringList expected{T("page") + QStringLiteral(" %1/%2").arg(p).arg(pages), T("payslip_confidentiality")};
        // The last row and the total are expected on the last page only, where the table ends.
        if (p == pages) expected << QStringLiteral("60 Employé 59") << T("total") + QStringLiteral(" 6 000 000 FG 0 FG 6 000 000 FG");
        EXPECT_EQ(renders::report(renders::checkPage(pdf, p, expected)), "") << "page " << p;
    }
    const QString heading = T("employee") + QLatin1Char(' ') + T("position") + QLatin1Char(' ') + T("gross_salary");
    for (int p = 1; p <= pages; ++p) {
        const QString text = poppler::squeeze(poppler::pageText(pdf, p));
        EXPECT_TRUE(text.contains(heading)) << "page " << p << ": " << text.toStdString();
    }
    EXPECT_FALSE(poppler::squeeze(poppler::pageText(pdf, 1)).contains(QStringLiteral("Employé 59")));
}

TEST_F(PayrollStatePdfTest, PrintOrShareNamesTheFileAndRefusesAShopWithoutCompany) {
    RecordedWait wait;
    // The final argument chooses sharing; left out, as in the next call, the document is printed.
    // No payslip is stored, so an empty month still gives a document.
    await(service().printOrShare(2026, shop(), QStringLiteral("03"), wait, true));
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, QStringLiteral("etat_salaires_03_2026.pdf"));
    EXPECT_EQ(wait.calls, QStringList({"show", "close"}));

    await(service().printOrShare(2026, shop(), QStringLiteral("03"), wait));
    EXPECT_EQ(printer->printed.size(), 1u);

    Boutique alone = shop();
    // The company has a name but no id, and the id is what the refusal depends on.
    alone.entreprise = Map{{"nom", "sans id"}};
    // The recorder adds up over calls, so it is emptied before the checks that expect an exact
    // list.
    wait.calls.clear();
    try {
        await(service().printOrShare(2026, alone, QStringLiteral("03"), wait));
        // Reached only when nothing was thrown, which would otherwise let the test pass without a
        // refusal.
        ADD_FAILURE() << "printed without a company";
    } catch (const dorvik::Error& e) {
        EXPECT_EQ(e.translationKey(), QStringLiteral("rh_no_entreprise_warning"));
        EXPECT_EQ(e.detail(), T("rh_no_entreprise_warning"));
    }
    EXPECT_TRUE(wait.calls.isEmpty()) << "refused before any wait dialog";

    // This failure comes from the database after the dialog has opened, unlike the missing
    // company, so both the error and the closing have to be seen.
    world.faulty->failWith(PdfCall::QueryRead, docdb::Error(docdb::Code::PermissionDenied, "refused"));
    EXPECT_FALSE(refusalOf([&] { await(service().printOrShare(2026, shop(), QStringLiteral("03"), wait)); }).isEmpty());
    EXPECT_EQ(wait.calls, QStringList({"show", "close"})) << "a failed read closes the dialog";
}
