// The lease as its A4 PDF, read back: who the lessor is, the money and its words, the numbering
// of the optional articles, the city of signature and the share path.
#include "foundation/money.h"
#include "real_estate/immobilier_contrat_pdf_service.h"
#include "real_estate_pdf_fixture.h"
#include "support/french_words_cases.h"
#include "support/png_bytes.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"

namespace {

// Builds the lease with the PDF service and looks for phrases in the text read back from it. In
// expectIn the first list must be found and the second, when given, must be absent.
class ImmobilierContratPdfTest : public RealEstatePdfFixture {
protected:
    // Returns the PDF's text flattened, so an expected phrase may run over several printed lines.
    QString leaseText(const Boutique& s, const ContratLocation& c) {
        return flat(await(ImmobilierContratPdfService(sources()).generatePdf(s, c)));
    }
};

}  // namespace

// Checks the lessor's identity in three forms: no owner, an owner stored in the property, and an
// owner stored in the lease itself. The shop acts as lessor only in the first.
TEST_F(ImmobilierContratPdfTest, WithoutOwnerTheShopLetsAsManagerAndAnOwnerSignsAlone) {
    // Title and name of the manager hold only spaces, which must count as missing: the contract
    // says "représentée par Le Gérant" and adds no name. The signature is a real PNG in base64, so
    // the stamp can be counted among the images.
    Boutique blank = shop();
    blank.titreGerant = QStringLiteral("  ");
    blank.nomGerant = QStringLiteral(" ");
    blank.signature = QString::fromLatin1(pngBytes(Qt::darkBlue, QSize(300, 120)).toBase64());
    const QByteArray managed = await(ImmobilierContratPdfService(sources()).generatePdf(blank, bail()));
    const QString text = flat(managed);
    expectIn(text,
             {QStringLiteral("Boutique Kaloum, agissant en qualité de gestionnaire / mandataire du propriétaire, représentée par Le "
                             "Gérant, domiciliée à Rue 5, Kaloum, Conakry, téléphone : 620112233, ci-après dénommée « LE BAILLEUR »"),
              QStringLiteral("Awa Camara, domicilié(e) à Kipé, téléphone : 622000111, titulaire de la carte d'identité nationale n° "
                             "GN-778812, ci-après dénommé « LE LOCATAIRE »"),
              // The blocks side by side read across: the lessor's title and name, then the tenant's.
              QStringLiteral("LE BAILLEUR LE LOCATAIRE Le Gérant « Lu et approuvé » « Lu et approuvé » Awa Camara —")});
    // The stamp is drawn for the shop as lessor.
    EXPECT_GE(imageCount(managed), 2) << "the logo and the shop's stamp";

    // The owner is placed inside the property's map here; the noPhone lease below uses the lease's
    // own field. Both lead to the owner's wording.
    ContratLocation owned = bail();
    owned.bien.insert(QStringLiteral("proprietaire"), docdb::Map{{"prenom", "Ibrahima"}, {"nom", "Sow"}, {"telephone", "628445566"}});
    const QByteArray byOwner = await(ImmobilierContratPdfService(sources()).generatePdf(blank, owned));
    // The owner is reached on his own phone, never the managing shop's.
    expectIn(flat(byOwner),
             {QStringLiteral("Ibrahima Sow, propriétaire du bien objet des présentes, domicilié(e) à Rue 5, Kaloum, Conakry, joignable au "
                             "628445566, ci-après dénommé « LE BAILLEUR »"),
              QStringLiteral("LE BAILLEUR LE LOCATAIRE « Lu et approuvé » « Lu et approuvé » Ibrahima Sow Awa Camara")},
             {QStringLiteral("Le Gérant"), QStringLiteral("gestionnaire")});
    EXPECT_EQ(imageCount(byOwner), 1) << "the logo alone: an owner signs without the shop's stamp";

    // Without a phone the whole "joignable au" clause goes, and the sentence runs from the address
    // straight to "ci-après".
    ContratLocation noPhone = bail();
    noPhone.proprietaire = docdb::Map{{"prenom", "Mariama"}, {"nom", "Diallo"}};
    expectIn(flat(await(ImmobilierContratPdfService(sources()).generatePdf(blank, noPhone))),
             {QStringLiteral("Mariama Diallo, propriétaire du bien objet des présentes, domicilié(e) à Rue 5, Kaloum, Conakry, ci-après")},
             {QStringLiteral("joignable au")});
}

// The words agree as French does: "deux cent mille", "deux millions", the unit after the units.
TEST_F(ImmobilierContratPdfTest, RentPerPeriodAndTotalAreInMoneyAndFrenchWords) {
    // The rent is 1,200,000 a month without charges: 3 months make 3,600,000 per period and 12
    // months make 14,400,000 for the contract. The lease takes effect on 01/03/2025 and its last
    // day, 28/02/2026, is included.
    const QString text = leaseText(shop(), bail());
    expectIn(text,
             {QStringLiteral("Le loyer mensuel est fixé à 1 200 000 FG (un million deux cent mille GNF)."),
              QStringLiteral("Le montant total dû par période de paiement (tous les 3 mois) s'élève à 3 600 000 FG (trois millions six "
                             "cent mille GNF), loyer et charges comprises."),
              QStringLiteral("le montant contractuel total est de 14 400 000 FG (quatorze millions quatre cent mille GNF)."),
              QStringLiteral("Le loyer et les charges sont payables tous les 3 mois, à terme échu"),
              QStringLiteral("pour une durée de 12 (douze) mois, prenant effet le 01/03/2025 et expirant le 28/02/2026 inclus")},
             {QStringLiteral("charges locatives mensuelles")});

    // A frequency above the duration bills the whole duration at once.
    ContratLocation shortLease = bail();
    shortLease.duree = 2;
    // Six months per period against a duration of two: only two are billed, 2 x (1,200,000 +
    // 100,000) = 2,600,000.
    shortLease.periodicitePaiementMois = 6;
    shortLease.chargesMensuelles = 100000;
    expectIn(leaseText(shop(), shortLease),
             {QStringLiteral("Les charges locatives mensuelles sont fixées à 100 000 FG (cent mille GNF)."),
              QStringLiteral("s'élève à 2 600 000 FG (deux millions six cent mille GNF)")});

    // A cents currency: the amounts in currency units, the cents in words apart.
    ContratLocation dollars = bail();
    // Amounts are held in the currency's smallest unit, so 150050 is 1,500 dollars and 50 cents.
    // Printing the raw figure "150 050" would be wrong by a factor of 100, hence the excluded
    // phrase.
    dollars.loyerMensuel = 150050;
    expectIn(leaseText(shop(QStringLiteral("USD")), dollars),
             {QStringLiteral("1 500,50 $ (mille cinq cents dollars et cinquante cents)")}, {QStringLiteral("150 050")});
}

// Runs the shared table of amounts through the rent sentence. The figures come from moneyFormat
// itself, so a failure here points to the words or the sentence around them, and the trace names
// the amount.
TEST_F(ImmobilierContratPdfTest, TheRentOfTheTableIsWrittenInFrenchWords) {
    for (const FrenchWordsCase& w : kFrenchWordsCases) {
        SCOPED_TRACE(w.amount);
        ContratLocation lease = bail();
        lease.loyerMensuel = w.amount;
        expectIn(leaseText(shop(), lease),
                 {QStringLiteral("Le loyer mensuel est fixé à %1 (%2 GNF).")
                      .arg(Money::moneyFormat(docdb::Value(w.amount), QStringLiteral("GNF")), QString::fromUtf8(w.words))});
    }
}

// The base contract ends at article 14. Deposit, agency fee and special conditions each add one
// when present, so with all three the last is 14 + 3 = 17. The deposit comes before the fee, and
// both come before the inventory article.
TEST_F(ImmobilierContratPdfTest, DepositAndAgencyFeeShiftTheArticlesThatFollow) {
    struct Case {
        qint64 caution, frais;
        bool conditions;
        QStringList present, absent;
    };
    const QString etat = QStringLiteral(" : ÉTAT DES LIEUX");
    // The first case also rules out "Article 15", which proves that nothing follows article 14. In
    // the third the fee takes number 6 because no deposit precedes it.
    const Case cases[] = {
        {0, 0, false, {QStringLiteral("Article 6") + etat, QStringLiteral("Article 14 : RÈGLEMENT DES DIFFÉRENDS")},
         {QStringLiteral("DÉPÔT DE GARANTIE"), QStringLiteral("FRAIS D'AGENCE"), QStringLiteral("Article 15")}},
        {500000, 0, false,
         {QStringLiteral("Article 6 : DÉPÔT DE GARANTIE (CAUTION)"), QStringLiteral("500 000 FG (cinq cent mille GNF)"),
          QStringLiteral("Article 7") + etat},
         {QStringLiteral("FRAIS D'AGENCE")}},
        {0, 200000, false, {QStringLiteral("Article 6 : FRAIS D'AGENCE"), QStringLiteral("Article 7") + etat}, {QStringLiteral("CAUTION")}},
        {500000, 200000, true,
         {QStringLiteral("Article 6 : DÉPÔT"), QStringLiteral("Article 7 : FRAIS D'AGENCE"), QStringLiteral("Article 8") + etat,
          QStringLiteral("Article 15 : CONDITIONS PARTICULIÈRES Pas d'animaux."), QStringLiteral("Article 16 : ÉLECTION DE DOMICILE"),
          QStringLiteral("Article 17 : RÈGLEMENT DES DIFFÉRENDS")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caution << " " << c.frais);
        ContratLocation lease = bail();
        lease.caution = c.caution;
        lease.fraisAgence = c.frais;
        // The text is padded with spaces, yet the expected phrase has it directly after the
        // heading. Left unset in the other cases, the field adds no article.
        if (c.conditions) lease.conditionsParticulieres = QStringLiteral("  Pas d'animaux.  ");
        expectIn(leaseText(shop(), lease), c.present, c.absent);
    }
}

// The city is used twice, for the place of signature and for the competent courts, and both must
// agree. It is looked for in the property's address, then in the shop's, and last comes the
// default Conakry.
TEST_F(ImmobilierContratPdfTest, TheCityIsTheAddressLastPartAndAFreeKindPrintsAsStored) {
    struct Case {
        docdb::Map changes;
        QString city;
    };
    // An address of one part is used whole, spaces included. Null parts, or a string of commas and
    // blanks, give no city at all, and the search moves on to the shop's address.
    const Case cases[] = {
        {{}, QStringLiteral("Ratoma")},
        {{{"adresse", "Cité Chemin de fer"}, {"quartier", docdb::Value()}, {"ville", docdb::Value()}}, QStringLiteral("Cité Chemin de fer")},
        {{{"adresse", docdb::Value()}, {"quartier", docdb::Value()}, {"ville", docdb::Value()}}, QStringLiteral("Conakry")},
        {{{"adresse", " , ,"}, {"quartier", docdb::Value()}, {"ville", docdb::Value()}}, QStringLiteral("Conakry")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.city.toStdString());
        ContratLocation lease = bail();
        // Inserting overwrites the key, so a null value stays in the map as null. The leases
        // further down remove the keys instead; both must read as no address.
        for (const auto& [k, v] : c.changes) lease.bien.insert(k, v);
        expectIn(leaseText(shop(), lease),
                 {QStringLiteral("à ") + c.city + QStringLiteral(", le 05/03/2025."),
                  QStringLiteral("juridictions de l'ordre judiciaire de ") + c.city + QStringLiteral(", et notamment")});
    }
    // Without a property address, the shop's: here "Conakry" is its last part.
    Boutique elsewhere = shop();
    // The usual shop's address ends in Conakry, which is also the default, so it cannot show which
    // of the two was used. Kindia can.
    elsewhere.adresse = QStringLiteral("Centre, Kindia");
    ContratLocation noAddress = bail();
    for (const char* k : {"adresse", "quartier", "ville"}) noAddress.bien.remove(QString::fromUtf8(k));
    noAddress.bien.insert(QStringLiteral("type"), QStringLiteral("Case en banco"));
    expectIn(leaseText(elsewhere, noAddress), {QStringLiteral("à Kindia, le 05/03/2025."), QStringLiteral("• Nature : Case en banco")},
             {QStringLiteral("• Adresse")});
    // Neither address: the shop's "—" is no city.
    Boutique nowhere = shop();
    // The missing address prints as a dash in the lessor's line, and that dash must not be taken
    // for the city.
    nowhere.adresse.reset();
    expectIn(leaseText(nowhere, noAddress), {QStringLiteral("à Conakry, le 05/03/2025."), QStringLiteral("• Le Bailleur : —")});
}

// Turns on the three optional articles to get the longest form of the contract, then checks its
// pages from first to last before sending it to the share sheet.
TEST_F(ImmobilierContratPdfTest, TheLeaseRendersWholeAndLeavesThroughTheShareSheet) {
    ContratLocation lease = bail();
    lease.caution = 500000;
    lease.fraisAgence = 200000;
    lease.conditionsParticulieres = QStringLiteral("Peinture à la charge du locataire.");
    ImmobilierContratPdfService service(sources());
    const QByteArray pdf = await(service.generatePdf(shop(), lease));
    // Leaves a picture of the pages for people to look at; no check depends on it.
    poppler::toPng(pdf, renders::renderDir(QStringLiteral("real_estate")) + QStringLiteral("/contrat_bail"), 60);
    const poppler::Info info = poppler::info(pdf);
    // An assertion, since the checks below treat the first and last pages as different ones.
    ASSERT_GE(info.pages, 2);
    // The width of A4 in points: 210 mm / 25.4 x 72 is about 595.28.
    EXPECT_NEAR(info.pageSize.width(), 595.28, 0.5);
    expectClean(pdf, 1,
                {QStringLiteral("CONTRAT DE BAIL EN LOCATION"), QStringLiteral("République de Guinée"), QStringLiteral("CTR202500001"),
                 QStringLiteral("ENTRE LES SOUSSIGNÉS :"), QStringLiteral("D'UNE PART"), QStringLiteral("D'AUTRE PART")});
    // Pages count from 1, so info.pages is the last one, where both signature blocks must stand.
    expectClean(pdf, info.pages, {QStringLiteral("LE BAILLEUR"), QStringLiteral("LE LOCATAIRE")});
    // Covers the pages between first and last; for a contract of two pages the loop does nothing.
    for (int p = 2; p < info.pages; ++p) expectClean(pdf, p, {});

    auto printer = std::make_shared<RecordingPrintService>();
    // The local variable pdf does not hide the namespace, because a name before :: is looked up
    // among namespaces and types only.
    pdf::setPrintService(printer);
    await(service.shareOrPrint(ImmobilierContratPdfService::fileName(lease), pdf));
    // The print service is global, so it is cleared before the assertions: a failing one returns
    // at once and would leave the recorder in place for later tests. The test's own pointer keeps
    // the recorder readable.
    pdf::setPrintService(nullptr);
    ASSERT_EQ(printer->shared.size(), 1u);
    // The file is named after the lease's reference, and the bytes shared are the ones generated
    // above, not a second rendering.
    EXPECT_EQ(printer->shared.front().first, QStringLiteral("CTR202500001.pdf"));
    EXPECT_EQ(printer->shared.front().second, pdf);
}
