#include "hr/bulletin_template_service.h"
#include "hr/pdf_bulletin_api.h"
#include "payslip_pdf_fixture.h"
#include "session/boutique.h"
#include "support/png_bytes.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"

#include <QFile>

namespace {

class PayslipPdfTest : public PayslipPdfFixture {
protected:
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    void SetUp() override { pdf::setPrintService(printer); }
    void TearDown() override { pdf::setPrintService(nullptr); }

    // The words of the first page whose text is exactly this, top to bottom.
    static QList<poppler::Word> all(const QList<poppler::Word>& words, const QString& text) {
        QList<poppler::Word> out;
        for (const poppler::Word& w : words)
            if (w.text == text) out << w;
        return out;
    }
};

}  // namespace

// Every layout prints the same payslip whole on one page: the company, the employee, each line
// with its base and rate as the mend has them, the totals and the signatures.
TEST_F(PayslipPdfTest, EveryLayoutPrintsThePayslipWhole) {
    Bulletin b = march();
    b.ytdNet = 934000;
    Absence a;
    a.type = TypeAbsence::conge_sans_solde;
    a.dateDebut = QDateTime(QDate(2025, 3, 10), QTime(0, 0));
    a.dateFin = QDateTime(QDate(2025, 3, 12), QTime(0, 0));
    b.absences = {a};
    b.commentaire = QStringLiteral("Régularisation du mois de février.");
    for (const BulletinTemplateDefinition& layout : BulletinTemplates::all()) {
        const QByteArray pdf = render(b, layout, pngBytes(Qt::darkGreen));
        const std::string what = layout.labelKey.toStdString();
        const poppler::Info info = poppler::info(pdf);
        EXPECT_LE(info.pages, 2) << what;
        EXPECT_NEAR(info.pageSize.width(), 595.28, 0.5) << what;
        EXPECT_NEAR(info.pageSize.height(), 841.89, 0.5) << what;
        QStringList first{QStringLiteral("Boutique Kaloum"),
                          QStringLiteral("Awa Camara"),
                          T("payslip"),
                          QStringLiteral("Salaire de base 352 000 FG 1 352 000 FG -"),
                          QStringLiteral("Heures supplémentaires 60 h 2 000 FG × 129 % 155 000 FG -"),
                          QStringLiteral("Absence non rémunérée 16 000 FG 3 - 48 000 FG"),
                          QStringLiteral("Impôt sur le revenu 352 000 FG 1 - 25 000 FG"),
                          QStringLiteral("507 000 FG"),
                          QStringLiteral("73 000 FG"),
                          QStringLiteral("434 000 FG"),
                          T("net_payable"),
                          QStringLiteral("176 h"),
                          T("paid_leave"),
                          QStringLiteral("15/03/2022"),
                          QStringLiteral("Ecobank")};
        if (layout.header != BulletinHeaderVariant::topBand) first << QStringLiteral("Kaloum, Conakry") << QStringLiteral("620112233");
        // What follows the totals may start the next page, each block whole where it is.
        const QStringList later{T("payslip_ytd") + QStringLiteral(": 934 000 FG"), QStringLiteral("10/03/2025 - 12/03/2025"),
                                QStringLiteral("Régularisation du mois de février."), T("signature_and_stamp"),
                                T("payslip_confidentiality")};
        checkEveryPage(pdf, {{1, first}}, what);
        const QString text = plain(pdf);
        for (const QString& t : later) EXPECT_TRUE(text.contains(t)) << what << ": " << t.toStdString();
        const QList<poppler::Word> words = poppler::words(pdf);
        EXPECT_EQ(poppler::word(words, T("employee")).page, poppler::word(words, T("employer")).page) << what;
        EXPECT_EQ(text.count(QLatin1Char('%')), 1) << what << ": the overtime's premium only";
        const QString period = layout.header == BulletinHeaderVariant::topBand ? QStringLiteral("03/2025") : QStringLiteral("03 / 2025");
        EXPECT_TRUE(text.contains(period)) << what;
        const QString base = renders::renderDir(QStringLiteral("hr")) + QStringLiteral("/bulletin_") + QString::number(layout.id);
        poppler::toPng(pdf, base, 60);
        QFile out(base + QStringLiteral(".pdf"));
        if (out.open(QIODevice::WriteOnly)) out.write(pdf);
    }
}

// Totals printed from the lines when the stored gross is 0, the net from gains and deductions
// when the stored one is not above 0.
TEST_F(PayslipPdfTest, TheTotalsFallBackOnTheLines) {
    struct Case {
        const char* what;
        double brut, retenues, net;
        bool lines;
        double gains, deductions, printedNet;
    };
    for (const Case& c : {Case{"gross 0 with lines", 0, 0, 0, true, 507000, 73000, 434000},
                          Case{"gross 0 without lines", 0, 0, 0, false, 0, 0, 0},
                          Case{"net 0", 507000, 73000, 0, true, 507000, 73000, 434000},
                          Case{"negative net", 507000, 73000, -5, true, 507000, 73000, 434000},
                          Case{"stored totals", 600000, 100000, 500000, true, 600000, 100000, 500000}}) {
        Bulletin b = march();
        b.totalBrut = c.brut;
        b.totalRetenues = c.retenues;
        b.totalNet = c.net;
        if (!c.lines) b.lignes.clear();
        const BulletinPdfContext ctx = BulletinPdfShared::buildContext(b, std::nullopt, BulletinTemplates::byId(1));
        EXPECT_EQ(ctx.totalGains, c.gains) << c.what;
        EXPECT_EQ(ctx.totalDeductions, c.deductions) << c.what;
        EXPECT_EQ(ctx.net, c.printedNet) << c.what;
        const QString text = plain(render(b, 8));
        EXPECT_TRUE(text.contains(T("total_gains") + QLatin1Char(' ') + ctx.fmt(c.gains))) << c.what << text.toStdString();
        EXPECT_TRUE(text.contains(T("net_payable") + QLatin1Char(' ') + ctx.fmt(c.printedNet))) << c.what;
    }
}

// The rate column holds no percentage but on an overtime line: a multiplier or a count as a
// plain number in French form; an overtime line's base in hours and its rate as money with the
// premium its amount holds, so that hours × rate × premium reads as the amount. Dates read
// dd/MM/yyyy, numbers never with an English decimal point.
TEST_F(PayslipPdfTest, RatesArePlainNumbersAndOvertimeShowsHoursRateAndPremium) {
    Bulletin b = march();
    b.lignes = {ligne("Prime A", "prime", 100000, 1, 100000, 0), ligne("Prime B", "avantage", 8000, 12.5, 100000, 0),
                ligne("Rien", "normal", 0, 0, 0, 0), ligne("Taxe", "retenue", 1250000, 0.05, 0, 62500)};
    const QString plainRates = plain(render(b));
    EXPECT_TRUE(plainRates.contains(QStringLiteral("Prime A 100 000 FG 1 100 000 FG -"))) << plainRates.toStdString();
    EXPECT_TRUE(plainRates.contains(QStringLiteral("Prime B 8 000 FG 12,5 100 000 FG -")));
    EXPECT_TRUE(plainRates.contains(QStringLiteral("Rien 0 FG 0 - -")));
    EXPECT_TRUE(plainRates.contains(QStringLiteral("Taxe 1 250 000 FG 0,05 - 62 500 FG")));
    EXPECT_FALSE(plainRates.contains(QLatin1Char('%')));
    EXPECT_FALSE(plainRates.contains(QRegularExpression(QStringLiteral("\\d\\.\\d")))) << "no English decimal point";
    EXPECT_FALSE(plainRates.contains(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4}")))) << "no dotted date";
    struct Case {
        double hours, rate, pay;
        const char* printed;
    };
    for (const Case& c : {Case{50, 2000, 125000, "Heures sup 50 h 2 000 FG × 125 % 125 000 FG -"},
                          Case{10, 2000, 30000, "Heures sup 10 h 2 000 FG × 150 % 30 000 FG -"},
                          Case{2.5, 17045, 53267, "Heures sup 2,5 h 17 045 FG × 125 % 53 267 FG -"}}) {
        b.lignes = {ligne("Heures sup", "heures_sup", c.hours, c.rate, c.pay, 0)};
        const QString text = plain(render(b));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.printed))) << c.printed << "\n" << text.toStdString();
    }
}

// Every amount keeps its figures and its currency on one line, in every layout, even the net
// of a high salary in the narrow totals bar.
TEST_F(PayslipPdfTest, AnAmountNeverWrapsBeforeItsCurrency) {
    Bulletin b = march();
    b.lignes = {ligne("Salaire de base", "normal", 3520000, 1, 3520000, 0), ligne("Prime de rendement", "prime", 3520000, 1, 3520000, 0),
                ligne("Heures supplémentaires de nuit", "heures_sup", 60, 12500, 750000, 0),
                ligne("Avance sur salaire", "deduction", 3520000, 1, 0, 3520000)};
    b.totalBrut = 7790000;
    b.totalRetenues = 3520000;
    b.totalNet = 4270000;
    for (const BulletinTemplateDefinition& layout : BulletinTemplates::all()) {
        const QByteArray pdf = render(b, layout);
        poppler::toPng(pdf, renders::renderDir(QStringLiteral("hr")) + QStringLiteral("/bulletin_high_") + QString::number(layout.id), 60);
        const QStringList lines = poppler::text(pdf, true).normalized(QString::NormalizationForm_KC).split(QLatin1Char('\n'));
        bool net = false;
        for (const QString& raw : lines) {
            const QString line = poppler::squeeze(raw).trimmed();
            EXPECT_FALSE(line.startsWith(QStringLiteral("FG")) || line.endsWith(QStringLiteral(" 000"))) << layout.id << ": " << line.toStdString();
            net = net || line.contains(QStringLiteral("4 270 000 FG"));
        }
        EXPECT_TRUE(net) << layout.id;
    }
}

// Blocks without content are left out: the year to date when not above 0, the comment made of
// spaces, the engagement date and the bank when absent; an empty job prints "-".
TEST_F(PayslipPdfTest, EmptyFieldsLeaveTheirBlocksOut) {
    for (std::optional<double> ytd : {std::optional<double>(), std::optional<double>(0.0), std::optional<double>(-10.0)}) {
        Bulletin b = march();
        b.ytdNet = ytd;
        b.commentaire = QStringLiteral("   ");
        b.employe.dateEngagement.reset();
        b.employe.nomBanque = QString();
        b.employe.poste = QString();
        const QByteArray pdf = render(b);
        const QString text = plain(pdf);
        EXPECT_FALSE(text.contains(T("payslip_ytd")));
        EXPECT_FALSE(text.contains(heading("comment")));
        EXPECT_FALSE(text.contains(T("engagement_date")));
        EXPECT_FALSE(text.contains(T("bank")));
        EXPECT_FALSE(text.contains(heading("absences_and_leave")));
        EXPECT_TRUE(text.contains(T("position") + QStringLiteral(" -"))) << text.toStdString();
        checkEveryPage(pdf, {}, "empty fields");
    }
}

TEST_F(PayslipPdfTest, MoneyIsInTheShopsCurrencyAndGuineanFrancsWithoutOne) {
    Bulletin b = march();
    b.employe.boutique.remove(QStringLiteral("devise"));
    EXPECT_TRUE(plain(render(b)).contains(QStringLiteral("434 000 FG")));
    b.employe.boutique.insert(QStringLiteral("devise"), QStringLiteral("XOF"));
    const QString text = plain(render(b));
    EXPECT_FALSE(text.contains(QStringLiteral("434 000 FG")));
    EXPECT_TRUE(text.contains(QStringLiteral("434 000"))) << text.toStdString();
}

// A compact head narrows every gap from 20 to 14: between the key figures and the lines'
// heading it is 18 instead of 24.
TEST_F(PayslipPdfTest, ACompactHeadTightensTheGaps) {
    const auto gapBeforeLines = [&](BulletinHeaderVariant head) {
        BulletinTemplateDefinition layout = BulletinTemplates::byId(1);
        layout.header = head;
        const QList<poppler::Word> words = poppler::words(render(march(), layout));
        const double figures = poppler::word(words, T("status")).box.bottom();
        const double lines = poppler::word(words, heading("payroll_details").split(QLatin1Char(' ')).first()).box.top();
        return lines - figures;
    };
    EXPECT_NEAR(gapBeforeLines(BulletinHeaderVariant::standard) - gapBeforeLines(BulletinHeaderVariant::compact), 6.0, 0.5);
}

// Layout 4 draws the employee in a framed box: its heading sits 13 points in from the margin
// (the frame and the band's padding), against the margin itself in layout 1.
TEST_F(PayslipPdfTest, TheFramedLayoutBoxesTheEmployee) {
    const QString first = heading("employee_info").split(QLatin1Char(' ')).first();
    const double framed = poppler::word(poppler::words(render(march(), 4)), first).box.left();
    const double classic = poppler::word(poppler::words(render(march(), 1)), first).box.left();
    EXPECT_NEAR(classic, 48, 1.0);
    EXPECT_NEAR(framed, 48 + 1 + 12, 1.0);
}

TEST_F(PayslipPdfTest, TheInlineFiguresShowTheEmployeeHeadingOnce) {
    for (int layout : {3, 9}) {
        const QString text = plain(render(march(), layout));
        EXPECT_EQ(text.count(heading("employee_info")), 1) << layout;
        EXPECT_TRUE(text.contains(T("hours_worked_short") + QStringLiteral(" 176 h | ") + T("hours_sup_short") + QStringLiteral(" 60 h")))
            << text.toStdString();
    }
}

// On a narrow page the pills run out of width and the last ones wrap onto a second line.
TEST_F(PayslipPdfTest, PillsWrapOnANarrowPage) {
    BulletinTemplateDefinition layout = BulletinTemplates::byId(10);
    const auto lines = [&](double margin) {
        layout.marginHorizontal = margin;
        const QList<poppler::Word> words = poppler::words(render(march(), layout));
        QSet<int> tops;
        for (const char* key : {"hours_worked_short", "hours_sup_short", "paid_leave", "status"})
            tops.insert(qRound(poppler::word(words, T(key).split(QLatin1Char(' ')).last() + QLatin1Char(':')).box.top()));
        return tops.size();
    };
    EXPECT_LE(lines(48), 2);
    EXPECT_GT(lines(200), lines(48));
}

// A long payslip breaks between the lines' rows; the totals and the signatures stay whole on
// the page they start.
TEST_F(PayslipPdfTest, ALongPayslipBreaksBetweenRowsAndKeepsItsBlocksWhole) {
    Bulletin b = march();
    for (int i = 1; i <= 40; ++i) b.lignes.push_back(ligne(QStringLiteral("Prime n°%1").arg(i).toUtf8().constData(), "prime", 1000, 1, 1000, 0));
    const QByteArray pdf = render(b, 5);
    const int pages = poppler::info(pdf).pages;
    ASSERT_GE(pages, 2);
    checkEveryPage(pdf, {{pages, {QStringLiteral("Prime n°40"), T("net_payable"), T("signature_and_stamp")}}}, "long payslip");
    const QList<poppler::Word> words = poppler::words(pdf);
    const poppler::Word gains = poppler::word(words, T("total_gains").split(QLatin1Char(' ')).first());
    const poppler::Word net = poppler::word(words, T("net_payable").split(QLatin1Char(' ')).first());
    EXPECT_EQ(gains.page, net.page);
    for (int i = 1; i <= 40; ++i) EXPECT_EQ(all(words, QStringLiteral("n°%1").arg(i)).size(), 1) << "row " << i << " printed once";
}

// Printing goes behind the wait dialog to the print path; sharing under the payslip's name.
TEST_F(PayslipPdfTest, GeneratePrintsOrSharesBehindTheWaitDialog) {
    set(QStringLiteral("entreprises/E1"), docdb::Map{{"nom", "Kaloum SA"}, {"modele_bulletin", 6}});
    PdfBulletinApi api(sources(), world.http());
    RecordedWait wait;
    await(api.generate(march(), wait));
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_EQ(wait.calls, QStringList({"show", "close"}));
    EXPECT_TRUE(plain(printer->printed[0].bytes).contains(T("total_gains") + QStringLiteral(": 507 000 FG"))) << "layout 6's full bar";

    await(api.generate(march(), wait, true, BulletinTemplates::byId(2)));
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared[0].first, QStringLiteral("bulletin_03_2025_Awa Camara.pdf"));
    EXPECT_TRUE(plain(printer->shared[0].second).contains(QStringLiteral("03/2025")));

}

// A print step that fails closes the wait dialog and passes its error on.
TEST_F(PayslipPdfTest, AFailedPrintClosesTheWaitDialogAndPassesOn) {
    class FailingPrint : public RecordingPrintService {
    public:
        QCoro::Task<void> printDialog(pdf::LayoutCallback, QString, pdf::PageFormat, bool) override {
            throw dorvik::Error(dorvik::Code::Unavailable, QStringLiteral("print_error"), QStringLiteral("printer went away"));
            co_return;
        }
    };
    pdf::setPrintService(std::make_shared<FailingPrint>());
    PdfBulletinApi api(sources(), world.http());
    RecordedWait wait;
    EXPECT_EQ(refusalOf([&] { await(api.generate(march(), wait)); }), QStringLiteral("unavailable print_error"));
    EXPECT_EQ(wait.calls, QStringList({"show", "close"}));
}

// The logo comes from the shop copy, else from the shop's document as it is now.
TEST_F(PayslipPdfTest, TheLogoFallsBackOnTheShopsDocument) {
    PdfBulletinApi api(sources(), world.http());
    Bulletin b = march();
    EXPECT_FALSE(await(api.loadLogoBytes(b)).has_value());
    set(QStringLiteral("boutiques/B1"), docdb::Map{{"nom", "Boutique Kaloum"}, {"logo", QString::fromLatin1(pngBytes(Qt::red).toBase64())}});
    EXPECT_TRUE(await(api.loadLogoBytes(b)).has_value());
    b.employe.boutique.insert(QStringLiteral("logo"), QString::fromLatin1(pngBytes(Qt::blue).toBase64()));
    EXPECT_TRUE(await(api.loadLogoBytes(b)).has_value());
    b.employe.boutique.insert(QStringLiteral("logo"), QStringLiteral("not an image"));
    set(QStringLiteral("boutiques/B1"), docdb::Map{{"nom", "Boutique Kaloum"}, {"logo", "neither"}});
    EXPECT_FALSE(await(api.loadLogoBytes(b)).has_value()) << "nothing that decodes gives no logo";
}

// The picker's preview: the sample payslip of the shop, printed in the layout chosen.
TEST_F(PayslipPdfTest, TheSamplePayslipPrintsInTheChosenLayout) {
    Boutique shop;
    shop.id = QStringLiteral("B1");
    shop.nom = QStringLiteral("Boutique Kaloum");
    shop.adresse = QStringLiteral("Kaloum, Conakry");
    shop.entreprise = docdb::Map{{"id", "E1"}};
    const Bulletin sample = BulletinTemplateService(sources()).sampleBulletin(shop, 7);
    const QByteArray pdf = render(sample, 7);
    checkEveryPage(pdf,
                   {{1,
                     {QStringLiteral("Boutique Kaloum"), QStringLiteral("Kaloum, Conakry"), T("preview_employee_name"),
                      QStringLiteral("Mutuelle sante 2 500 000 FG 1 - 45 000 FG"), QStringLiteral("2 605 000 FG")}}},
                   "sample");
}

// Lines are stored in the language of the day they were made: the payroll's own labels print in
// the reader's language, a label typed by hand as it was typed.
TEST_F(PayslipPdfTest, ThePayrollsLabelsPrintInTheReadersLanguage) {
    Bulletin b = march();
    b.lignes = {ligne("Salaire de base (7/31 jours)", "normal", 310000, 0.23, 70000, 0),
                ligne("Absences non rémunérées (3 j)", "deduction", 16000, 3, 0, 48000),
                ligne("Impôt sur le revenu", "deduction", 310000, 1, 0, 25000), ligne("Prime de Noël", "prime", 5000, 1, 5000, 0)};
    AppTranslations::setLocale(AppTranslations::englishLocale);
    const QString english = plain(render(b));
    AppTranslations::setLocale(AppTranslations::fallbackLocale);
    for (const char* shown : {"Base salary (7/31 days)", "Unpaid absence (3 days)", "Income tax", "Prime de Noël"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(shown))) << shown << "\n" << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("Salaire de base")));

    b.lignes = {ligne("Base salary", "normal", 310000, 1, 310000, 0)};
    EXPECT_TRUE(plain(render(b)).contains(QStringLiteral("Salaire de base"))) << "an English label in a French reading";
    EXPECT_EQ(LigneBulletin::libelleShown("Salaire de base (x/31 jours)"), "Salaire de base (x/31 jours)");
}
