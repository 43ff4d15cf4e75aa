// The contract documents' kit: the shop's two images, the identity header and rich paragraphs.
#include "documents/contrat_pdf_header.h"
#include "documents/contrat_pdf_text.h"
#include "foundation/app_translations.h"
#include "pdf/pdf_fonts.h"
#include "pdf/pdf_image_bytes.h"
#include "support/png_bytes.h"
#include "support/poppler.h"
#include "support/test_util.h"
#include "support/test_world.h"

#include <QImage>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using docdb::Map;

// The email is cleared so that this shop has nothing but its name to show. The bare header check
// relies on that, since it expects the name to be the whole text.
Boutique kitShop() {
    Boutique b;
    b.id = QStringLiteral("b1");
    b.nom = QStringLiteral("Boutique Kaloum");
    b.email.reset();
    return b;
}

// A one-colour PNG as Base64 text, the form in which the shop and its stored document hold their
// pictures here. Eight pixels a side is enough for the tests that read the pixel at (1, 1).
QString base64Png(const QColor& colour, QSize size = QSize(8, 8)) { return QString::fromLatin1(pngBytes(colour, size).toBase64()); }

// Renders the block alone in a fresh document and reads the text back from the PDF, so the checks
// see what is printed and not how the block was built.
QString kitText(const pdf::BlockPtr& block) {
    pdf::Document doc;
    doc.add(block);
    return poppler::squeeze(poppler::text(doc.render()));
}

class ContratPdfKitTest : public ::testing::Test {
protected:
    ContratPdfKitTest() {
        // The locale is set by a static call and not on the world, so it is set again for each
        // test instead of relying on whichever ran before. The header test expects French labels.
        AppTranslations::setLocale(AppTranslations::fallbackLocale);
        (void)pdf::PdfFontTheme::load();
    }
    // Reads through this test's own database, so storeShop has to run first when the stored
    // document is meant to count.
    ContratPdfAssets assets(const Boutique& shop) { return await(ContratPdfHeader::loadAssets(world.db(), world.guard(), shop)); }
    void storeShop(const Map& data) { await(world.db().doc(QStringLiteral("boutiques/b1")).set(data)); }
    // The expected logo goes through the same sanitize step, because the tests compare it byte for
    // byte with what loadAssets returns. The dereference requires that sanitize accepts the
    // fallback logo.
    static QByteArray brand() { return *ContratPdfHeader::sanitize(PdfImageBytes::fallbackLogo()); }

    TestWorld world;
};

}  // namespace

TEST_F(ContratPdfKitTest, TheLogoComesFromTheShopThenItsDocumentThenTheBrandIcon) {
    // No logo anywhere, not even a stored document: the brand icon, and no signature.
    ContratPdfAssets none = assets(kitShop());
    ASSERT_TRUE(none.logo);
    EXPECT_EQ(*none.logo, brand());
    EXPECT_FALSE(none.signature);

    // An empty logo on the shop: its stored document's Base64 one.
    storeShop(Map{{"nom", "Boutique Kaloum"}, {"logo", base64Png(Qt::red)}});
    Boutique shop = kitShop();
    // An empty string is a value that is set, unlike the unset logo of the first case. It must
    // still give way to the stored document.
    shop.logo = docdb::Value(QString());
    const ContratPdfAssets stored = assets(shop);
    ASSERT_TRUE(stored.logo);
    // The colour tells which source was used: red is only in the stored document, blue is only on
    // the shop.
    EXPECT_EQ(QImage::fromData(*stored.logo).pixelColor(1, 1), QColor(Qt::red));

    // The shop's own first.
    shop.logo = docdb::Value(base64Png(Qt::blue));
    // The document still holds the red logo, so blue here proves the order of the two sources.
    EXPECT_EQ(QImage::fromData(*assets(shop).logo).pixelColor(1, 1), QColor(Qt::blue));
}

TEST_F(ContratPdfKitTest, ALogoStoredAsAWebAddressIsNeverFetchedAndFallsBackToTheBrandIcon) {
    // A real listener on the loopback address, on a port the system picks, makes any attempt to
    // fetch the logo visible as a connection.
    QTcpServer web;
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&web, &QTcpServer::newConnection, [&] { ++connections; });
    const QString address = QStringLiteral("http://127.0.0.1:%1/logo.png").arg(web.serverPort());
    // The address is put in the document as well as on the shop, so neither source may lead to a
    // request.
    storeShop(Map{{"nom", "Boutique Kaloum"}, {"logo", address}});
    Boutique shop = kitShop();
    shop.logo = docdb::Value(address);
    const ContratPdfAssets got = assets(shop);
    ASSERT_TRUE(got.logo);
    EXPECT_EQ(*got.logo, brand());
    // The newConnection signal needs the event loop to run. Without this step the counter could
    // stay at 0 although a connection had arrived.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(web.hasPendingConnections());
}

// The longer side is brought down to 600 and the other follows in proportion: 2000 by 500 is
// scaled by 0.3 to 600 by 150, and 300 by 900 by two thirds to 200 by 600. A picture of exactly
// 600 keeps its size.
TEST_F(ContratPdfKitTest, ASignatureComesBackAsAPngOfAtMost600OnItsLongerSide) {
    struct Case {
        QSize stored, expected;
        bool onTheShop;
    };
    for (const Case& c : {Case{{2000, 500}, {600, 150}, true}, Case{{300, 900}, {200, 600}, true}, Case{{600, 600}, {600, 600}, true},
                          Case{{2000, 500}, {600, 150}, false}}) {
        SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(c.stored.width()).arg(c.stored.height()).arg(c.onTheShop ? "shop" : "document").toStdString());
        Boutique shop = kitShop();
        const QString signature = base64Png(Qt::darkBlue, c.stored);
        if (c.onTheShop) shop.signature = signature;
        // When the shop has the signature, the document gets an empty one. In the last case the
        // shop's stays unset, so the picture can only come from the document.
        storeShop(Map{{"nom", "Boutique Kaloum"}, {"signature", c.onTheShop ? QString() : signature}});
        const ContratPdfAssets got = assets(shop);
        ASSERT_TRUE(got.signature);
        ASSERT_TRUE(got.signature->startsWith("\x89PNG"));
        EXPECT_EQ(QImage::fromData(*got.signature).size(), c.expected);
    }
    // What is no picture is no signature.
    Boutique broken = kitShop();
    // This is valid Base64, so decoding it succeeds and it is the decoded bytes that must be
    // turned down as a picture.
    broken.signature = QString::fromLatin1(QByteArray("not a picture").toBase64());
    // Stored again without a signature, since the loop's last case left a good one on the document
    // that could stand in for the broken one.
    storeShop(Map{{"nom", "Boutique Kaloum"}});
    EXPECT_FALSE(assets(broken).signature);
}

TEST_F(ContratPdfKitTest, TheHeaderShowsTheLinesTheShopHasBesideItsName) {
    const QString bare = kitText(ContratPdfHeader::header(kitShop(), brand()));
    EXPECT_TRUE(bare.contains(QStringLiteral("Boutique Kaloum"))) << bare.toStdString();
    // Labelled lines are printed as label, colon, value, so the absence of the separator shows
    // that no label appears without its value.
    EXPECT_FALSE(bare.contains(QStringLiteral(" : "))) << bare.toStdString();
    EXPECT_EQ(bare.trimmed(), QStringLiteral("Boutique Kaloum"));

    Boutique full = kitShop();
    full.entreprise = Map{{"id", "E1"}, {"entreprise", "Kaloum SA"}, {"adresse", "Siège, Conakry"}};
    full.telephone = QStringLiteral("620112233");
    full.email = QStringLiteral("contact@kaloum.gn");
    full.banque = QStringLiteral("Ecobank");
    full.rib = QStringLiteral("GN01 2345");
    // An address of blanks counts as none, which is why the company's address is the one expected
    // below.
    full.adresse = QStringLiteral("  ");
    // No logo is passed here, so the header must also build without a picture.
    const QString shown = kitText(ContratPdfHeader::header(full, std::nullopt));
    for (const char* line : {"Kaloum SA", "Adresse : Siège, Conakry", "Téléphone : 620112233", "Email : contact@kaloum.gn",
                             "Banque : Ecobank", "RIB : GN01 2345"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(line))) << line << "\n" << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Boutique Kaloum"))) << "the company's name stands for the shop's";
}

TEST_F(ContratPdfKitTest, ARichParagraphKeepsItsBoldPieceOnTheSameLine) {
    using namespace ContratPdfText;
    // Each call lays its paragraph out in a new document at size 9, so word positions from
    // separate calls can be compared.
    const auto wordsOf = [](const Parts& parts) {
        pdf::Document doc;
        doc.add(rich(parts, 9));
        return poppler::words(doc.render());
    };
    const QList<poppler::Word> mixed = wordsOf(Parts{QStringLiteral("Réf. "), b(QStringLiteral("FA-0042"))});
    // The space that ends the first piece must survive the join: without it the two pieces would
    // read as one word.
    ASSERT_EQ(mixed.size(), 2);
    const poppler::Word ref = poppler::word(mixed, QStringLiteral("FA-0042"));
    EXPECT_NEAR(poppler::word(mixed, QStringLiteral("Réf.")).box.top(), ref.box.top(), 0.5) << "one line";
    // Bold is wider than the regular face's same word.
    const poppler::Word plain = poppler::word(wordsOf(Parts{QStringLiteral("Réf. FA-0042")}), QStringLiteral("FA-0042"));
    EXPECT_GT(ref.box.width(), plain.box.width() + 0.5);
    // A line break inside a piece starts a line; the article's title stands above its body.
    const QList<poppler::Word> broken = wordsOf(Parts{QStringLiteral("Un\nDeux")});
    // 1.3 times the size apart.
    EXPECT_NEAR(poppler::word(broken, QStringLiteral("Deux")).box.top() - poppler::word(broken, QStringLiteral("Un")).box.top(), 9 * 1.3, 0.3);
    const QString art = kitText(articlePlain(QStringLiteral("Article 7 : FRAIS"), QStringLiteral("Remboursés chaque mois.")));
    EXPECT_LT(art.indexOf(QStringLiteral("Article 7 : FRAIS")), art.indexOf(QStringLiteral("Remboursés chaque mois."))) << art.toStdString();
}
