// The rent invoice as its A4 PDF, read back: its rows from the stored or inferred split, paid
// and unpaid totals, the period text, the shop's latest settings, the words' language, cents
// currencies; and the invoice sheet's number, print and download.
#include "foundation/local_keys.h"
#include "real_estate/immobilier_facture_pdf_service.h"
#include "real_estate/immobilier_recu_service.h"
#include "real_estate_pdf_fixture.h"
#include "support/french_words_cases.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"

namespace {

// Holds the sample rent and the ways of reading its invoice. A test alters one sample value,
// renders through invoice, then compares whole lines from lines when row order or an exact amount
// matters, or searches the inherited flat text when a phrase may wrap on the page.
class ImmobilierFacturePdfTest : public RealEstatePdfFixture {
protected:
    // Rent and charges add up to 1 500 000, the default amount of paidRent, so a split inferred
    // from this lease leaves no remainder row. Change one of the three figures and the expected
    // rows change with it.
    static ContratLocation lease() {
        ContratLocation c = bail();
        c.loyerMensuel = 1200000;
        c.chargesMensuelles = 300000;
        return c;
    }
    // The due date (1 March), the payment date (2 March) and the fixture's clock (5 March) all
    // differ, so a printed date tells which of them was used. The stored split is left unset here;
    // tests that need one fill montantLoyer and montantCharges themselves.
    static TransactionImmobiliere paidRent(qint64 montant = 1500000) {
        TransactionImmobiliere t;
        t.id = QStringLiteral("t1");
        t.reference = QStringLiteral("TRX202500007");
        t.bien = bien();
        t.locataire = locataire();
        t.type = TypeTransaction::loyer;
        t.montant = montant;
        t.statut = StatutTransaction::paye;
        t.datePrevue = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
        t.datePaiement = QDateTime(QDate(2025, 3, 2), QTime(15, 0));
        t.periodeDebut = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
        t.periodeFin = QDateTime(QDate(2025, 3, 31), QTime(0, 0));
        t.numeroCommande = QStringLiteral("CMD-0042");
        return t;
    }
    // The amount argument is taken from the transaction itself, so the two cannot disagree. The
    // label stays empty unless a test is about the period text.
    QByteArray invoice(const Boutique& s, const TransactionImmobiliere& t, std::optional<QString> label = std::nullopt,
                       const ContratLocation& c = lease()) {
        return await(ImmobilierFacturePdfService(sources(), TestWorld::kv()).generatePdf(s, c, t.montant, std::nullopt, label, t));
    }
    // The page's lines as laid out, blanks collapsed: one table row a line.
    static QStringList lines(const QByteArray& pdf) {
        QStringList out;
        for (const QString& l : poppler::text(pdf, true).split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty()) out << poppler::squeeze(l.trimmed());
        return out;
    }
    // Compares entire lines, not parts of them: "Total HT : 1 500 000" would not match a line that
    // went on with " GNF". The failure prints all the lines, since a wrong amount is easiest to
    // spot beside its neighbours.
    static void expectLine(const QStringList& all, const QString& line) {
        EXPECT_TRUE(all.contains(line)) << "no line: " << line.toStdString() << "\nin:\n" << all.join(QLatin1Char('\n')).toStdString();
    }
    static QStringList rowsOf(const QStringList& all) {
        QStringList rows;
        // The dash and the mixed-case name pick out the table rows; the tenant's address prints
        // the same villa in capitals and without the dash, so it is not taken for a row. Print
        // order is kept, which lets the tests check rent before charges.
        for (const QString& l : all)
            if (l.contains(QStringLiteral(" - Villa Ratoma "))) rows << l;
        return rows;
    }
};

const QString kMarch = QStringLiteral("01/03/2025 - 31/03/2025");

}  // namespace

TEST_F(ImmobilierFacturePdfTest, APaidRentSplitsIntoRentAndChargesAndOwesNothing) {
    TransactionImmobiliere t = paidRent();
    const QByteArray pdf = invoice(shop(), t);
    const QStringList all = lines(pdf);
    EXPECT_EQ(rowsOf(all), (QStringList{QStringLiteral("Loyer mensuel - Villa Ratoma ") + kMarch + QStringLiteral(" 1 200 000"),
                                        QStringLiteral("Charges mensuelles - Villa Ratoma ") + kMarch + QStringLiteral(" 300 000")}))
        << all.join(QLatin1Char('\n')).toStdString();
    // The first two lines carry no currency and the other three do; as expectLine wants the exact
    // line, that difference is checked too.
    for (const char* l : {"Total HT : 1 500 000", "TVA : 0", "Total TTC : 1 500 000 GNF", "Total RÉGLÉ : 1 500 000 GNF",
                          "Net à PAYER : 0 GNF"})
        expectLine(all, QString::fromUtf8(l));
    const QString text = flat(pdf);
    // "FACTURE" is also part of "FACTURE À PAYER", so finding it proves little until the longer
    // title is shown to be absent.
    expectIn(text,
             {QStringLiteral("FACTURE"), QStringLiteral("N° de facture : CMD-0042"), QStringLiteral("Date facture : 02/03/2025"),
              QStringLiteral("AWA CAMARA"), QStringLiteral("Tel: 622000111"), QStringLiteral("Kipé, VILLA RATOMA"),
              QStringLiteral("Arrêté la présente facture à la somme de : un million cinq cent mille GNF")},
             {QStringLiteral("FACTURE À PAYER"), QStringLiteral(",00")});  // a franc has no cents

    // A stored split below the amount adds a row of the kind for the rest.
    t.montant = 150000;
    // 100 000 + 20 000 covers 120 000 of the 150 000 paid, so a third row carries the remaining 30
    // 000. The stored split also wins over the lease's 1 200 000 and 300 000.
    t.montantLoyer = 100000;
    t.montantCharges = 20000;
    EXPECT_EQ(rowsOf(lines(invoice(shop(), t))),
              (QStringList{QStringLiteral("Loyer mensuel - Villa Ratoma ") + kMarch + QStringLiteral(" 100 000"),
                           QStringLiteral("Charges mensuelles - Villa Ratoma ") + kMarch + QStringLiteral(" 20 000"),
                           QStringLiteral("Loyer + charges - Villa Ratoma ") + kMarch + QStringLiteral(" 30 000")}));
    // One above is cut to the amount, the rent first: the rows never add up past the total.
    t.montant = 110000;
    // Of 110 000 the rent takes its full 100 000 and the charges get the 10 000 left, not their
    // stored 20 000.
    EXPECT_EQ(rowsOf(lines(invoice(shop(), t))),
              (QStringList{QStringLiteral("Loyer mensuel - Villa Ratoma ") + kMarch + QStringLiteral(" 100 000"),
                           QStringLiteral("Charges mensuelles - Villa Ratoma ") + kMarch + QStringLiteral(" 10 000")}));
    // Now the rent uses up the whole amount, and the charges row disappears instead of printing a
    // zero.
    t.montant = 100000;
    EXPECT_EQ(rowsOf(lines(invoice(shop(), t))),
              (QStringList{QStringLiteral("Loyer mensuel - Villa Ratoma ") + kMarch + QStringLiteral(" 100 000")}));

    // A deposit has no split: one row of its kind.
    TransactionImmobiliere caution = paidRent(500000);
    // The lease still carries rent and charges, so this fails if the lease's split were applied to
    // a kind other than rent.
    caution.type = TypeTransaction::caution;
    EXPECT_EQ(rowsOf(lines(invoice(shop(), caution))),
              (QStringList{QStringLiteral("Caution - Villa Ratoma ") + kMarch + QStringLiteral(" 500 000")}));
}

TEST_F(ImmobilierFacturePdfTest, AnUnpaidInvoiceIsDatedTodayAndOwesTheWholeAmount) {
    TransactionImmobiliere t = paidRent();
    t.statut = StatutTransaction::enAttente;
    // With no payment date the invoice falls back to the clock, which the fixture sets to 5 March
    // 2025; the due date of 1 March is not what prints.
    t.datePaiement.reset();
    const QByteArray pdf = invoice(shop(), t);
    // Leaves a picture of the page for a person to look at; no check below reads it back.
    poppler::toPng(pdf, renders::renderDir(QStringLiteral("real_estate")) + QStringLiteral("/facture_a_payer"), 60);
    const QStringList all = lines(pdf);
    expectLine(all, QStringLiteral("Total RÉGLÉ : 0 GNF"));
    expectLine(all, QStringLiteral("Net à PAYER : 1 500 000 GNF"));
    expectIn(flat(pdf), {QStringLiteral("FACTURE À PAYER"), QStringLiteral("Date facture : 05/03/2025")});
    expectClean(pdf, 1, {QStringLiteral("FACTURE À PAYER"), QStringLiteral("Adresse de facturation"), QStringLiteral("DESIGNATION"),
                         QStringLiteral("PERIODE"), QStringLiteral("MONTANT"), QStringLiteral("Net à PAYER :")});
    // The page check above looked at page 1 alone, so an overflow onto a second page would pass
    // without this count.
    EXPECT_EQ(poppler::info(pdf).pages, 1);
}

TEST_F(ImmobilierFacturePdfTest, ThePeriodTextComesFromTheDatesElseTheLabel) {
    // An empty debut or fin clears the date that paidRent sets, and an empty label means the
    // caller gave none.
    struct Case {
        std::optional<QDate> debut, fin;
        std::optional<QString> label;
        QString periode;
    };
    // In order: equal start and end print one date; a start without an end prints alone; without
    // dates the label is trimmed and its "au" becomes a dash; a blank label counts as none, which
    // leaves the payment date, 2 March.
    const Case cases[] = {
        {QDate(2025, 3, 1), QDate(2025, 3, 1), std::nullopt, QStringLiteral("01/03/2025")},
        {QDate(2025, 3, 1), std::nullopt, std::nullopt, QStringLiteral("01/03/2025")},
        {std::nullopt, std::nullopt, QStringLiteral(" 01/04/2025 au 30/04/2025 "), QStringLiteral("01/04/2025 - 30/04/2025")},
        {std::nullopt, std::nullopt, QStringLiteral("  "), QStringLiteral("02/03/2025")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periode.toStdString());
        TransactionImmobiliere t = paidRent();
        t.periodeDebut = c.debut ? std::optional<QDateTime>(QDateTime(*c.debut, QTime(0, 0))) : std::nullopt;
        // The end is set at 23:00 and the start at midnight, so in the first case the two differ
        // as times but not as days. Comparing them with their hours would print "01/03/2025 -
        // 01/03/2025".
        t.periodeFin = c.fin ? std::optional<QDateTime>(QDateTime(*c.fin, QTime(23, 0))) : std::nullopt;
        const QStringList rows = rowsOf(lines(invoice(shop(), t, c.label)));
        // Stops here if the rows are missing, because front() on an empty list is undefined.
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.front(), QStringLiteral("Loyer mensuel - Villa Ratoma ") + c.periode + QStringLiteral(" 1 200 000"));
    }
}

TEST_F(ImmobilierFacturePdfTest, TheShopIsReloadedAndItsBlanksHaveTheirFallbacks) {
    Boutique stored = shop();
    // An empty title is what brings out the "Le Gérant" fallback; the passed copy says
    // "Directeur", so neither source can be mistaken for the other.
    stored.titreGerant = QString();
    stored.nomGerant = QStringLiteral("Fatou Bah");
    stored.email = QStringLiteral("contact@kaloum.gn");
    stored.banque = QStringLiteral("Ecobank");
    stored.rib = QStringLiteral("GN01 2345");
    set(QStringLiteral("boutiques/B1"), stored.toJson());
    // The passed copy is older: the stored signatory and settings print.
    const QString text = flat(invoice(shop(), paidRent()));
    // Both absent strings belong to the copy handed to generatePdf. Finding either one would mean
    // the stored shop was not read, or was merged with the older copy.
    expectIn(text,
             {QStringLiteral("Le Gérant"), QStringLiteral("Fatou Bah"), QStringLiteral("Signature / Cachet"),
              QStringLiteral("TEL : 620112233 ; E-mail : contact@kaloum.gn ; Banque : Ecobank ; RIB : GN01 2345")},
             {QStringLiteral("Mamadou Diallo"), QStringLiteral("Directeur")});

    // A footer of the shop's own replaces the composed contact and bank line. The bank details are
    // still stored, so the missing "RIB :" comes from that replacement and not from lack of data.
    stored.piedFacture = QStringLiteral("  Merci de votre confiance  ");
    set(QStringLiteral("boutiques/B1"), stored.toJson());
    expectIn(flat(invoice(shop(), paidRent())), {QStringLiteral("Merci de votre confiance")}, {QStringLiteral("RIB :")});
}

TEST_F(ImmobilierFacturePdfTest, TheWordsFollowTheLocalLanguageAndCentsStayCents) {
    // The language of the amount in words is read from the local store given to the service. The
    // sentence around it stays French, as the expected text shows.
    TestWorld::kv().write(LocalKeys::locale, QStringLiteral("en_US"));
    expectIn(flat(invoice(shop(), paidRent())), {QStringLiteral("à la somme de : one million five hundred thousand GNF")},
             {QStringLiteral("un million")});

    // A USD rent stored in cents prints in dollars, the cents in words.
    ContratLocation dollars = lease();
    // One row is expected from this lease: the rent equals the amount and there are no charges, so
    // neither a split nor a remainder can hide a rounding slip.
    dollars.loyerMensuel = 150050;
    dollars.chargesMensuelles = 0;
    TransactionImmobiliere t = paidRent(150050);
    const QByteArray english = invoice(shop(QStringLiteral("USD")), t, std::nullopt, dollars);
    expectLine(lines(english), QStringLiteral("Total RÉGLÉ : 1 500,50 USD"));
    // The words already name dollars and cents, so the code "USD" must not follow them as "GNF"
    // follows a franc amount. "150 050" would be the stored cents printed undivided.
    expectIn(flat(english), {QStringLiteral("one thousand five hundred dollars and fifty cents")}, {QStringLiteral("150 050"), QStringLiteral("cents USD")});
    // Same stored figures with the language switched: the row keeps "1 500,50" while the words
    // change.
    TestWorld::kv().write(LocalKeys::locale, QStringLiteral("fr_FR"));
    const QByteArray french = invoice(shop(QStringLiteral("USD")), t, std::nullopt, dollars);
    EXPECT_EQ(rowsOf(lines(french)), (QStringList{QStringLiteral("Loyer mensuel - Villa Ratoma ") + kMarch + QStringLiteral(" 1 500,50")}));
    expectIn(flat(french), {QStringLiteral("mille cinq cents dollars et cinquante cents")}, {QStringLiteral("cents USD")});
}

TEST_F(ImmobilierFacturePdfTest, TheWordsOfTheTableAreFrenchWords) {
    for (const FrenchWordsCase& w : kFrenchWordsCases) {
        SCOPED_TRACE(w.amount);
        ContratLocation c = lease();
        // Lease and payment both get the table's amount, so the total in words is the plain amount
        // for each case, with no charges mixed in.
        c.loyerMensuel = w.amount;
        c.chargesMensuelles = 0;
        expectIn(flat(invoice(shop(), paidRent(w.amount), std::nullopt, c)),
                 {QStringLiteral("à la somme de : ") + QString::fromUtf8(w.words) + QStringLiteral(" GNF")});
    }
}

TEST_F(ImmobilierFacturePdfTest, TheSheetNamesTheLinkedOrderAndPrintsOrDownloadsTheInvoice) {
    ImmobilierRecuService recus(sources(), TestWorld::kv());
    TransactionImmobiliere t = paidRent();
    // The transaction keeps its own CMD-0042 while the linked order says CMD-0099, so the result
    // shows which number wins.
    t.commandeId = QStringLiteral("immo_t1");
    set(QStringLiteral("commandes/immo_t1"),
        docdb::Map{{"numero_commande", "CMD-0099"}, {"lignes", docdb::Array{}}, {"boutique", shop().toJson()}});
    const ImmobilierRecu linked = await(recus.options(shop(), lease(), t.montant, std::nullopt, t));
    EXPECT_EQ(linked.numero, QStringLiteral("CMD-0099"));
    EXPECT_EQ(linked.message, QStringLiteral("Facture CMD-0099 · TRX202500007"));
    EXPECT_EQ(linked.fichier, QStringLiteral("Facture_CMD-0099.pdf"));

    // The caller's number first; an order that cannot be found gives the transaction's; none at all the reference.
    EXPECT_EQ(await(recus.options(shop(), lease(), t.montant, std::nullopt, t, QStringLiteral("CMD-7"))).numero, QStringLiteral("CMD-7"));
    // No order is stored under this id: the lookup must end in the transaction's own number, not
    // in an error.
    t.commandeId = QStringLiteral("gone");
    EXPECT_EQ(await(recus.options(shop(), lease(), t.montant, std::nullopt, t)).numero, QStringLiteral("CMD-0042"));
    t.commandeId.reset();
    t.numeroCommande.reset();
    // With neither an order nor a number the message is the reference alone, without the "Facture
    // … · " part, and the file is named after the reference.
    const ImmobilierRecu bare = await(recus.options(shop(), lease(), t.montant, std::nullopt, t));
    EXPECT_EQ(bare.message, QStringLiteral("TRX202500007"));
    EXPECT_EQ(bare.fichier, QStringLiteral("Facture_TRX202500007.pdf"));

    auto printer = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(printer);
    await(recus.imprimer(linked));
    await(recus.telecharger(linked));
    // Put back before the assertions below: a failing ASSERT leaves the test at once and would
    // otherwise keep this recorder installed for the tests after it.
    pdf::setPrintService(nullptr);
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_EQ(printer->printed.front().jobName, QStringLiteral("Facture_CMD-0099.pdf"));
    ASSERT_EQ(printer->shared.size(), 1u);
    EXPECT_EQ(printer->shared.front().first, QStringLiteral("Facture_CMD-0099.pdf"));
    // The downloaded file is read back to show that the number chosen by options, CMD-0099, is
    // printed on the page too and not just used in the file name.
    expectIn(flat(printer->shared.front().second), {QStringLiteral("N° de facture : CMD-0099")});
    EXPECT_EQ(printer->printed.front().bytes.size() > 0, true);
}
