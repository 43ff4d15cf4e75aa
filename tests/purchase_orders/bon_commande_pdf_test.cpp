/*
 * Renders purchase orders to PDF and reads the result back through poppler as text, placed words,
 * page sizes and pixels. Other tests send an order through BonCommandeDocuments to print it, share
 * it or make a ticket of it, with a recording print service in place of a real one and a feedback
 * object that collects what the user is told. The print service and the documents folder are
 * global settings, so they are set before a test and cleared after it. Orders are built in memory,
 * while the shop document that supplies the logo goes through the test store.
 */
#include "errors/error.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "pdf/pdf_image_bytes.h"
#include "printing/tickets/document_print_entry_points.h"
#include "purchase_orders/bon_commande_documents.h"
#include "purchase_orders/bon_commande_pdf.h"
#include "support/faulty_client.h"
#include "support/pdf_page_check.h"
#include "support/png_bytes.h"
#include "support/poppler.h"
#include "support/recording_print_service.h"
#include "support/render_dir.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using docdb::Array;
using docdb::Map;

// Lengths are in points, 72 to the inch, as in the PDF itself. A4 less both margins leaves about
// 481.9 points for the text.
constexpr double kMargin = 20 * pdf::kMm;
constexpr double kPageW = 595.28, kPageH = 841.89;

// The outcomes the documents tell the user.
class RecordedFeedback : public PrintFeedback {
public:
    // Each entry is the title, a colon and the message, although the message is the first
    // argument. The "Erreur: " that the tests expect is therefore the title.
    QStringList errors, successes;
    void showWait() override {}
    void closeWait() override {}
    void success(const QString& m, const QString& t) override { successes << t + QStringLiteral(": ") + m; }
    void error(const QString& m, const QString& t) override { errors << t + QStringLiteral(": ") + m; }
};

// A print dialog that fails once it is opened, and a share that cannot write its file.
class FailingPrintService : public RecordingPrintService {
public:
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // error is then kept in the task and rises where the task is awaited, as a real printing
    // failure would, instead of at the call.
    QCoro::Task<void> printDialog(pdf::LayoutCallback, QString, pdf::PageFormat, bool) override {
        throw dorvik::Error(dorvik::Code::Unavailable, QStringLiteral("print_error"), QStringLiteral("printer went away"));
        co_return;
    }
    QCoro::Task<void> shareVia(QByteArray, QString, pdf::ShareChannel, pdf::ShareTexts) override {
        // This error names save_error while the test expects the share_error text, so what the
        // user reads cannot simply be the text of the error thrown here.
        throw dorvik::Error(dorvik::Code::Internal, QStringLiteral("save_error"), QStringLiteral("disk full"));
        co_return;
    }
};

// The line's total is derived from its quantity and price, so 40 at 1 500 gives 60 000. Without a
// received quantity the field is absent from the map, not stored as zero.
Map ligne(const QString& nom, qint64 quantite, qint64 prix, std::optional<qint64> recue = std::nullopt) {
    Map m{{"produit", Map{{"id", nom.toLower()}, {"nom", nom}}}, {"quantite", quantite}, {"prix_unitaire", prix}, {"total", quantite * prix}};
    if (recue) m.insert("quantite_recue", *recue);
    return m;
}

// The order's total is added up from the "total" of its lines, so 60 000 and 50 000 give 110 000.
// The note and the amounts paid and remaining keep their defaults until a test sets them.
BonCommande order(StatutBonCommande statut, Array lignes) {
    BonCommande o;
    o.id = QStringLiteral("aB3x");
    o.numero = QStringLiteral("BC000042");
    o.date = QDateTime(QDate(2025, 3, 7), QTime(9, 30));
    o.statut = statut;
    o.lignes = std::move(lignes);
    o.fournisseur = Map{{"id", "f1"}, {"nom", "Sow Import"}, {"telephone", "+224 620 00 00 01"}, {"adresse", "Madina"}};
    o.boutique = Map{{"id", "B1"}, {"nom", "Boutique Kaloum"}, {"adresse", "Kaloum"}, {"telephone", "620112233"}, {"email", "kaloum@exemple.gn"}};
    for (const docdb::Value& l : o.lignes) o.total += l.toMap().value("total").toInt();
    return o;
}

// The application's logo is passed in directly, so the layout tests need no shop document in the
// store.
QByteArray render(const BonCommande& o) { return BonCommandePdf::generateDocument(o, QStringLiteral("GNF"), PdfImageBytes::fallbackLogo()).render(); }
// Squeezing the text lets a whole table row be matched as one string, such as "Riz 40 37 1 500 FG
// 60 000 FG".
QString plain(const QByteArray& pdf) { return poppler::squeeze(poppler::text(pdf)); }
QByteArray pngOf(Qt::GlobalColor c) { return pngBytes(c); }

// How many of the box's pixels are orange and how many dark, on a page rendered at 144 dpi.
struct Ink {
    int orange = 0, dark = 0;
};
// The box comes in points from the top left of the page and the image is in pixels, so the box is
// scaled first: at 144 dpi a point is two pixels. The scaled box is rounded outwards to keep the
// pixels on its edges.
Ink inkIn(const QImage& page, const QRectF& box) {
    Ink ink;
    const double k = page.width() / kPageW;
    const QRect r = QRectF(box.x() * k, box.y() * k, box.width() * k, box.height() * k).toAlignedRect();
    // A QRect's bottom() and right() are the last row and column inside it, hence the <= in both
    // loops.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The two tests exclude each other, since red must be above 200 for orange and below
            // 90 for dark. White meets neither, so the background is not counted.
            if (c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 90) ++ink.orange;
            if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++ink.dark;
        }
    return ink;
}

// The printer and the feedback are shared pointers because the code under test holds them too,
// while the tests go on reading what they recorded.
class BonCommandePdfTest : public ::testing::Test {
protected:
    TestWorld world;
    QTemporaryDir tmp;
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    std::shared_ptr<RecordedFeedback> feedback = std::make_shared<RecordedFeedback>();

    void SetUp() override {
        // Several expected texts are written out in full, so the language is fixed instead of
        // being left to an earlier test.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        pdf::setPrintService(printer);
        DorvikPrinting::setDocumentsFolder(tmp.path());
    }
    // Both settings outlive the fixture. The folder is deleted with tmp, so leaving it set would
    // point later tests at a path that is gone.
    void TearDown() override {
        pdf::setPrintService(nullptr);
        DorvikPrinting::setDocumentsFolder({});
    }
    PrintSources sources() { return PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()}; }
    // Each call builds a new object over the same world and the same feedback, so the messages of
    // several calls gather in one list.
    BonCommandeDocuments documents() { return BonCommandeDocuments(sources(), QStringLiteral("GNF"), feedback); }
    // The document's id is the one in the order's own copy of the shop. That copy has no logo, so
    // a logo set here can be found only by reading this document.
    void storeShop(const docdb::Value& logo) {
        await(world.db().doc(QStringLiteral("boutiques/B1")).set(Map{{"nom", "Boutique Kaloum"}, {"devise", "GNF"}, {"logo", logo}}));
    }
};

}  // namespace

// The columns share the width 3 : 1.5 (: 1.5) : 2 : 2; a received order adds what came in,
// orange where a line came in short.
TEST_F(BonCommandePdfTest, AReceivedOrderAddsTheReceivedColumnWithShortLinesInOrange) {
    struct Case {
        StatutBonCommande statut;
        std::vector<double> shares;
    };
    // The shares add up to 10 with the received column and to 8.5 without it. The first column is
    // thus 3/10 of 481.9, about 144.6 points, in a received order and 3/8.5, about 170.1, in the
    // others.
    const double width = kPageW - 2 * kMargin;
    for (const Case& c : {Case{StatutBonCommande::recu, {3, 1.5, 1.5, 2, 2}}, Case{StatutBonCommande::valide, {3, 1.5, 2, 2}},
                          Case{StatutBonCommande::enAttente, {3, 1.5, 2, 2}}}) {
        const bool received = c.statut == StatutBonCommande::recu;
        // Riz came in three short and Sucre in full. The received quantities are given in all
        // three states, so the column's absence from the other two has to come from the state and
        // not from missing data.
        const QByteArray pdf = render(order(c.statut, Array{ligne("Riz", 40, 1500, 37), ligne("Sucre", 25, 2000, 25)}));
        const QList<poppler::Word> words = poppler::words(pdf);
        QStringList headings{tr("article"), tr("quantity_table")};
        if (received) headings << tr("quantity_received_table");
        headings << tr("unit_price_table") << tr("total_table");
        // The loop below uses one index for headings and shares, so their sizes have to agree
        // before it starts.
        ASSERT_EQ(headings.size(), qsizetype(c.shares.size()));
        const double total = std::accumulate(c.shares.begin(), c.shares.end(), 0.0);
        double left = kMargin;
        for (qsizetype i = 0; i < headings.size(); ++i) {
            // Poppler gives the page as single words, so a heading of several words is found by
            // its first. It should begin 5 points inside its column, give or take 1.5.
            const poppler::Word w = poppler::word(words, headings[i].split(' ').first());
            EXPECT_NEAR(w.box.left(), left + 5, 1.5) << headings[i].toStdString() << " of " << c.shares.size();
            left += width * c.shares[size_t(i)] / total;
        }
        EXPECT_EQ(plain(pdf).contains(tr("quantity_received_table")), received);
        EXPECT_EQ(renders::report(renders::checkPage(pdf, 1, {})), "");
        const QString rows = plain(pdf);
        EXPECT_TRUE(rows.contains(received ? "Riz 40 37 1 500 FG 60 000 FG" : "Riz 40 1 500 FG 60 000 FG")) << rows.toStdString();
        EXPECT_TRUE(rows.contains(tr("total_table") + " 110 000 FG")) << rows.toStdString();
        // Colour matters in the received column alone, so the other states need no picture.
        if (!received) continue;

        // If no page was rendered, value(0) gives an empty path and the image is null, which the
        // assertion below reports before any pixel is read.
        const QString png = poppler::toPng(pdf, renders::renderDir("purchase_orders") + "/bon_commande_recu", 144).value(0);
        const QImage page(png);
        ASSERT_FALSE(page.isNull());
        const Ink shortLine = inkIn(page, poppler::word(words, "37").box);
        EXPECT_GT(shortLine.orange, 10);
        EXPECT_EQ(shortLine.dark, 0);
        // "25" ordered and "25" received: the received one, in its column, stays black.
        const double receivedLeft = kMargin + width * 4.5 / 10;
        // "25" is printed twice in the Sucre row, so the word is picked by position. The first two
        // columns take 3 + 1.5 of the 10 shares, which puts the start of the received column near
        // 273.5 points.
        poppler::Word full;
        for (const poppler::Word& w : words)
            if (w.text == "25" && w.box.left() > receivedLeft) full = w;
        ASSERT_FALSE(full.box.isEmpty());
        const Ink whole = inkIn(page, full.box);
        EXPECT_EQ(whole.orange, 0);
        EXPECT_GT(whole.dark, 10);
    }
}

// The note box, the e-mail line and the supplier's fields follow what the records hold.
TEST_F(BonCommandePdfTest, TheSectionsFollowWhatTheOrderAndTheShopHold) {
    BonCommande full = order(StatutBonCommande::valide, Array{ligne("Riz", 2, 1500)});
    full.note = QStringLiteral("Livrer avant midi");
    const QString withAll = plain(render(full));
    for (const QString& line : {QString("Boutique Kaloum"), tr("address") + ": Kaloum", tr("phone") + " : 620112233",
                                tr("email") + " : kaloum@exemple.gn", QString("BON DE COMMANDE"), QString("N° BC000042"),
                                QString("FOURNISSEUR"), QString("Sow Import"), tr("tel") + ": +224 620 00 00 01",
                                tr("address") + ": Madina", tr("note_label").toUpper(), QString("Livrer avant midi"), tr("signature")})
        EXPECT_TRUE(withAll.contains(line)) << line.toStdString() << "\n" << withAll.toStdString();

    // The shop's e-mail is removed as a key, while the supplier's phone is kept as a null value.
    // The e-mail line has to vanish, but the phone's label stays with nothing after it.
    BonCommande bare = order(StatutBonCommande::valide, Array{ligne("Riz", 2, 1500)});
    bare.boutique.remove("email");
    bare.fournisseur.insert("telephone", docdb::Value());
    const QByteArray pdf = render(bare);
    const QString text = plain(pdf);
    EXPECT_FALSE(text.contains(tr("note_label").toUpper()));
    EXPECT_FALSE(text.contains(tr("email")));
    // (?m) lets ^ and $ match at each line, so the label must stand alone on its line. The label
    // is escaped because a translation may hold characters that have a meaning in a pattern.
    EXPECT_TRUE(QRegularExpression("(?m)^ ?" + QRegularExpression::escape(tr("tel")) + ": ?$").match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(renders::report(renders::checkPage(pdf, 1, {"BON DE COMMANDE", "FOURNISSEUR", tr("signature")})), "");
}

TEST_F(BonCommandePdfTest, AnEmptyAddressIsLeftOutAndThePaidAmountAndTheBalanceArePrinted) {
    BonCommande o = order(StatutBonCommande::recu, Array{ligne("Ciment", 20, 62000, 20), ligne("Fer", 6, 200000, 6)});
    o.montantPaye = 1000000;
    o.montantRestant = 1480000;
    // One party's address is blanked at a time on a fresh copy of the order. The other party keeps
    // its own, so exactly one address label must remain: none would mean too much was dropped, two
    // that an empty one was printed.
    for (const char* where : {"boutique", "fournisseur"}) {
        BonCommande without = o;
        Map& copy = QString(where) == "boutique" ? without.boutique : without.fournisseur;
        // A null address and one made only of spaces both count as empty.
        for (const docdb::Value& blank : {docdb::Value(), docdb::Value("  ")}) {
            copy.insert("adresse", blank);
            const QString text = plain(render(without));
            EXPECT_EQ(text.count(tr("address") + ":"), 1) << where << "\n" << text.toStdString();
            EXPECT_TRUE(text.contains(tr("amount_paid") + ": " + Money::moneyFormat(docdb::Value(1000000), "GNF"))) << text.toStdString();
            EXPECT_TRUE(text.contains(tr("remaining_to_pay") + ": " + Money::moneyFormat(docdb::Value(1480000), "GNF"))) << text.toStdString();
        }
    }
}

TEST_F(BonCommandePdfTest, ManyLinesContinueOnFurtherA4Pages) {
    Array lignes;
    // Two digits in each name keep them distinct as words and of equal length, from Article01 to
    // Article70.
    for (int i = 1; i <= 70; ++i) lignes.push_back(ligne(QStringLiteral("Article%1").arg(i, 2, 10, QLatin1Char('0')), i, 1000));
    const QByteArray pdf = render(order(StatutBonCommande::enAttente, lignes));
    const poppler::Info info = poppler::info(pdf);
    ASSERT_GE(info.pages, 2);
    EXPECT_NEAR(info.pageSize.width(), kPageW, 1);
    EXPECT_NEAR(info.pageSize.height(), kPageH, 1);
    const QList<poppler::Word> words = poppler::words(pdf);
    // Looks up each line by name, so one lost at a page break is reported with its number.
    for (int i = 1; i <= 70; ++i)
        EXPECT_FALSE(poppler::word(words, QStringLiteral("Article%1").arg(i, 2, 10, QLatin1Char('0'))).text.isEmpty()) << i;
    // The last line must have moved past the first page and the signature must stand on the final
    // one, which shows that the end of the document follows the table.
    EXPECT_GT(poppler::word(words, "Article70").page, 1);
    EXPECT_EQ(poppler::word(words, tr("signature")).page, info.pages);
    // Checks the words of all pages, as a margin that holds on the first could be lost on those
    // that continue the table. Half a point is allowed for rounding.
    for (const poppler::Word& w : words) {
        EXPECT_GE(w.box.left(), kMargin - 0.5) << w.text.toStdString();
        EXPECT_LE(w.box.right(), kPageW - kMargin + 0.5) << w.text.toStdString();
        EXPECT_GE(w.box.top(), kMargin - 0.5) << w.text.toStdString() << " page " << w.page;
        EXPECT_LE(w.box.bottom(), kPageH - kMargin + 0.5) << w.text.toStdString() << " page " << w.page;
    }
    for (int page = 1; page <= info.pages; ++page) EXPECT_EQ(renders::report(renders::checkPage(pdf, page, {})), "") << page;
}

// The print path gets A4 under the order's own name even when the printer proposes another paper.
TEST_F(BonCommandePdfTest, PrintingHandsTheA4ToThePrintPath) {
    // 612 by 792 points is US Letter, with margins of half an inch. A page laid out on the
    // printer's proposal would be about 17 points wider than A4 and fail the width check.
    printer->proposed = pdf::PageFormat{QSizeF(612, 792), QMarginsF(36, 36, 36, 36)};
    await(documents().printPdf(order(StatutBonCommande::valide, Array{ligne("Riz", 2, 1500)})));
    ASSERT_EQ(printer->printed.size(), 1u);
    EXPECT_EQ(printer->printed[0].jobName, "bon_commande_BC000042.pdf");
    EXPECT_EQ(printer->printed[0].format, pdf::PageFormat::a4());
    EXPECT_NEAR(poppler::info(printer->printed[0].bytes).pageSize.width(), kPageW, 1);
    EXPECT_TRUE(plain(printer->printed[0].bytes).contains("BC000042"));
    EXPECT_TRUE(feedback->errors.isEmpty()) << feedback->errors.join("; ").toStdString();
}

TEST_F(BonCommandePdfTest, AFailingPrintOrShareTellsTheUser) {
    auto failing = std::make_shared<FailingPrintService>();
    // Takes the place of the recorder set by the fixture, whose TearDown clears this one as well.
    pdf::setPrintService(failing);
    EXPECT_NO_THROW(await(documents().printPdf(order(StatutBonCommande::valide, Array{ligne("Riz", 2, 1500)}))));
    EXPECT_EQ(feedback->errors, QStringList({"Erreur: " + tr("print_error")}));

    // The print failure is removed first, so the next comparison sees the share's message alone.
    feedback->errors.clear();
    EXPECT_NO_THROW(await(documents().share(order(StatutBonCommande::valide, Array{ligne("Riz", 2, 1500)}), ShareType::email)));
    EXPECT_EQ(feedback->errors, QStringList({"Erreur: " + tr("share_error")}));
}

// The shop document's logo when it decodes; the application's for a missing shop, a missing
// logo, and text that is not Base64, whose order still prints and shares.
TEST_F(BonCommandePdfTest, ALogoThatDoesNotDecodePrintsTheApplicationsLogo) {
    const Map copy{{"id", "B1"}, {"nom", "Boutique Kaloum"}};
    // Reads the shop again on each call, so the same lambda shows the effect of each storeShop()
    // before it.
    const auto logo = [&] { return await(BonCommandePdf::shopLogo(world.db(), world.guard(), world.http(), copy)); };
    const QByteArray brand = PdfImageBytes::fallbackLogo();
    // An empty brand logo would let the comparisons below succeed on two empty results.
    ASSERT_FALSE(brand.isEmpty());
    EXPECT_EQ(logo(), brand);
    storeShop(docdb::Value());
    EXPECT_EQ(logo(), brand);
    storeShop(QString::fromLatin1(pngOf(Qt::red).toBase64()));
    // The picture is decoded and compared by colour, so the check does not depend on how its bytes
    // are encoded.
    EXPECT_EQ(QImage::fromData(logo()).pixelColor(1, 1), QColor(Qt::red));
    storeShop(QStringLiteral("ceci n'est pas du base64 !"));
    EXPECT_EQ(logo(), brand);

    const BonCommande o = order(StatutBonCommande::valide, Array{ligne("Riz", 2, 1500)});
    // The shop still holds the text that is not Base64, so both the print and the share go through
    // the fallback to the application's logo.
    await(documents().printPdf(o));
    await(documents().share(o, ShareType::whatsapp));
    EXPECT_TRUE(feedback->errors.isEmpty()) << feedback->errors.join("; ").toStdString();
    ASSERT_EQ(printer->printed.size(), 1u);
    ASSERT_EQ(printer->sharedVia.size(), 1u);
    // The printed page holds one picture, as large as the application's logo.
    const QImage brandImage = QImage::fromData(brand);
    for (const QByteArray& pdf : {printer->printed[0].bytes, printer->sharedVia[0].bytes}) {
        // pdfimages reads from a file, so each PDF is written out in turn under the same name. It
        // is closed before the tool runs so that the bytes are on disk.
        QFile f(tmp.filePath("logo_check.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        f.close();
        const QString list = QString::fromUtf8(poppler::run("pdfimages", {"-list", f.fileName()}));
        QStringList images;  // its transparency comes as a second, "smask" row
        // The listing opens with two heading rows, skipped by mid(2). Its columns start with page,
        // number, type, width and height, so the type is at index 2 and the sizes at 3 and 4.
        // simplified() reduces the padding between columns to one space, without which the split
        // would give empty parts.
        for (const QString& row : list.split('\n', Qt::SkipEmptyParts).mid(2))
            if (row.simplified().split(' ').value(2) == "image") images << row.simplified();
        ASSERT_EQ(images.size(), 1) << list.toStdString();
        const QStringList cols = images[0].split(' ');
        EXPECT_EQ(cols.value(3).toInt(), brandImage.width()) << list.toStdString();
        EXPECT_EQ(cols.value(4).toInt(), brandImage.height()) << list.toStdString();
    }
}

// Each channel gets the order under its own name with the words that go with it; nothing is
// written on the side, and a number never leaves the folder through the name.
TEST_F(BonCommandePdfTest, SharingHandsTheOrderOnItsChannelWithItsWords) {
    BonCommande o = order(StatutBonCommande::valide, Array{ligne("Riz", 2, 1500)});
    const struct {
        ShareType type;
        pdf::ShareChannel channel;
    } cases[] = {{ShareType::email, pdf::ShareChannel::email}, {ShareType::whatsapp, pdf::ShareChannel::whatsapp},
                 {ShareType::other, pdf::ShareChannel::other}};
    // Each share is awaited before the next begins, so the recorded entries are in the order of
    // the cases and can be compared by index.
    for (const auto& c : cases) await(documents().share(o, c.type));
    EXPECT_TRUE(feedback->errors.isEmpty()) << feedback->errors.join("; ").toStdString();
    ASSERT_EQ(printer->sharedVia.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& shared = printer->sharedVia[i];
        EXPECT_EQ(shared.channel, cases[i].channel) << i;
        EXPECT_EQ(shared.fileName, "bon_commande_BC000042.pdf") << i;
        EXPECT_EQ(shared.texts.subject, "Bon de commande BC000042") << i;
        EXPECT_EQ(shared.texts.emailText, "Veuillez trouver ci-joint le bon de commande BC000042.") << i;
        EXPECT_EQ(shared.texts.chatText, "Bon de commande BC000042") << i;
        EXPECT_TRUE(plain(shared.bytes).contains("BC000042")) << i;
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());

    // The leading "../" comes out as two underscores, after the one that ends "bon_commande_", and
    // the inner slash as one. No separator is left that could lead to another folder.
    o.numero = QStringLiteral("../BC/7");
    await(documents().share(o, ShareType::other));
    EXPECT_EQ(printer->sharedVia.back().fileName, "bon_commande___BC_7.pdf");
}

// The ticket goes through the receipt printer's path, which tells the user there is none.
TEST_F(BonCommandePdfTest, TheTicketWithoutAPrinterSaysSo) {
    await(documents().printThermal(order(StatutBonCommande::valide, Array{ligne("Riz", 2, 1500)})));
    EXPECT_EQ(feedback->errors, QStringList({"Erreur: Aucune imprimante configuree"}));
}

// An order whose lines the ticket cannot print is told as a ticket that failed, whatever printer.
TEST_F(BonCommandePdfTest, AMalformedOrdersTicketTellsThePrintFailure) {
    Map half = ligne("Riz", 2, 1500);
    // The quantity becomes a fraction where ligne() puts a whole number. No printer is set up here
    // either, yet the message expected is that of a failed print and not that of a missing
    // printer.
    half.insert("quantite", 1.5);
    await(documents().printThermal(order(StatutBonCommande::valide, Array{half})));
    // The size is asserted first because the next line reads the first message, which an empty
    // list would not have.
    ASSERT_EQ(feedback->errors.size(), 1);
    EXPECT_TRUE(feedback->errors[0].startsWith("Erreur: " + DocumentPrintEntryPoints::printErrorPrefix)) << feedback->errors[0].toStdString();
}

// The shop's read refused: nothing reaches the printer, and the user is told.
TEST(BonCommandePdfShopRead, AFailedShopReadShowsPrintError) {
    // The faulty client has to be asked for when the world is built, so this test makes its own
    // instead of using the fixture, and sets and clears the print service by hand.
    TestWorld::Options options;
    options.faulty = true;
    TestWorld world(options);
    auto printer = std::make_shared<RecordingPrintService>();
    pdf::setPrintService(printer);
    // A refused read is not treated like a missing shop, which prints with the application's logo:
    // here the whole print is given up.
    world.faulty->failWith(docdb::FaultyClient::Kind::DocumentRead, docdb::Error("permission-denied", "refused"));
    auto feedback = std::make_shared<RecordedFeedback>();
    const BonCommandeDocuments documents(
        PrintSources{world.db(), TestWorld::kv(), world.clock, QString(), world.guard(), world.printers(), world.http()},
        QStringLiteral("GNF"), feedback);
    await(documents.printPdf(order(StatutBonCommande::valide, Array{ligne("Riz", 2, 1500)})));
    // The global service is cleared, but the local pointer still holds the recorder, so its list
    // can be read afterwards.
    pdf::setPrintService(nullptr);
    EXPECT_TRUE(printer->printed.empty());
    EXPECT_EQ(feedback->errors, QStringList({"Erreur: " + tr("print_error")}));
}
