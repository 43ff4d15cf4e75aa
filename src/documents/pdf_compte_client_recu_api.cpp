/*
 * Builds the receipt of one deposit into, or withdrawal from, a customer's account, in two
 * layouts. Small text functions turn the movement into title, sign, colour and file name, and both
 * layouts draw on them, so a change there shows on both papers. The A4 path lays the page out at
 * once and hands over a finished document. The roll path hands over a callback instead, and the
 * layout waits until the print path calls it with a page format. Shop and movement come complete
 * from the caller.
 */
#include "documents/pdf_compte_client_recu_api.h"

#include "documents/pdf_bon_livraison_api.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "pdf/file_handle_api.h"
#include "pdf/pdf_printing.h"
#include "session/utilisateur_keys.h"

using namespace pdf;

namespace PdfCompteClientRecuApi {

namespace {
const QColor kGrey(117, 117, 117);
const QColor kDark(33, 33, 33);
const QColor kLightBorder(224, 224, 224);
const QColor kLightFill(245, 245, 245);

// A shop without a currency falls back to the application's default, so the amounts still carry
// one.
QString currencyOf(const Boutique& shop) { return shop.devise.isEmpty() ? Money::defaultCurrency : shop.devise; }
QString dateText(const MouvementCompteClient& m) { return m.date.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }
// A missing note and one made of spaces both give an empty text, so the layouts need a single test
// to leave the note out.
QString trimmedNote(const MouvementCompteClient& m) { return m.note ? m.note->trimmed() : QString(); }
// The movement may have no user, and the stored name may not be a string. Both cases give an empty
// text, which drops the cashier row on the A4 page.
QString cashier(const MouvementCompteClient& m) {
    if (!m.utilisateur) return {};
    const docdb::Value nom = m.utilisateur->value(UtilisateurKeys::nom);
    return nom.isString() ? nom.toString() : QString();
}

// The defaults are the A4 sizes; the roll passes its own. The last barcode argument follows the
// height: 42 gives 8.4 and 34 gives 6.8. The value is repeated in print below the bars.
BlockPtr barcodeBlock(const QString& value, double width = 220, double height = 42, double fontSize = 8) {
    return column({barcode128(value, width, height, true, height / 5), space(4),
                   text(value, TextStyle{}.withSize(fontSize).withColor(kGrey).withSpacing(1.2), Align::Center)},
                  Align::Center);
}

// The label has a fixed width of 120 points and the value takes the rest, so values line up from
// row to row.
BlockPtr kvRow(const QString& label, const QString& value, bool bold = false) {
    return padded(row({{text(label, TextStyle{}.withSize(10).withColor(kGrey)), 0, 120},
                       {text(value, TextStyle{}.withSize(11).withColor(kDark).withBold(bold)), 1}}),
                  QMarginsF(0, 3, 0, 3));
}

// Upper-cases the translated text and not the key, since tr needs the key exactly as it is listed.
BlockPtr upperLabel(const QString& key) {
    return text(tr(key).toUpper(), TextStyle{}.withSize(9).withColor(kGrey).withSpacing(0.8));
}
}  // namespace

// Anything that is not a deposit is treated as a withdrawal, here and in the functions below. They
// must keep testing the same flag, or title, sign and colour would disagree.
QString title(const MouvementCompteClient& m) {
    return tr(m.isDepot() ? QStringLiteral("compte_client_receipt_title_deposit")
                          : QStringLiteral("compte_client_receipt_title_withdrawal"));
}
QString kindLabel(const MouvementCompteClient& m) {
    return tr(m.isDepot() ? QStringLiteral("compte_client_deposit") : QStringLiteral("compte_client_withdrawal"));
}
// The sign comes from the kind of movement and not from the amount, so montant is expected as a
// plain magnitude. The minus is built from its code point, as it is not the ASCII hyphen.
QString signedAmount(const MouvementCompteClient& m, const QString& currency) {
    return (m.isDepot() ? QStringLiteral("+") : QString(QChar(0x2212))) + QLatin1Char(' ') + Money::moneyFormat(m.montant, currency);
}
// Green for a deposit, red for a withdrawal; it colours the title band and the amount on both
// layouts.
QColor accent(const MouvementCompteClient& m) { return m.isDepot() ? QColor(0x0B, 0x8E, 0x36) : QColor(0xC6, 0x28, 0x28); }
QString receiptNumber(const MouvementCompteClient& m) { return m.receiptNumber(); }
QString barcodeValue(const MouvementCompteClient& m) { return m.barcodeValue(); }
// The kind is a fixed word and is not translated, so the name does not change with the language. A
// withdrawal of 31 January 2024 at 15:45:00 gives "recu_retrait_20240131_154500".
QString fileBase(const MouvementCompteClient& m) {
    return QStringLiteral("recu_") + (m.isDepot() ? QStringLiteral("depot") : QStringLiteral("retrait")) + QLatin1Char('_') +
           m.date.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

// An 80 mm roll is about 227 points wide and gets 160; a 58 mm roll is about 164 and gets 130.
// With 8.5 points of margin on both sides, that leaves 210 and 147 points, so the bars fit either
// way. Exactly 180 counts as narrow.
double rollBarcodeWidth(const pdf::PageFormat& format) { return format.size.width() > 180 ? 160 : 130; }

// 5 mm is 5 / 25.4 × 72 = 14.17 points. These margins go to the print path; buildThermal sets its
// own before it draws.
pdf::PageFormat rollFormat() { return PageFormat::roll80(14.17); }

pdf::Document buildA4(const Boutique& shop, const MouvementCompteClient& m, const QString& productWebAddress) {
    const QString currency = currencyOf(shop);
    const QColor color = accent(m);
    const TextStyle white = TextStyle{}.withColor(Qt::white);
    // 36 points is half an inch. The second argument holds the receipt to a single page.
    Document doc(PageFormat::a4(36), 1);
    doc.setTitle(title(m) + QStringLiteral(" N° ") + receiptNumber(m));

    std::vector<BlockPtr> shopLines{text(shop.nom, white.withSize(18).withBold())};
    // The blank test trims, but the address is printed as stored. A shop without address or
    // telephone gets a shorter band, not empty lines.
    if (shop.adresse && !shop.adresse->trimmed().isEmpty()) shopLines.push_back(text(*shop.adresse, white.withSize(9)));
    if (shop.telephone && !shop.telephone->trimmed().isEmpty())
        shopLines.push_back(text(QStringLiteral("Tél. ") + *shop.telephone, white.withSize(9)));
    // The white box sits inside the coloured band, so its title can use the accent colour and
    // still be read.
    BlockPtr titleBox = box(column({text(title(m).toUpper(), TextStyle{}.withBold().withColor(color), Align::Right),
                                    text(QStringLiteral("N° ") + receiptNumber(m), TextStyle{}.withSize(10).withColor(kGrey), Align::Right)},
                                   Align::Right, 2),
                            BoxStyle{Qt::transparent, 0, Qt::white, 6, 8});
    doc.add(box(row({{column(std::move(shopLines), Align::Left, 2), 1}, {titleBox}}, VAlign::Center, 12),
                BoxStyle{Qt::transparent, 0, color, 8, 14}));
    doc.add(space(14));

    // Shared by the identity box and the details box further down, which keeps their frames alike.
    const BoxStyle framed{kLightBorder, 1, Qt::transparent, 6, 12};
    doc.add(box(row({{column({text(tr(QStringLiteral("date")) + QStringLiteral(" : ") + dateText(m), TextStyle{}.withSize(11)),
                              text(tr(QStringLiteral("client")) + QStringLiteral(" : ") + m.clientNom, TextStyle{}.withSize(12).withBold()),
                              text(tr(QStringLiteral("type")) + QStringLiteral(" : ") + kindLabel(m), TextStyle{}.withSize(11).withColor(kGrey))},
                             Align::Left, 4),
                      1},
                     {barcodeBlock(barcodeValue(m))}},
                    VAlign::Center, 12),
                framed));
    doc.add(space(12));

    // The signed amount stands on the left and the balance on the right of a thin rule. The
    // balance is the one recorded with the movement; nothing is added up here, so a reprint shows
    // the same figure.
    doc.add(box(row({{column({upperLabel(trKey("amount")), text(signedAmount(m, currency), TextStyle{}.withSize(22).withBold().withColor(color))},
                             Align::Left, 4),
                      1},
                     {vrule(42, 0.5, kLightBorder), 0, 0.5},
                     {padded(column({upperLabel(trKey("compte_client_receipt_balance_after")),
                                     text(Money::moneyFormat(m.soldeApres, currency), TextStyle{}.withSize(16).withBold())},
                                    Align::Left, 4),
                             QMarginsF(16, 0, 0, 0)),
                      1}},
                    VAlign::Center),
                BoxStyle{kLightBorder, 1, kLightFill, 6, 12}));
    doc.add(space(12));

    // The amount is repeated here without its sign, since the type row already says which way the
    // money went.
    std::vector<BlockPtr> details{text(tr(QStringLiteral("compte_client_receipt_details")), TextStyle{}.withBold()), space(4),
                                  kvRow(tr(QStringLiteral("client")), m.clientNom, true),
                                  kvRow(tr(QStringLiteral("type")), kindLabel(m)),
                                  kvRow(tr(QStringLiteral("date")), dateText(m)),
                                  kvRow(tr(QStringLiteral("amount")), Money::moneyFormat(m.montant, currency), true),
                                  kvRow(tr(QStringLiteral("compte_client_receipt_balance_after")), Money::moneyFormat(m.soldeApres, currency))};
    // Note and cashier are optional rows: an empty text adds nothing, and the rows after it move
    // up.
    if (!trimmedNote(m).isEmpty()) details.push_back(kvRow(tr(QStringLiteral("note")), trimmedNote(m)));
    if (!cashier(m).isEmpty()) details.push_back(kvRow(tr(QStringLiteral("cashier")), cashier(m)));
    // The same value as under the bars, so the reference in the details matches what a scanner
    // reads.
    details.push_back(kvRow(tr(QStringLiteral("compte_client_receipt_ref")), barcodeValue(m)));
    doc.add(box(column(std::move(details)), framed));
    doc.add(space(10));
    doc.add(text(tr(QStringLiteral("compte_client_receipt_disclaimer")), TextStyle{}.withSize(9).withColor(kGrey)));
    // Takes up the height left on the page and so pushes the thanks and the signature to the foot.
    // It must stay between the details and that last row.
    doc.add(flexSpace());

    std::vector<BlockPtr> thanks{text(tr(QStringLiteral("compte_client_receipt_thanks")), TextStyle{}.withSize(10).withBold())};
    const QString credit = DocumentSources::poweredBy(productWebAddress);
    // The thanks line is there in any case; the credit joins it only when the product has an
    // address.
    if (!credit.isEmpty()) thanks.push_back(text(credit, TextStyle{}.withSize(8).withColor(kGrey)));
    // The signature column is 150 points wide, with 36 points of room between its label and the
    // rule. Bottom alignment sets the thanks level with that rule.
    doc.add(row({{column(std::move(thanks), Align::Left, 2), 1},
                 {column({text(tr(QStringLiteral("signature")), TextStyle{}.withSize(10).withColor(kGrey), Align::Right), space(36),
                          aligned(rule(0.8, kDark), Align::Right, 1)},
                         Align::Right),
                  0, 150}},
                VAlign::Bottom));
    return doc;
}

pdf::Document buildThermal(const Boutique& shop, const MouvementCompteClient& m, pdf::PageFormat format,
                           const QString& productWebAddress) {
    // Written as a negated test so that a width that is not a number is caught as well as zero and
    // negative ones. format is a copy, so the caller's stays as it was.
    if (!(format.size.width() > 0)) format = rollFormat();
    // Roll mode and margins are forced after the fallback, which replaces the whole format and
    // would undo them if it came later.
    format.roll = true;
    format.margins = QMarginsF(8.5, 8.5, 8.5, 8.5);
    const QString currency = currencyOf(shop);
    const QColor color = accent(m);
    // Must follow the fallback too: a width of 0 would give 130, while the 80 mm roll put in its
    // place gives 160.
    const double barcodeWidth = rollBarcodeWidth(format);
    std::vector<BlockPtr> blocks{text(shop.nom, TextStyle{}.withSize(12).withBold(), Align::Center)};
    if (shop.telephone)
        blocks.push_back(text(QStringLiteral("Tél. ") + *shop.telephone, TextStyle{}.withSize(8).withColor(kGrey), Align::Center));
    blocks.push_back(aligned(box(text(title(m).toUpper(), TextStyle{}.withSize(10).withBold().withColor(Qt::white), Align::Center),
                                 BoxStyle{Qt::transparent, 0, color, 4, 5}),
                             Align::Left, 1));
    blocks.push_back(text(QStringLiteral("N° ") + receiptNumber(m), TextStyle{}.withSize(9).withColor(kGrey), Align::Center));
    // Lower bars and smaller print than on the A4 page, with the width chosen for this roll.
    blocks.push_back(barcodeBlock(barcodeValue(m), barcodeWidth, 34, 7));
    blocks.push_back(rule(0.8, kLightBorder));
    blocks.push_back(aligned(column({text(tr(QStringLiteral("client")) + QStringLiteral(": ") + m.clientNom, TextStyle{}.withSize(9).withBold()),
                                     text(tr(QStringLiteral("type")) + QStringLiteral(": ") + kindLabel(m), TextStyle{}.withSize(8)),
                                     text(tr(QStringLiteral("date")) + QStringLiteral(": ") + dateText(m), TextStyle{}.withSize(8))},
                                    Align::Left, 2),
                             Align::Left, 1));
    // Amount and balance share one frame: the signed amount large and in the accent colour, the
    // balance small and grey below it.
    blocks.push_back(aligned(box(column({text(signedAmount(m, currency), TextStyle{}.withSize(13).withBold().withColor(color), Align::Center),
                                 space(2),
                                 text(tr(QStringLiteral("compte_client_receipt_balance_after")) + QStringLiteral(": ") +
                                          Money::moneyFormat(m.soldeApres, currency),
                                      TextStyle{}.withSize(8).withColor(kGrey), Align::Center)}),
                                 BoxStyle{kLightBorder, 1, Qt::transparent, 4, 6}),
                             Align::Left, 1));
    // The note is the one optional detail the roll prints; the cashier appears on the A4 page
    // alone.
    if (!trimmedNote(m).isEmpty())
        blocks.push_back(aligned(padded(text(tr(QStringLiteral("note")) + QStringLiteral(": ") + trimmedNote(m), TextStyle{}.withSize(8)),
                                        QMarginsF(0, 4, 0, 0)),
                                 Align::Left, 1));
    blocks.push_back(rule(0.8, kLightBorder));
    blocks.push_back(text(tr(QStringLiteral("compte_client_receipt_thanks")), TextStyle{}.withSize(8).withBold(), Align::Center));
    const QString credit = DocumentSources::poweredBy(productWebAddress);
    if (!credit.isEmpty()) blocks.push_back(text(credit, TextStyle{}.withSize(7).withColor(kGrey), Align::Center));
    // Created once format has its final width, margins and roll mode. The blocks go in as one
    // column, which sets the same gap of 6 between them.
    Document doc(format, 1);
    doc.setTitle(title(m) + QStringLiteral(" N° ") + receiptNumber(m));
    doc.add(column(std::move(blocks), Align::Center, 6));
    return doc;
}

QCoro::Task<void> generate(PrintSources sources, Boutique shop, MouvementCompteClient m, bool download) {
    // The page is fully laid out before output starts, so an error while building leaves nothing
    // half printed.
    auto output = FileHandleApi::printDocument(fileBase(m), buildA4(shop, m, sources.productWebAddress), download);
    co_await output;
}

namespace {
// A function and not a coroutine lambda: a lambda's captures live in the lambda object, which may
// be gone when the task runs, while these by-value parameters are copied into the task's own
// frame.
QCoro::Task<QByteArray> rollBytes(Boutique shop, MouvementCompteClient m, PageFormat format, QString productWebAddress) {
    co_return buildThermal(shop, m, format, productWebAddress).render();
}
}  // namespace

QCoro::Task<void> printThermal(PrintSources sources, Boutique shop, MouvementCompteClient m) {
    const QString name = fileBase(m);
    const QString address = sources.productWebAddress;
    // Captures copies because the print path calls it later. The format it passes may differ from
    // the one proposed below, and each call lays the roll out anew for it.
    pdf::LayoutCallback onLayout = [shop, m, address](PageFormat format) { return rollBytes(shop, m, format, address); };
    auto printing = DorvikPrinting::layoutPdf(std::move(onLayout), rollFormat(), name);
    co_await printing;
}

}  // namespace PdfCompteClientRecuApi
