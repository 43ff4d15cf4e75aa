/*
 * Runs the payment terminal's print forms with no terminal attached. A recording channel stands
 * behind the printer and keeps each call's method name and arguments, so tests read the printed
 * texts, the bitmap bytes and the number of calls. Recorded calls pile up within a test, so one
 * that prints several documents clears them in between. Setting failAt makes the channel fail
 * partway through a document, which shows whether a form keeps the error or passes it on.
 */
#include "printing/tickets/kitchen_ledger.h"
#include "printing/tickets/nyx_forms.h"
#include "terminal_fakes.h"
#include "ticket_fixtures.h"

#include <QBuffer>
#include <QRandomGenerator>

namespace {

// Decodes as UTF-8, so accented literals compare equal to the texts the forms print.
const QString nyxText(const char* s) { return QString::fromUtf8(s); }

// Replaces the fixture's printers with a set whose terminal printer talks to the recording
// channel. The channel is built by its member initializer, which runs before the constructor body
// that hands it over, although it is declared last.
class NyxFormsTest : public TicketTest {
protected:
    NyxFormsTest() {
        printers = PrinterDevices(PrinterTransports::makeSystemTransport(), TerminalPrinters::makeSystemSunmi(),
                                  std::make_shared<MethodChannelNyxPrinter>(channel));
    }
    // The amounts agree with each other: 2 x 50 000 makes the total of 100 000, of which 60 000 is
    // paid and 40 000 is owed. A key in extra replaces the default of the same name.
    Commande sale(docdb::Map extra = {}) const {
        docdb::Map amounts{{nyxText("montant_total"), 100000}, {nyxText("montant_ttc"), 100000}, {nyxText("montant_ht"), 100000},
                           {nyxText("montant_payer"), 60000}, {nyxText("credit"), 40000}};
        for (const auto& [key, v] : extra) amounts.insert(key, v);
        return order({line(nyxText("Poulet braisé"), 2, 50000, {{nyxText("passage_cuisine"), true}})}, amounts);
    }
    // Random pixels hardly compress, so the PNG stays near its raw size: 150 x 150 x 4 bytes is 90
    // 000, and 100 x 100 x 4 is 40 000. The fixed seed gives the same image on each run.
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
    // Compares the order of the keys as well as their names; the list is not alphabetical.
    EXPECT_EQ(NyxTextFormat().toMap().keys(), keys);
    struct Case {
        NyxAlign align;
        NyxFontStyle style;
        qint64 alignCode, styleCode;
    };
    // The codes sent over the channel are pinned one by one, since the other side receives bare
    // numbers and not the enum names.
    for (const Case& c : std::vector<Case>{{NyxAlign::left, NyxFontStyle::normal, 0, 0},
                                           {NyxAlign::center, NyxFontStyle::bold, 1, 1},
                                           {NyxAlign::right, NyxFontStyle::italic, 2, 2}}) {
        NyxTextFormat f;
        f.align = c.align;
        f.style = c.style;
        EXPECT_EQ(f.toMap().value(nyxText("align")).toInt(), c.alignCode);
        EXPECT_EQ(f.toMap().value(nyxText("style")).toInt(), c.styleCode);
    }
    EXPECT_EQ(toString(NyxAlign::center), nyxText("NyxAlign.center"));
    EXPECT_EQ(toString(NyxFontStyle::bold), nyxText("NyxFontStyle.bold"));

    await(NyxPrinter::printText(printers.nyx(), nyxText("Bonjour")));
    await(NyxPrinter::printBarcode(printers.nyx(), nyxText("CMD-1"), 70));
    ASSERT_EQ(channel->calls.size(), 2);
    EXPECT_EQ(channel->calls[0].method, nyxText("printText"));
    // The text comes first in the arguments, followed by the format's own keys, which are sent
    // even when the caller gives no format.
    EXPECT_EQ(channel->calls[0].args.keys(), QStringList{nyxText("text")} + keys);
    EXPECT_EQ(channel->calls[0].args.value(nyxText("textSize")).toInt(), 24);
    EXPECT_EQ(channel->calls[1].method, nyxText("printBarcode"));
    // The caller's 70 is the height; the width of 300 is filled in by the call.
    EXPECT_EQ(channel->calls[1].args, (docdb::Map{{nyxText("text"), nyxText("CMD-1")}, {nyxText("width"), 300}, {nyxText("height"), 70}}));
}

// The limit applies to the encoded bytes. An oversized logo is tried once more at 100 x 100, and
// if that is still too large no bitmap call is made at all.
TEST_F(NyxFormsTest, ALogoTooLargeShrinksOnceThenIsLeftOut) {
    await(NyxForms::safeNyxPrintLogo(printers.nyx(), noise(150, QImage::Format_ARGB32)));  // about 90 kB at 150, under the limit at 100
    ASSERT_EQ(channel->calls.size(), 1);
    EXPECT_EQ(channel->calls[0].method, nyxText("printBitmap"));
    const QByteArray png = channel->calls[0].args.value(nyxText("bytes")).toBytes();
    EXPECT_LE(png.size(), NyxForms::maxLogoBytes);
    EXPECT_EQ(QImage::fromData(png).size(), QSize(100, 100));

    channel->calls.clear();
    // Eight bytes a pixel make 100 x 100 about 80 000 bytes, so the smaller try fails too.
    await(NyxForms::safeNyxPrintLogo(printers.nyx(), noise(150, QImage::Format_RGBA64)));  // 16-bit: over the limit even at 100
    EXPECT_TRUE(channel->calls.isEmpty());

    // Same 150 x 150 as the first image, but plain white compresses to very little: it keeps its
    // size, which shows that the dimensions alone do not cause shrinking.
    QImage small(150, 150, QImage::Format_RGB32);
    small.fill(Qt::white);
    await(NyxForms::safeNyxPrintLogo(printers.nyx(), small));
    ASSERT_EQ(channel->calls.size(), 1);
    EXPECT_EQ(QImage::fromData(channel->calls[0].args.value(nyxText("bytes")).toBytes()).size(), QSize(150, 150));
}

TEST_F(NyxFormsTest, KitchenLinesCountOnlyWholeQuantities) {
    storeShop(nyxText("Restauration"));
    const Commande c = order({line(nyxText("Brochettes"), 1, 1000, {{nyxText("passage_cuisine"), true}}),
                              line(nyxText("Eau"), 1, 500)});
    Commande half = c;
    // The other line, Eau, is not for the kitchen, so once this quantity reads as 0 the order has
    // nothing to print.
    half.lignes[0].mapRef().insert(nyxText("quantite"), 1.5);
    await(NyxForms::printWithNyx(sources(), half.boutique, half, true));
    EXPECT_TRUE(channel->calls.isEmpty());  // 1.5 reads as 0: nothing qualifies

    // The whole quantity and the 1.5 now sit in one order. The kitchen ticket is printed, but with
    // a single Brochettes row for the whole one.
    Commande mixed = c;
    mixed.lignes.push_back(half.lignes[0]);
    EXPECT_TRUE(await(NyxForms::printNyxCuisineTicket(sources(), mixed)));
    const QStringList t = channel->texts();
    EXPECT_TRUE(t.contains(nyxText("TICKET DE CUISINE")));
    EXPECT_TRUE(t.contains(nyxText("Brochettes x 1")));
    EXPECT_EQ(t.filter(nyxText("Brochettes")).size(), 1);
    EXPECT_EQ(t.last(), nyxText("\n\n\n\n"));

    // A retail shop's kitchen-only form prints nothing.
    channel->calls.clear();
    // The stored shop is still the restaurant; the retail shop is the one handed to the form.
    await(NyxForms::printWithNyx(sources(), Boutique::fromJson(nyxText("b1"), shopMap(nyxText("Commerce générale"))), c, true));
    EXPECT_TRUE(channel->calls.isEmpty());
}

// Net, paid and rest must all appear: 100 000 less 60 000 leaves 40 000. The shop is a restaurant
// and the last argument is false, so this is the full receipt and not the kitchen form.
TEST_F(NyxFormsTest, TheTerminalReceiptPrintsEveryTotalEvenForAHospitalityShop) {
    storeShop(nyxText("Restauration"));
    const Commande c = sale();
    await(NyxForms::printWithNyx(sources(), Boutique::fromJson(nyxText("b1"), shopMap(nyxText("Restauration"))), c, false));
    const QStringList t = channel->texts();
    EXPECT_TRUE(t.contains(nyxText("Net a payer: 100 000 FG")));
    EXPECT_TRUE(t.contains(nyxText("Payé: 60 000 FG")));
    EXPECT_TRUE(t.contains(nyxText("Reste à payer: 40 000 FG")));
    EXPECT_TRUE(t.contains(nyxText("Poulet braisé x 2: 100 000 FG")));
    // The number of closing line feeds belongs to the form: five here, four on the kitchen ticket,
    // two on the payment receipt.
    EXPECT_EQ(t.last(), nyxText("\n\n\n\n\n"));
    for (const auto& call : channel->calls)
        if (call.method == nyxText("printBarcode")) EXPECT_EQ(call.args.value(nyxText("width")).toInt(), 300);
}

TEST_F(NyxFormsTest, ThePaymentReceiptsRestComesFromTheStoredTotal) {
    docdb::Array paiements{docdb::Map{{nyxText("montant"), 30000}, {nyxText("methode"), nyxText("Espèces")}},
                           docdb::Map{{nyxText("montant"), 20000}, {nyxText("methode"), nyxText("Espèces")}}};
    // 100 000 less 20 000 refunded after the sale: the net is 80 000, the rest still counts from 100 000.
    const Commande c = sale({{nyxText("montant_rembourse_sav"), 20000}, {nyxText("paiements"), paiements}});
    // Index 1 is the second payment. Paid is the sum up to it, 30 000 + 20 000 = 50 000, and the
    // rest is 100 000 - 50 000 = 50 000; counted from the net of 80 000 it would be 30 000.
    await(NyxForms::printPaymentReceiptNyx(sources(), c.boutique, c, paiements[1].toMap(), 1));
    const QStringList t = channel->texts();
    EXPECT_TRUE(t.contains(AppTranslations::tr(nyxText("remaining_to_pay")) + nyxText(": 50 000 FG"))) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains(AppTranslations::tr(nyxText("paid")) + nyxText(": 50 000 FG")));
    EXPECT_EQ(t.last(), nyxText("\n\n"));
}

// Each form stops at the failing call, but they differ in what the caller sees: the sale, kitchen,
// purchase order and delivery forms keep the error to themselves, while the payment and account
// receipts let it through.
TEST_F(NyxFormsTest, AFailingCallStopsTheDocument) {
    storeShop(nyxText("Restauration"));
    const Commande c = sale();
    struct Case {
        const char* what;
        // Held as a function and not as a task, because a QCoro task starts running when it is
        // created, and printing must not begin before failAt is set.
        std::function<QCoro::Task<void>()> print;
        bool reachesCaller;
    };
    const MouvementCompteClient m = MouvementCompteClient::fromJson(nyxText("ab12"), docdb::Map{{nyxText("type"), nyxText("retrait")}}, world.clock);
    PurchaseOrderTicket bc;
    bc.numero = nyxText("BC-1");
    bc.date = QDateTime(QDate(2026, 1, 12), QTime(9, 0));
    bc.statut = nyxText("En attente");
    bc.boutique = shopMap(shopType);
    bc.utilisateur = nyxText("Awa");
    bc.fournisseur = nyxText("Bah");
    // The lambdas capture by reference, so the order, the movement and the purchase order have to
    // outlive the loop below.
    const std::vector<Case> cases{
        {"sale receipt", [&] { return NyxForms::printWithNyx(sources(), c.boutique, c, false); }, false},
        {"kitchen", [&] { return NyxForms::printWithNyx(sources(), c.boutique, c, true); }, false},
        {"purchase order", [&] { return NyxForms::printBonCommandeWithNyx(sources(), bc); }, false},
        {"delivery note", [&] { return NyxForms::printBonLivraisonWithNyx(sources(), c); }, false},
        {"payment receipt", [&] {
             docdb::Map p{{nyxText("montant"), 1000}};
             return NyxForms::printPaymentReceiptNyx(sources(), c.boutique, c, p, 0);
         }, true},
        {"account receipt", [&] { return NyxForms::printCompteClientRecuNyx(printers.nyx(), c.boutique, m); }, true},
    };
    for (const Case& t : cases) {
        // Cleared for each case, so the count of 2 belongs to this form alone.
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
    // The id is printed without hyphens and in capitals: its first 8 characters make the receipt
    // number AB12CD34, and CC with the first 16 makes the longer code, dropping the final 1234.
    // The note holds only spaces and no cashier is given, so neither gets a row.
    const MouvementCompteClient m = MouvementCompteClient::fromJson(
        nyxText("ab12-cd34-ef56-7890-1234"), docdb::Map{{nyxText("type"), nyxText("retrait")}, {nyxText("montant"), 5000}, {nyxText("solde_apres"), 0},
                                                  {nyxText("note"), nyxText("  ")}}, world.clock);
    await(NyxForms::printCompteClientRecuNyx(printers.nyx(), Boutique::fromJson(nyxText("b1"), shopMap(shopType)), m));
    const QStringList t = channel->texts();
    EXPECT_TRUE(t.contains(nyxText("RECU DE RETRAIT")));
    EXPECT_TRUE(t.contains(nyxText("N° AB12CD34")));
    EXPECT_TRUE(t.contains(nyxText("CCAB12CD34EF567890")));
    EXPECT_TRUE(t.filter(nyxText("Note: ")).isEmpty());
    EXPECT_TRUE(t.filter(nyxText("Caissier: ")).isEmpty());

    channel->calls.clear();
    PurchaseOrderTicket bc;
    bc.numero = nyxText("BC-9");
    bc.statut = nyxText("Recu");
    bc.recu = true;
    bc.boutique = shopMap(shopType);
    bc.date = QDateTime(QDate(2026, 1, 12), QTime(9, 0));
    bc.utilisateur = nyxText("Awa");
    bc.fournisseur = nyxText("Société Bah");
    // Filled in so that its absence from the printed texts means the form leaves it out, not that
    // there was none to print.
    bc.fournisseurTelephone = nyxText("+224 1");
    bc.total = 5000;
    // 2 x 2 500 gives the line's 5 000, which is also the order's total, so the row and the TOTAL
    // text agree.
    bc.lignes = {{nyxText("Farine"), 2, nyxText("2"), 2500, 5000, nyxText("2")}};
    await(NyxForms::printBonCommandeWithNyx(sources(), bc));
    const QStringList po = channel->texts();
    EXPECT_TRUE(po.contains(nyxText("Société Bah")));  // no accent table on the terminal
    EXPECT_TRUE(po.contains(nyxText("Qte: 2 x 2 500 FG = 5 000 FG")));
    EXPECT_TRUE(po.contains(nyxText("Recu: 2")));
    EXPECT_TRUE(po.filter(nyxText("+224 1")).isEmpty());  // no supplier phone
    EXPECT_TRUE(po.contains(nyxText("TOTAL: 5 000 FG")));
}

}  // namespace
