#include "printing/tickets/kitchen_ledger.h"
#include "printing/tickets/nyx_forms.h"
#include "terminal_fakes.h"
#include "ticket_fixtures.h"

#include <QBuffer>
#include <QRandomGenerator>

namespace {

const QString k(const char* s) { return QString::fromUtf8(s); }

class NyxFormsTest : public TicketTest {
protected:
    NyxFormsTest() {
        printers = PrinterDevices(PrinterTransports::makeSystemTransport(), TerminalPrinters::makeSystemSunmi(),
                                  std::make_shared<MethodChannelNyxPrinter>(channel));
    }
    Commande sale(docdb::Map extra = {}) const {
        docdb::Map amounts{{k("montant_total"), 100000}, {k("montant_ttc"), 100000}, {k("montant_ht"), 100000},
                           {k("montant_payer"), 60000}, {k("credit"), 40000}};
        for (const auto& [key, v] : extra) amounts.insert(key, v);
        return order({line(k("Poulet braisé"), 2, 50000, {{k("passage_cuisine"), true}})}, amounts);
    }
    static QImage noise(int side, QImage::Format format) {
        QImage img(side, side, format);
        QRandomGenerator rng(7);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                img.setPixelColor(x, y, QColor::fromRgba64(rng.bounded(65536), rng.bounded(65536), rng.bounded(65536), rng.bounded(65536)));
        return img;
    }
    std::shared_ptr<RecordingNyxChannel> channel = std::make_shared<RecordingNyxChannel>();
};

TEST_F(NyxFormsTest, TextFormatMapsAndChannelCalls) {
    const QStringList keys{"textSize", "underline", "textScaleX", "textScaleY", "letterSpacing", "lineSpacing",
                           "topPadding", "leftPadding", "align", "style", "font"};
    EXPECT_EQ(NyxTextFormat().toMap().keys(), keys);
    struct Case {
        NyxAlign align;
        NyxFontStyle style;
        qint64 alignCode, styleCode;
    };
    for (const Case& c : std::vector<Case>{{NyxAlign::left, NyxFontStyle::normal, 0, 0},
                                           {NyxAlign::center, NyxFontStyle::bold, 1, 1},
                                           {NyxAlign::right, NyxFontStyle::italic, 2, 2}}) {
        NyxTextFormat f;
        f.align = c.align;
        f.style = c.style;
        EXPECT_EQ(f.toMap().value(k("align")).toInt(), c.alignCode);
        EXPECT_EQ(f.toMap().value(k("style")).toInt(), c.styleCode);
    }
    EXPECT_EQ(toString(NyxAlign::center), k("NyxAlign.center"));
    EXPECT_EQ(toString(NyxFontStyle::bold), k("NyxFontStyle.bold"));

    await(NyxPrinter::printText(printers.nyx(), k("Bonjour")));
    await(NyxPrinter::printBarcode(printers.nyx(), k("CMD-1"), 70));
    ASSERT_EQ(channel->calls.size(), 2);
    EXPECT_EQ(channel->calls[0].method, k("printText"));
    EXPECT_EQ(channel->calls[0].args.keys(), QStringList{k("text")} + keys);
    EXPECT_EQ(channel->calls[0].args.value(k("textSize")).toInt(), 24);
    EXPECT_EQ(channel->calls[1].method, k("printBarcode"));
    EXPECT_EQ(channel->calls[1].args, (docdb::Map{{k("text"), k("CMD-1")}, {k("width"), 300}, {k("height"), 70}}));
}

TEST_F(NyxFormsTest, ALogoTooLargeShrinksOnceThenIsLeftOut) {
    await(NyxForms::safeNyxPrintLogo(printers.nyx(), noise(150, QImage::Format_ARGB32)));  // about 90 kB at 150, under the limit at 100
    ASSERT_EQ(channel->calls.size(), 1);
    EXPECT_EQ(channel->calls[0].method, k("printBitmap"));
    const QByteArray png = channel->calls[0].args.value(k("bytes")).toBytes();
    EXPECT_LE(png.size(), NyxForms::maxLogoBytes);
    EXPECT_EQ(QImage::fromData(png).size(), QSize(100, 100));

    channel->calls.clear();
    await(NyxForms::safeNyxPrintLogo(printers.nyx(), noise(150, QImage::Format_RGBA64)));  // 16-bit: over the limit even at 100
    EXPECT_TRUE(channel->calls.isEmpty());

    QImage small(150, 150, QImage::Format_RGB32);
    small.fill(Qt::white);
    await(NyxForms::safeNyxPrintLogo(printers.nyx(), small));
    ASSERT_EQ(channel->calls.size(), 1);
    EXPECT_EQ(QImage::fromData(channel->calls[0].args.value(k("bytes")).toBytes()).size(), QSize(150, 150));
}

TEST_F(NyxFormsTest, KitchenLinesCountOnlyWholeQuantities) {
    storeShop(k("Restauration"));
    const Commande c = order({line(k("Brochettes"), 1, 1000, {{k("passage_cuisine"), true}}),
                              line(k("Eau"), 1, 500)});
    Commande half = c;
    half.lignes[0].mapRef().insert(k("quantite"), 1.5);
    await(NyxForms::printWithNyx(sources(), half.boutique, half, true));
    EXPECT_TRUE(channel->calls.isEmpty());  // 1.5 reads as 0: nothing qualifies

    Commande mixed = c;
    mixed.lignes.push_back(half.lignes[0]);
    EXPECT_TRUE(await(NyxForms::printNyxCuisineTicket(sources(), mixed)));
    const QStringList t = channel->texts();
    EXPECT_TRUE(t.contains(k("TICKET DE CUISINE")));
    EXPECT_TRUE(t.contains(k("Brochettes x 1")));
    EXPECT_EQ(t.filter(k("Brochettes")).size(), 1);
    EXPECT_EQ(t.last(), k("\n\n\n\n"));

    // A retail shop's kitchen-only form prints nothing.
    channel->calls.clear();
    await(NyxForms::printWithNyx(sources(), Boutique::fromJson(k("b1"), shopMap(k("Commerce générale"))), c, true));
    EXPECT_TRUE(channel->calls.isEmpty());
}

TEST_F(NyxFormsTest, TheTerminalReceiptPrintsEveryTotalEvenForAHospitalityShop) {
    storeShop(k("Restauration"));
    const Commande c = sale();
    await(NyxForms::printWithNyx(sources(), Boutique::fromJson(k("b1"), shopMap(k("Restauration"))), c, false));
    const QStringList t = channel->texts();
    EXPECT_TRUE(t.contains(k("Net a payer: 100 000 FG")));
    EXPECT_TRUE(t.contains(k("Payer: 60 000 FG")));
    EXPECT_TRUE(t.contains(k("Reste à payer: 40 000 FG")));
    EXPECT_TRUE(t.contains(k("Poulet braise x 2: 100 000 FG")));
    EXPECT_EQ(t.last(), k("\n\n\n\n\n"));
    for (const auto& call : channel->calls)
        if (call.method == k("printBarcode")) EXPECT_EQ(call.args.value(k("width")).toInt(), 300);
}

TEST_F(NyxFormsTest, ThePaymentReceiptsRestComesFromTheStoredTotal) {
    docdb::Array paiements{docdb::Map{{k("montant"), 30000}, {k("methode"), k("Espèces")}},
                           docdb::Map{{k("montant"), 20000}, {k("methode"), k("Espèces")}}};
    // 100 000 less 20 000 refunded after the sale: the net is 80 000, the rest still counts from 100 000.
    const Commande c = sale({{k("montant_rembourse_sav"), 20000}, {k("paiements"), paiements}});
    await(NyxForms::printPaymentReceiptNyx(sources(), c.boutique, c, paiements[1].toMap(), 1));
    const QStringList t = channel->texts();
    EXPECT_TRUE(t.contains(AppTranslations::tr(k("remaining_to_pay")) + k(": 50 000 FG"))) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains(AppTranslations::tr(k("paid")) + k(": 50 000 FG")));
    EXPECT_EQ(t.last(), k("\n\n"));
}

TEST_F(NyxFormsTest, AFailingCallStopsTheDocument) {
    storeShop(k("Restauration"));
    const Commande c = sale();
    struct Case {
        const char* what;
        std::function<QCoro::Task<void>()> print;
        bool reachesCaller;
    };
    const MouvementCompteClient m = MouvementCompteClient::fromJson(k("ab12"), docdb::Map{{k("type"), k("retrait")}}, world.clock);
    const BonCommande bc = BonCommande::fromJson(
        k("bc"), docdb::Map{{k("numero"), k("BC-1")}, {k("boutique"), shopMap(shopType)},
                            {k("fournisseur"), docdb::Map{{k("nom"), k("Bah")}}}});
    const std::vector<Case> cases{
        {"sale receipt", [&] { return NyxForms::printWithNyx(sources(), c.boutique, c, false); }, false},
        {"kitchen", [&] { return NyxForms::printWithNyx(sources(), c.boutique, c, true); }, false},
        {"purchase order", [&] { return NyxForms::printBonCommandeWithNyx(sources(), bc); }, false},
        {"delivery note", [&] { return NyxForms::printBonLivraisonWithNyx(sources(), c); }, false},
        {"payment receipt", [&] {
             docdb::Map p{{k("montant"), 1000}};
             return NyxForms::printPaymentReceiptNyx(sources(), c.boutique, c, p, 0);
         }, true},
        {"account receipt", [&] { return NyxForms::printCompteClientRecuNyx(printers.nyx(), c.boutique, m); }, true},
    };
    for (const Case& t : cases) {
        channel->calls.clear();
        channel->failAt = 2;
        if (t.reachesCaller) EXPECT_ANY_THROW(await(t.print())) << t.what;
        else EXPECT_NO_THROW(await(t.print())) << t.what;
        EXPECT_EQ(channel->calls.size(), 2) << t.what;  // nothing after the failing call
    }
    channel->failAt = -1;
}

TEST_F(NyxFormsTest, DocumentFormsKeepTheirOwnTexts) {
    channel->calls.clear();
    const MouvementCompteClient m = MouvementCompteClient::fromJson(
        k("ab12-cd34-ef56-7890-1234"), docdb::Map{{k("type"), k("retrait")}, {k("montant"), 5000}, {k("solde_apres"), 0},
                                                  {k("note"), k("  ")}}, world.clock);
    await(NyxForms::printCompteClientRecuNyx(printers.nyx(), Boutique::fromJson(k("b1"), shopMap(shopType)), m));
    const QStringList t = channel->texts();
    EXPECT_TRUE(t.contains(k("RECU DE RETRAIT")));
    EXPECT_TRUE(t.contains(k("N° AB12CD34")));
    EXPECT_TRUE(t.contains(k("CCAB12CD34EF567890")));
    EXPECT_TRUE(t.filter(k("Note: ")).isEmpty());
    EXPECT_TRUE(t.filter(k("Caissier: ")).isEmpty());

    channel->calls.clear();
    const BonCommande bc = BonCommande::fromJson(
        k("bc"), docdb::Map{{k("numero"), k("BC-9")}, {k("statut"), k("recu")}, {k("boutique"), shopMap(shopType)},
                            {k("fournisseur"), docdb::Map{{k("nom"), k("Société Bah")}, {k("telephone"), k("+224 1")}}},
                            {k("total"), 5000},
                            {k("lignes"), docdb::Array{docdb::Map{{k("produit"), docdb::Map{{k("nom"), k("Farine")}}},
                                                                  {k("quantite"), 2}, {k("prix_unitaire"), 2500},
                                                                  {k("total"), 5000}, {k("quantite_recue"), 2}}}}});
    await(NyxForms::printBonCommandeWithNyx(sources(), bc));
    const QStringList po = channel->texts();
    EXPECT_TRUE(po.contains(k("Société Bah")));  // no accent table on the terminal
    EXPECT_TRUE(po.contains(k("Qte: 2 x 2 500 FG = 5 000 FG")));
    EXPECT_TRUE(po.contains(k("Recu: 2")));
    EXPECT_TRUE(po.filter(k("+224 1")).isEmpty());  // no supplier phone
    EXPECT_TRUE(po.contains(k("TOTAL: 5 000 FG")));
}

}  // namespace
