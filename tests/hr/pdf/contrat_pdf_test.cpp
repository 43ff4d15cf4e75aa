// The employment contract as its A4 PDF, read back: the title and wordings of each type, the
// values of the shop, the contract and the employee, their fallbacks, and the print path.
#include "foundation/money.h"
#include "hr/rh_contrat_pdf_service.h"
#include "payslip_pdf_fixture.h"
#include "support/french_words_cases.h"
#include "support/png_bytes.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"

namespace {

using docdb::Map;

// Each test changes a field or two of the stock shop, contract or employee, builds the PDF with
// pdfOf, flattens its text with flat and looks for French phrases with expectIn. The checks thus
// cover what a reader would see on the page, not the service's internal values.
class ContratPdfTest : public PayslipPdfFixture {
protected:
    RhContratPdfService service() { return RhContratPdfService(sources()); }

    // The last part of the address, "Conakry", is the town that the contract's wording picks up.
    static Boutique shop(const QString& devise = QStringLiteral("GNF")) {
        Boutique b;
        b.id = QStringLiteral("B1");
        b.nom = QStringLiteral("Boutique Kaloum");
        b.adresse = QStringLiteral("Rue 5, Kaloum, Conakry");
        b.entreprise = Map{{"id", "E1"}, {"entreprise", "Kaloum Négoce SA"}};
        b.devise = devise;
        b.titreGerant = QStringLiteral("Gérant");
        b.nomGerant = QStringLiteral("Mamadou Diallo");
        return b;
    }
    // Several values differ on purpose from awaFile: salary 1500000 against 900000, "Caissière"
    // against "Vendeuse", "Awa (copie)" against "Awa Camara". The printed text then tells which
    // source was used. The effective date plus 6 months gives the end date 15/09/2025.
    static ContratEmployer contrat(std::optional<QString> type = QStringLiteral("CDD")) {
        ContratEmployer c;
        c.id = QStringLiteral("c1");
        c.employerId = QStringLiteral("e1");
        c.entrepriseId = QStringLiteral("E1");
        c.dateEffet = QDateTime(QDate(2025, 3, 15), QTime(9, 30));
        c.typeContrat = std::move(type);
        c.dureeMois = 6;
        c.salaireBase = 1500000;
        c.poste = QStringLiteral("Caissière");
        c.tempsTravail = QStringLiteral("Temps plein");
        c.employer = Map{{"id", "e1"}, {"nom", "Awa (copie)"}, {"photo", docdb::Value()}};
        return c;
    }
    static Employer awaFile() {
        Employer e;
        e.id = QStringLiteral("e1");
        e.nom = QStringLiteral("Awa Camara");
        e.poste = QStringLiteral("Vendeuse");
        e.salaireBase = 900000;
        e.dateNaissance = QDateTime(QDate(1994, 7, 2), QTime(0, 0));
        e.lieuNaissance = QStringLiteral("Kindia");
        e.nationalite = QStringLiteral("Sénégalaise");
        e.numeroPieceIdentite = QStringLiteral("GN-778812");
        e.numeroSecuriteSociale = QStringLiteral("CNSS-4411");
        return e;
    }
    // Leaving out the last argument gives Awa's file; passing std::nullopt means there is no
    // employee file at all.
    QByteArray pdfOf(const Boutique& s, const ContratEmployer& c, std::optional<Employer> e = awaFile()) {
        return await(service().generatePdf(s, c, std::move(e)));
    }
    // The whole text on one line: the paragraphs wrap wherever the page makes them.
    static QString flat(const QByteArray& pdf) {
        // NFKC turns compatibility characters such as no-break spaces and ligatures into their
        // plain forms, so the expected phrases can be typed normally. Line feeds and the form feed
        // between pages then become spaces, which lets a sentence match even when it runs over a
        // page break.
        QString t = poppler::text(pdf, false).normalized(QString::NormalizationForm_KC);
        t.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar(0x0C), QLatin1Char(' '));
        return poppler::squeeze(t);
    }
    static void expectIn(const QString& text, const QStringList& present, const QStringList& absent = {}) {
        // On failure the message shows the text near the phrase's first 12 characters, from 20
        // characters earlier. When even those are missing, indexOf gives -1, the start is clamped
        // from -21 to 0, and the excerpt shows the beginning of the document.
        for (const QString& p : present)
            EXPECT_TRUE(text.contains(p)) << "missing: " << p.toStdString() << "\nnear: " << text.mid(std::max<qsizetype>(0, text.indexOf(p.left(12)) - 20), p.size() + 60).toStdString();
        for (const QString& a : absent) EXPECT_FALSE(text.contains(a)) << "present: " << a.toStdString();
    }
};

// Stops before the date so that it can serve both ways: completed with the dates for a fixed term,
// and as it stands to prove the wording absent from the other types.
const QString kFixedTerm = QStringLiteral("est à durée déterminée et prend effet à partir du");
const QString kOpenEnded = QStringLiteral("conclu pour une durée indéterminée et prend effet à partir du 15/03/2025.");

}  // namespace

TEST_F(ContratPdfTest, EachTypeHasItsTitleAndItsArticleTwo) {
    struct Case {
        std::optional<QString> type;
        QString title;
        bool fixedTerm;
    };
    const QString cddTitle = QStringLiteral("CONTRAT DE TRAVAIL A DUREE DETERMINEE (CDD)");
    // Case doesn't matter for "cdd", and types other than CDD get the open-ended article. With no
    // type, the title is followed directly by "ENTRE LES SOUSSIGNES", which shows that no empty
    // brackets are printed.
    for (const Case& c : {Case{QStringLiteral("CDD"), cddTitle, true}, Case{QStringLiteral("cdd"), cddTitle, true},
                          Case{QStringLiteral("CDI"), QStringLiteral("CONTRAT DE TRAVAIL (CDI)"), false},
                          Case{QStringLiteral("CTT"), QStringLiteral("CONTRAT DE TRAVAIL (CTT)"), false},
                          Case{QStringLiteral("Stage"), QStringLiteral("CONTRAT DE TRAVAIL (Stage)"), false},
                          Case{std::nullopt, QStringLiteral("CONTRAT DE TRAVAIL ENTRE LES SOUSSIGNES"), false}}) {
        SCOPED_TRACE(c.type.value_or(QStringLiteral("(none)")).toStdString());
        const QString text = flat(pdfOf(shop(), contrat(c.type)));
        expectIn(text, {c.title});
        // The stock contract has a duration of 6 months whatever its type, so the open-ended cases
        // also prove that this duration is ignored for them.
        if (c.fixedTerm)
            expectIn(text,
                     {kFixedTerm + QStringLiteral(" 15/03/2025 jusqu'au 15/09/2025."),
                      QStringLiteral("le service et le contrat termineront le 15/09/2025.")},
                     {kOpenEnded});
        else
            expectIn(text, {kOpenEnded}, {kFixedTerm, QStringLiteral("DETERMINEE")});
    }
    // A fixed term without duration nor planned end: "—" in both places.
    ContratEmployer open = contrat();
    open.dureeMois.reset();
    open.dateFinPrevue.reset();
    expectIn(flat(pdfOf(shop(), open)),
             {QStringLiteral("15/03/2025 jusqu'au —."), QStringLiteral("termineront le —.")});
}

TEST_F(ContratPdfTest, WorkingTimeGivesTheWeeklyHoursAndTheAddressTheTown) {
    struct Hours {
        std::optional<QString> tempsTravail;
        int hours;
    };
    // Only "Temps partiel" gives 24 hours. The near miss "Temps partagé" and a missing value both
    // give 48.
    for (const Hours& h : {Hours{QStringLiteral("Temps partiel"), 24}, Hours{QStringLiteral("Temps plein"), 48},
                           Hours{QStringLiteral("Temps partagé"), 48}, Hours{std::nullopt, 48}}) {
        SCOPED_TRACE(h.tempsTravail.value_or(QStringLiteral("(none)")).toStdString());
        ContratEmployer c = contrat();
        c.tempsTravail = h.tempsTravail;
        Employer e = awaFile();
        // The file's own working time is cleared so that only the contract's value, or its
        // absence, decides the hours.
        e.tempsTravail.reset();
        expectIn(flat(pdfOf(shop(), c, e)), {QStringLiteral("durée de travail de %1 heures effectives").arg(h.hours)});
    }
    struct Town {
        std::optional<QString> address;
        QString town, seat;
    };
    // The town is the part after the last comma, or the whole address when there is no comma. An
    // address of commas and blanks falls back to "Conakry" for the town while the seat still
    // prints what was entered; no address gives a dash for both.
    for (const Town& t : {Town{QStringLiteral("Rue 5, Kaloum, Conakry"), QStringLiteral("Conakry"), QStringLiteral("Rue 5, Kaloum, Conakry")},
                          Town{QStringLiteral("Kaloum"), QStringLiteral("Kaloum"), QStringLiteral("Kaloum")},
                          Town{QStringLiteral(", , "), QStringLiteral("Conakry"), QStringLiteral(",")},
                          Town{std::nullopt, QStringLiteral("—"), QStringLiteral("—")}}) {
        SCOPED_TRACE(t.address.value_or(QStringLiteral("(none)")).toStdString());
        Boutique s = shop();
        s.adresse = t.address;
        const QString text = flat(pdfOf(s, contrat()));
        // The same town must appear in three places: the place of work, the labour court and the
        // place of signing. The signing date is the contract's effective date.
        expectIn(text, {QStringLiteral("siège social à ") + t.seat, QStringLiteral("exercera ses fonctions à %1 et tous").arg(t.town),
                        QStringLiteral("Tribunal du Travail de %1.").arg(t.town),
                        QStringLiteral("Fait en (4) copies originales à %1, le 15/03/2025.").arg(t.town)});
    }
}

TEST_F(ContratPdfTest, TheRemunerationListsTheAllowancesAboveZeroAndTheGrossInWords) {
    // Without an employee file there are no allowances, so the gross equals the contract's base
    // salary and no "Prime de" line appears.
    const QString gnf = flat(pdfOf(shop(), contrat(), std::nullopt));
    expectIn(gnf,
             {QStringLiteral("• Salaire de base : ") + Money::moneyFormat(docdb::Value(qint64(1500000)), QStringLiteral("GNF")),
              QStringLiteral("Un salaire brut de %1 (un million cinq cent mille GNF).")
                  .arg(Money::moneyFormat(docdb::Value(qint64(1500000)), QStringLiteral("GNF")))},
             {QStringLiteral("Prime de")});

    Employer e = awaFile();
    e.primeTransport = 100000;
    e.primeLogement = 50000;
    const QString with = flat(pdfOf(shop(), contrat(), e));
    // indexOf gives -1 for a missing line, so the two order checks below also fail when either
    // allowance isn't printed.
    const qsizetype transport = with.indexOf(QStringLiteral("• Prime de Transport : ") + Money::moneyFormat(docdb::Value(qint64(100000)), QStringLiteral("GNF")));
    const qsizetype housing = with.indexOf(QStringLiteral("• Prime de Logement : ") + Money::moneyFormat(docdb::Value(qint64(50000)), QStringLiteral("GNF")));
    EXPECT_GT(transport, with.indexOf(QStringLiteral("• Salaire de base")));
    EXPECT_GT(housing, transport);
    EXPECT_FALSE(with.contains(QStringLiteral("Cherté de vie")));
    // 1500000 + 100000 + 50000 = 1650000: the base is the contract's, not the 900000 of the
    // employee's file.
    expectIn(with, {QStringLiteral("Un salaire brut de ") + Money::moneyFormat(docdb::Value(qint64(1650000)), QStringLiteral("GNF"))});

    // In a cents currency the words say the units, then the cents.
    ContratEmployer usd = contrat();
    // Amounts are held in the currency's smallest unit: 150050 in USD is 1500 dollars and 50
    // cents. The phrase that must be absent is how the words would start if the cents were read as
    // whole dollars.
    usd.salaireBase = 150050;
    const QString dollars = flat(pdfOf(shop(QStringLiteral("USD")), usd, std::nullopt));
    expectIn(dollars,
             {Money::moneyFormat(docdb::Value(qint64(150050)), QStringLiteral("USD")),
              QStringLiteral("(mille cinq cents dollars et cinquante cents).")},
             {QStringLiteral("cent cinquante mille")});
}

TEST_F(ContratPdfTest, TheGrossOfTheTableIsWrittenInFrenchWords) {
    for (const FrenchWordsCase& w : kFrenchWordsCases) {
        SCOPED_TRACE(w.amount);
        ContratEmployer c = contrat();
        c.salaireBase = w.amount;
        // With no employee file nothing is added to the base, so the gross is exactly the table's
        // amount.
        expectIn(flat(pdfOf(shop(), c, std::nullopt)),
                 {QStringLiteral("Un salaire brut de %1 (%2 GNF).")
                      .arg(Money::moneyFormat(docdb::Value(w.amount), QStringLiteral("GNF")), QString::fromUtf8(w.words))});
    }
}

TEST_F(ContratPdfTest, TheSignatoryAndTheEmployeeFallBackWhenBlank) {
    Boutique unnamed = shop();
    // A name made only of spaces counts as blank: the title stands alone, without a second comma
    // and name after it.
    unnamed.nomGerant = QStringLiteral("  ");
    const QString noName = flat(pdfOf(unnamed, contrat()));
    expectIn(noName, {QStringLiteral("représentée par Gérant, officiellement autorisée")});
    // The employer's block: label, title, the words to sign under, then "—" for the name.
    expectIn(noName, {QStringLiteral("L'EMPLOYEUR")});

    Boutique untitled = shop();
    // A missing title is replaced by "Directeur Général", and the manager's name still follows it.
    untitled.titreGerant = QString();
    expectIn(flat(pdfOf(untitled, contrat())), {QStringLiteral("représentée par Directeur Général, Mamadou Diallo, officiellement")});

    // Without the employee's file: the contract's copy of the name and the fallbacks.
    const QString noFile = flat(pdfOf(shop(), contrat(), std::nullopt));
    // Birth date, birthplace and identity number each become a dash, while the nationality falls
    // back to "Guinéenne".
    expectIn(noFile, {QStringLiteral("Awa (copie) né le — à —, de nationalité Guinéenne, titulaire de la carte d'identité nationale N°— qui")});
    const QString file = flat(pdfOf(shop(), contrat()));
    expectIn(file, {QStringLiteral("Awa Camara né le 02/07/1994 à Kindia, de nationalité Sénégalaise"), QStringLiteral("nationale N°GN-778812 qui")});
    Employer noId = awaFile();
    // An empty identity number is treated as missing, and the social security number takes its
    // place.
    noId.numeroPieceIdentite = QStringLiteral("");
    expectIn(flat(pdfOf(shop(), contrat(), noId)), {QStringLiteral("nationale N°CNSS-4411 qui")});

    // The contract's job title as written, empty included; none gives the file's.
    ContratEmployer emptyPoste = contrat();
    // An empty string still counts as a value here, unlike the identity number above: the job
    // title is left out of the sentence rather than taken from the file. Only reset(), used just
    // below, lets "Vendeuse" through.
    emptyPoste.poste = QString();
    expectIn(flat(pdfOf(shop(), emptyPoste)), {QStringLiteral("assurer les fonctions de selon la classification")}, {QStringLiteral("Vendeuse")});
    ContratEmployer noPoste = contrat();
    noPoste.poste.reset();
    expectIn(flat(pdfOf(shop(), noPoste)), {QStringLiteral("assurer les fonctions de Vendeuse selon")});
}

TEST_F(ContratPdfTest, EveryPageIsWholeWithItsSections) {
    Boutique s = shop();
    s.telephone = QStringLiteral("620112233");
    // The signature image travels in the shop as base64 text of a PNG.
    s.signature = QString::fromLatin1(pngBytes(Qt::darkBlue, QSize(300, 120)).toBase64());
    Employer e = awaFile();
    e.primeTransport = 100000;
    e.primeChertevie = 75000;
    e.primeLogement = 50000;
    const QByteArray pdf = pdfOf(s, contrat(), e);
    // Writes the pages out as images to look at; the checks below use the PDF itself.
    poppler::toPng(pdf, renders::renderDir(QStringLiteral("hr")) + QStringLiteral("/contrat_cdd"), 60);
    const poppler::Info info = poppler::info(pdf);
    // The page checks below name page 1 and the last page separately, so with a single page both
    // entries would mean the same one.
    ASSERT_GE(info.pages, 2);
    // A4 portrait in points: 210 mm / 25.4 × 72 = 595.28, and 297 mm gives 841.89.
    EXPECT_NEAR(info.pageSize.width(), 595.28, 0.5);
    EXPECT_NEAR(info.pageSize.height(), 841.89, 0.5);
    checkEveryPage(pdf,
                   {{1, {QStringLiteral("Kaloum Négoce SA"), QStringLiteral("Téléphone : 620112233"),
                         QStringLiteral("CONTRAT DE TRAVAIL A DUREE DETERMINEE (CDD)"), QStringLiteral("ENTRE LES SOUSSIGNES :"),
                         QStringLiteral("D'UNE PART"), QStringLiteral("D'AUTRE PART"), QStringLiteral("ARTICLE 1er")}},
                    {info.pages, {QStringLiteral("L'EMPLOYEUR"), QStringLiteral("L'EMPLOYE"),
                                  QStringLiteral("« Lu et approuvé »"), QStringLiteral("Mamadou Diallo")}}},
                   "contract");
    const QString text = flat(pdf);
    // The count starts at 2 because the first article is headed "ARTICLE 1er" and is checked with
    // page 1.
    for (int n = 2; n <= 13; ++n) EXPECT_TRUE(text.contains(QStringLiteral("Article %1 :").arg(n))) << n;
    // One for each signatory, the employer and the employee.
    EXPECT_EQ(text.count(QStringLiteral("« Lu et approuvé »")), 2);
}

TEST_F(ContratPdfTest, ThePrintPathGetsTheBytesAsTheyAreUnderTheFileName) {
    auto printer = std::make_shared<RecordingPrintService>();
    // The recorder proposes landscape, unlike the portrait contract, so a PDF laid out again for
    // the printer would not match the original bytes.
    printer->proposed = pdf::PageFormat::a4Landscape();
    pdf::setPrintService(printer);
    const QByteArray pdf = pdfOf(shop(), contrat());
    await(service().printOrShare(pdf, QStringLiteral("contrat_Awa Camara.pdf")));
    // The print service is shared beyond this test, so it is reset before the ASSERT, which would
    // leave the function on failure. The local variable pdf doesn't hide the namespace here,
    // because a name before :: is looked up only among namespaces and types.
    pdf::setPrintService(nullptr);
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_EQ(printer->printed.front().jobName, QStringLiteral("contrat_Awa Camara.pdf"));
    EXPECT_EQ(printer->printed.front().bytes, pdf) << "the A4 contract, whatever the printer proposes";
}
