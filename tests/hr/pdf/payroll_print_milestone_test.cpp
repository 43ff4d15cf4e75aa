// A month's payslips made by the generator, printed in every layout and listed in the month's
// payroll state: what the documents read back is what was stored.
#include "../payroll_fixture.h"
#include "hr/pdf_bulletin_api.h"
#include "hr/rh_etat_salaires_pdf_service.h"
#include "payslip_pdf_fixture.h"
#include "session/boutique.h"
#include "support/recording_print_service.h"

namespace {

// Puts a recording print service in place of the real print path, so the test can compare the
// bytes handed over for sharing with the payslips the generator stored.
class PayrollPrintTest : public PayrollFixture {
protected:
    PayrollPrintTest() {
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        (void)pdf::PdfFontTheme::load();
    }
    void SetUp() override { pdf::setPrintService(printer); }
    void TearDown() override { pdf::setPrintService(nullptr); }
    // Compatibility normalization folds ligatures back into letters and no-break spaces into plain
    // ones, so expected strings can be typed with ordinary characters.
    static QString text(const QByteArray& pdf) { return poppler::squeeze(poppler::text(pdf)).normalized(QString::NormalizationForm_KC); }
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
};

}  // namespace

TEST_F(PayrollPrintTest, TheGeneratedMonthPrintsInEveryLayoutAndInThePayrollState) {
    storeEmployee(employee(352000));
    storeEmployee(employee(300000, {{"nom", "Binta Sow"}}, QStringLiteral("e2")));
    // The 3rd gets 10 and the four days after it 8 each, 42 in all; this longer day is what the
    // overtime line looked for below rests on.
    for (int d = 3; d <= 7; ++d) entry(QStringLiteral("t%1").arg(d), day(3, d), d == 3 ? 10 : 8);
    bonus(QStringLiteral("p1"), 50000, QStringLiteral("validee"));
    absence(QStringLiteral("a1"), QStringLiteral("conge_sans_solde"), day(3, 10), day(3, 12));
    ASSERT_EQ(await(generator.genererPourEntreprise(2025, QStringLiteral("E1"), QStringLiteral("03"))), 2);
    const Bulletin awa = payslipAt(QStringLiteral("e1_2025_03"));

    // Built with layout 1 only to borrow its money format; the same strings are then expected in
    // every layout and in the payroll state.
    const BulletinPdfContext ctx = BulletinPdfShared::buildContext(awa, std::nullopt, BulletinTemplates::byId(1));
    PdfBulletinApi api(sources(), world.http());
    for (const BulletinTemplateDefinition& layout : BulletinTemplates::all()) {
        const QByteArray pdf = await(api.buildDocument(awa, layout)).render();
        const QString t = text(pdf);
        EXPECT_TRUE(t.contains(QStringLiteral("Awa Camara"))) << layout.id;
        EXPECT_TRUE(t.contains(ctx.fmt(awa.totalNet))) << layout.id;
        for (const LigneBulletin& l : awa.lignes) EXPECT_TRUE(t.contains(l.libelle)) << layout.id << " " << l.libelle.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("10/03/2025 - 12/03/2025"))) << layout.id;
        // The one percentage is the overtime's premium, its line adding up as printed.
        EXPECT_EQ(t.count(QLatin1Char('%')), 1) << layout.id;
        // Awa's 352 000 FG over 176 hours gives the 2 000 FG rate.
        EXPECT_TRUE(t.contains(QStringLiteral("2 000 FG × 125 %"))) << layout.id << t.toStdString();
        // An empty list of expected texts still has each page checked for its general findings,
        // including pages after the first.
        for (int p = 1; p <= poppler::info(pdf).pages; ++p)
            EXPECT_EQ(renders::report(renders::checkPage(pdf, p, {})), "") << layout.id << " page " << p;
    }

    // Only Awa's payslip changes status; Binta's stays a draft, so the state has to show one row
    // of each kind.
    ASSERT_TRUE(await(bulletins.changerStatut(awa)));
    Boutique shop;
    shop.id = QStringLiteral("B1");
    shop.nom = QStringLiteral("Boutique Kaloum");
    shop.entreprise = docdb::Map{{"id", "E1"}, {"nom", "Kaloum SA"}};
    RecordedWait wait;
    await(RhEtatSalairesPdfService(sources()).printOrShare(2025, shop, QStringLiteral("03"), wait, true));
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, QStringLiteral("etat_salaires_03_2025.pdf"));
    const QByteArray state = printer->shared[0].second;
    const Bulletin binta = payslipAt(QStringLiteral("e2_2025_03"));
    // Net and status are neighbouring columns, so joining them in one expected string ties each
    // status to its own employee's amount.
    EXPECT_EQ(renders::report(renders::checkPage(
                  state, 1,
                  {QStringLiteral("1 Awa Camara"), ctx.fmt(awa.totalNet) + QLatin1Char(' ') + AppTranslations::tr(QStringLiteral("validated")),
                   QStringLiteral("2 Binta Sow"), ctx.fmt(binta.totalNet) + QLatin1Char(' ') + AppTranslations::tr(QStringLiteral("draft")),
                   QStringLiteral("mars 2025")})),
              "");
}
