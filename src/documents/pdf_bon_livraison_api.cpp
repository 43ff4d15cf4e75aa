/*
 * Lays out an order's delivery note on A4 and sends it to output. The task that prints first
 * awaits the document; that step fetches the shop's logo, then calls the synchronous builder,
 * which does all the drawing from the order and the logo bytes. Blocks appear on the page in the
 * order they are added, from shop header to reception box. An exception in any step ends the task
 * and reaches the caller.
 */
#include "documents/pdf_bon_livraison_api.h"

#include "catalogue/produit_keys.h"
#include "documents/document_blocks.h"
#include "documents/invoice_figures.h"
#include "foundation/app_translations.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "pdf/file_handle_api.h"
#include "session/api_service.h"

using namespace pdf;

namespace PdfBonLivraisonApi {

// Day, month and year go in as plain integers, so nothing pads them. The date is taken in the
// value's own time zone, without conversion.
QString dateFormat(const QDateTime& value) {
    if (!value.isValid()) return {};
    const QDate d = value.date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// The parses run from the most exact form to the loosest, and the first valid one wins. If none
// succeeds, dt stays invalid and the other overload turns it into an empty string.
QString dateFormat(const QString& text) {
    QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    // Puts the ISO separator in place of a space: "2024-12-09 14:30:00" is read as
    // "2024-12-09T14:30:00".
    if (!dt.isValid()) dt = QDateTime::fromString(text.trimmed().replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
        // Midnight is a filler; the time is not printed.
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dateFormat(dt);
}

namespace {
const QColor kBand(224, 224, 224);

BlockPtr customerBlock(const docdb::Map& client) {
    const TextStyle small = TextStyle{}.withSize(10);
    std::vector<BlockPtr> lines{text(tr(QStringLiteral("client")), TextStyle{}.withSize(12).withBold()),
                                text(DocumentBlocks::field(client, ClientKeys::nom), small)};
    // A contact field without a value adds no line, so the block closes up. The name above is
    // added without this test.
    for (const char* key : {"adresse", "telephone", "email"})
        if (DocumentBlocks::hasValue(client, QString::fromUtf8(key)))
            lines.push_back(text(DocumentBlocks::field(client, QString::fromUtf8(key)), small));
    return column(std::move(lines), Align::Left, 1);
}

BlockPtr signatureColumn(const QString& titleKey) {
    const TextStyle small = TextStyle{}.withSize(10);
    // The gap of 50 points is the room to sign by hand.
    return column({text(tr(titleKey), small.withBold(), Align::Center), space(50), text(tr(QStringLiteral("signature")), small, Align::Center)},
                  Align::Center);
}

BlockPtr receptionBox() {
    const TextStyle small = TextStyle{}.withSize(10);
    std::vector<BlockPtr> lines{text(tr(QStringLiteral("delivery_note_title")), small.withBold())};
    // trKey marks the keys here and tr translates them in the loop; the underscores are the blank
    // the receiver writes on.
    for (const QString& key : {trKey("delivery_date"), trKey("delivery_time"), trKey("goods_condition"), trKey("observations")})
        lines.push_back(text(tr(key) + QStringLiteral(" : _________________"), small));
    return box(column(std::move(lines), Align::Left, 4), BoxStyle{QColor(158, 158, 158), 1, Qt::transparent, 0, 10});
}
}  // namespace

pdf::Document generateDocument(const Commande& c, const QByteArray& logo, const QString& productWebAddress) {
    const TextStyle small = TextStyle{}.withSize(10);
    Document doc(PageFormat::a4());
    doc.setTitle(tr(QStringLiteral("delivery_note")) + QLatin1Char(' ') + c.numeroCommande);
    doc.add(DocumentBlocks::shopHeader(c.boutiqueMap, logo));
    doc.add(space(12));
    std::vector<BlockPtr> title{text(tr(QStringLiteral("delivery_note")), TextStyle{}.withSize(16).withBold(), Align::Center),
                                text(tr(QStringLiteral("date")) + QStringLiteral(" : ") + dateFormat(c.dateCommande), small, Align::Center),
                                text(tr(QStringLiteral("number")) + QStringLiteral(" : ") + c.numeroCommande, small, Align::Center)};
    // An order not yet delivered holds no timestamp here, and the line is left out; the test also
    // guards the conversion below it.
    if (c.dateLivraison.isTimestamp())
        title.push_back(text(tr(QStringLiteral("delivered_on")) + QStringLiteral(" : ") + dateFormat(c.dateLivraison.toDateTime()),
                             small.withColor(QColor(76, 175, 80)), Align::Center));
    title.push_back(space(4));
    // The bars carry the same number as the text line above, so the note can be scanned or read.
    title.push_back(barcode128(c.numeroCommande, 200, 20));
    doc.add(column(std::move(title), Align::Center, 2));
    // The gap belongs to the block: an order without a customer leaves no hole on the page.
    if (c.client) {
        doc.add(space(12));
        doc.add(customerBlock(*c.client));
    }
    doc.add(space(12));
    std::vector<QStringList> rows;
    for (const docdb::Value& v : c.lignes) {
        const docdb::Map line = v.toMap();
        // The count comes from the invoice's rule and not from the raw field, so a change to that
        // rule changes this table too.
        rows.push_back({DocumentBlocks::field(line.value(CommandeKeys::produit).toMap(), ProduitKeys::nom),
                        QString::number(InvoiceRules::quantity(line))});
    }
    TableStyle style;
    style.header = small.withBold();
    style.cell = small;
    style.headerFill = kBand;
    style.padding = 8;
    style.gridWidth = 0.5;
    // The column headings are printed once, even when the rows run on to another page.
    style.repeatHeader = false;
    doc.add(table({{4, Align::Left}, {1, Align::Left}}, {tr(QStringLiteral("designation")), tr(QStringLiteral("quantity"))},
                  std::move(rows), style));
    doc.add(space(30));
    doc.add(row({{signatureColumn(QStringLiteral("deliverer")), 1}, {signatureColumn(QStringLiteral("client")), 1}}));
    doc.add(space(20));
    doc.add(receptionBox());
    const QString credit = DocumentSources::poweredBy(productWebAddress);
    // Without a product address the credit is empty, and its gap goes with it.
    if (!credit.isEmpty()) {
        doc.add(space(20));
        doc.add(text(credit, TextStyle{}.withSize(8).withColor(QColor(117, 117, 117))));
    }
    return doc;
}

// The parameters are taken by value because the frame must own them while the logo loads. The call
// at the end picks the synchronous overload by its arguments.
QCoro::Task<pdf::Document> generateDocument(PrintSources sources, Commande commande) {
    auto loading = DocumentSources::shopLogo(sources.db, sources.guard, sources.http, commande.boutiqueMap);
    const QByteArray logo = co_await loading;
    co_return generateDocument(commande, logo, sources.productWebAddress);
}

QCoro::Task<void> generate(PrintSources sources, Commande commande, bool share, ApiFeedback* feedback) {
    // Lives until the task ends, so the wait covers both building and output and is also released
    // when an exception leaves. Without feedback it stays empty.
    std::optional<ScopedWait> wait;
    if (feedback) wait.emplace(*feedback);
    auto building = generateDocument(sources, commande);
    pdf::Document doc = co_await building;
    auto output = FileHandleApi::printDocument(QStringLiteral("bon_livraison_") + commande.numeroCommande, std::move(doc), share);
    co_await output;
}

}  // namespace PdfBonLivraisonApi
