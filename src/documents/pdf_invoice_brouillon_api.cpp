/*
 * Lays out a draft order as an A4 order form and hands it to output under a file name built from
 * its number. Control runs in three stages: the shop's document is read for logo, signature and
 * footer, the page is composed from the draft and those sources, then the finished document is
 * printed or shared. The composing step is synchronous and reads nothing from the network, so it
 * can be called alone with sources already in hand. The asynchronous steps take the draft by
 * value, so each coroutine works on its own copy while it is suspended.
 */
#include "documents/pdf_invoice_brouillon_api.h"

#include "catalogue/produit_keys.h"
#include "documents/document_blocks.h"
#include "documents/invoice_figures.h"
#include "documents/pdf_bon_livraison_api.h"
#include "foundation/app_translations.h"
#include "foundation/money.h"
#include "foundation/percent_text.h"
#include "orders/client_keys.h"
#include "orders/commande_keys.h"
#include "pdf/file_handle_api.h"
#include "pdf/pdf_image_bytes.h"
#include "sale/paiement_page_rules.h"
#include "session/api_service.h"
#include "session/boutique_keys.h"

using namespace pdf;

namespace PdfInvoiceBrouillonApi {

namespace {
const QColor kBand(224, 224, 224);
const QColor kOrange(255, 152, 0);

// The map is read without a test, so the caller checks that the draft has a customer before
// building this block.
BlockPtr customerBlock(const docdb::Map& client) {
    const TextStyle small = TextStyle{}.withSize(10);
    return aligned(
        column({text(tr(QStringLiteral("attention")), TextStyle{}.withSize(12).withBold()),
                text(DocumentBlocks::field(client, ClientKeys::nom), TextStyle{}.withSize(11).withBold()),
                text(tr(QStringLiteral("phone_colon")) + QStringLiteral(": ") + DocumentBlocks::field(client, QStringLiteral("telephone")), small),
                text(tr(QStringLiteral("address_colon")) + QStringLiteral(": ") + DocumentBlocks::field(client, QStringLiteral("adresse")), small)},
               Align::Left, 1),
        Align::Right);
}

// The draft's reduction lands in one of two places, never both. With lines worth 9000 and a
// reduction of 1000 already in hand-lowered prices, the rows read gross 10000, discount -1000, HT
// 9000. With lines worth 10000, the same reduction from another source and a VAT of 1620, they
// read HT 10000, discount -1000, net HT 9000, VAT 1620, TTC 10620.
BlockPtr totalsBlock(const CommandeBrouillon& b, const QString& currency) {
    const TextStyle bold = TextStyle{}.withSize(10).withBold();
    std::vector<BlockPtr> rows;
    const auto add = [&](const QString& label, const QString& value) {
        rows.push_back(row({{text(label, bold), 1}, {text(value, bold, Align::Right)}}, VAlign::Top, 6));
    };
    const auto money = [&](qint64 amount) { return Money::moneyFormat(amount, currency); };
    const auto upper = [](const QString& key) { return tr(key).toUpper(); };
    const qint64 ht = b.calculateTotalHT();
    // Prices lowered by hand carry their cut already: the lines' total is what is left of the gross one.
    const qint64 inPrices = b.reductionSource == CommandeKeys::sourcePrixModifie && b.reduction >= 1 ? b.reduction : 0;
    // The gross total is rebuilt by adding the cut back to the lines' total, because only the
    // lowered prices are in the lines.
    if (inPrices >= 1) {
        add(upper(trKey("gross_total")), money(ht + inPrices));
        add(upper(trKey("discount")), QStringLiteral("-") + money(inPrices));
    }
    // Top to bottom as a sum: the HT, the discount, the net HT it leaves, the VAT computed on that
    // net, and the TTC they make.
    const qint64 taken = inPrices < 1 && b.reduction >= 1 ? b.reduction : 0;
    add(upper(trKey("total_ht")), money(ht));
    if (taken >= 1) add(upper(trKey("discount")), QStringLiteral("-") + money(taken));
    // Without VAT the net HT and TTC rows are dropped, and the net to pay follows the HT or the
    // discount directly.
    if (b.totalTva >= 1) {
        if (taken >= 1) add(upper(trKey("net_ht")), money(ht - taken));
        add(tr(QStringLiteral("vat_rate"))
                .replace(QStringLiteral("{rate}"), Money::formatPercentNumber(PaiementPageRules::tauxPercent(b.boutique.tva), 2)),
            money(b.totalTva));
        add(upper(trKey("total_ttc")), money(ht - taken + b.totalTva));
    }
    // This is the amount stored in the draft, not the sum worked out above, so the draft must keep
    // the two in step for the column to add up.
    add(upper(trKey("net_to_pay")), money(b.montantTotal));
    rows.push_back(space(2 * kMm));
    rows.push_back(bar(1, QColor(189, 189, 189)));
    return aligned(column(std::move(rows), Align::Left, 2), Align::Right, 0.4);
}
}  // namespace

// The map test comes first because the id is looked up inside the product. A line priced at 0 here
// still gets its row on the form, with its quantity and a total of 0.
qint64 unitPrice(const docdb::Map& line, const CommandeBrouillon& brouillon) {
    const docdb::Value produit = line.value(CommandeKeys::produit);
    if (!produit.isMap() || !produit.toMap().has(ProduitKeys::id)) return 0;
    return InvoiceRules::unitPrice(line, brouillon.commandeEnGros);
}

// The guard and the HTTP client are held by reference across the suspensions, so both must outlive
// the task.
QCoro::Task<Sources> loadSources(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, CommandeBrouillon brouillon) {
    Sources s;
    auto reading = DocumentSources::shopDocument(db, guard, brouillon.boutiqueMap);
    const std::optional<docdb::Map> doc = co_await reading;
    // With no shop document the task ends before any picture is requested: the form gets the
    // fallback logo, and the unset signature and footer make the layout leave those parts out.
    if (!doc) {
        s.logo = PdfImageBytes::fallbackLogo();
        co_return s;
    }
    auto logo = PdfImageBytes::loadLogo(http, doc->value(BoutiqueKeys::logo));
    s.logo = co_await logo;
    auto signature = PdfImageBytes::prepare(http, doc->value(BoutiqueKeys::signatureCommercial));
    s.signature = co_await signature;
    // The footer stays unset rather than empty when the shop has none, because the layout decides
    // by its presence whether to add the block and the space above it.
    if (DocumentBlocks::hasValue(*doc, BoutiqueKeys::piedFacture))
        s.footer = DocumentBlocks::field(*doc, BoutiqueKeys::piedFacture);
    co_return s;
}

// The shop header comes from the copy of the shop carried by the draft, while logo, signature and
// footer come from the sources. Blocks are added in the order they appear on the page, so moving a
// call moves the block.
pdf::Document generateDocument(const CommandeBrouillon& b, const Sources& s) {
    const QString currency = b.boutique.devise.isEmpty() ? Money::defaultCurrency : b.boutique.devise;
    const TextStyle small = TextStyle{}.withSize(10);
    Document doc(PageFormat::a4());
    doc.setTitle(tr(QStringLiteral("order_form")) + QLatin1Char(' ') + b.numeroCommande);
    doc.add(DocumentBlocks::shopHeader(b.boutiqueMap, s.logo));
    doc.add(space(12));
    // Only the finalised status is shown in green; every other status takes the orange.
    const bool done = b.statut == CommandeBrouillonKeys::finalisee;
    doc.add(column({text(tr(QStringLiteral("order_form")), TextStyle{}.withSize(14).withColor(kOrange), Align::Center),
                    text(tr(QStringLiteral("status_colon")) + QStringLiteral(": ") + b.statut.toUpper(),
                         TextStyle{}.withColor(done ? QColor(0x0b, 0x8e, 0x36) : QColor(0xFF, 0x98, 0x00)), Align::Center),
                    text(tr(QStringLiteral("date")) + QStringLiteral(" : ") + PdfBonLivraisonApi::dateFormat(b.dateCreation), small, Align::Center),
                    text(tr(QStringLiteral("number")) + QStringLiteral(" : ") + b.numeroCommande, small, Align::Center), space(4),
                    barcode128(b.numeroCommande, 200, 20)},
                   Align::Center, 2));
    if (b.client) {
        doc.add(space(10));
        doc.add(customerBlock(*b.client));
    }
    doc.add(space(10));
    doc.add(rule(0.5));
    std::vector<QStringList> rows;
    for (const docdb::Value& v : b.lignes) {
        const docdb::Map line = v.toMap();
        const qint64 q = InvoiceRules::quantity(line);
        // The local price rule is used rather than the invoice's own, so that a line without a
        // product id shows 0 in both money columns.
        const qint64 price = unitPrice(line, b);
        rows.push_back({DocumentBlocks::field(line.value(CommandeKeys::produit).toMap(), ProduitKeys::nom),
                        QString::number(q), Money::moneyFormat(price, currency), Money::moneyFormat(price * q, currency)});
    }
    TableStyle style;
    style.header = TextStyle{}.withSize(8).withBold();
    style.cell = TextStyle{}.withSize(8);
    style.headerFill = kBand;
    doc.add(table({{4, Align::Left}, {1, Align::Right}, {2, Align::Right}, {2, Align::Right}},
                  {tr(QStringLiteral("designation")), tr(QStringLiteral("quantity")), tr(QStringLiteral("unit_price")),
                   tr(QStringLiteral("total"))},
                  std::move(rows), style));
    doc.add(rule(0.5));
    doc.add(space(8));
    doc.add(totalsBlock(b, currency));
    if (s.footer) {
        doc.add(space(20));
        doc.add(text(*s.footer, TextStyle{}.withSize(9)));
    }
    doc.add(space(20));
    // Without a customer an empty block fills the left cell, which keeps the title and signature
    // in the right half of the row.
    BlockPtr left = b.client ? column({text(tr(QStringLiteral("for_client")), TextStyle{}.withSize(12)),
                                       text(DocumentBlocks::field(*b.client, ClientKeys::nom), TextStyle{}.withSize(12))})
                             : space(0);
    std::vector<BlockPtr> right{text(b.boutique.titreCommercial, TextStyle{}.withSize(12), Align::Center)};
    if (s.signature) right.push_back(image(*s.signature, 100, 100));
    doc.add(row({{left, 1}, {column(std::move(right), Align::Center, 4)}}, VAlign::Top, 10));
    return doc;
}

// The draft is passed on as a copy and used again afterwards, so it must not be moved into the
// loading step.
QCoro::Task<pdf::Document> generateDocument(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, CommandeBrouillon brouillon) {
    auto loading = loadSources(db, guard, http, brouillon);
    const Sources s = co_await loading;
    co_return generateDocument(brouillon, s);
}

QCoro::Task<void> generate(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, CommandeBrouillon brouillon, bool share,
                           ApiFeedback* feedback) {
    // The wait is held by the coroutine's frame, so it covers loading, layout and output, and ends
    // on a failure too. Without feedback no wait is shown; with it, the feedback object must
    // outlive the task.
    std::optional<ScopedWait> wait;
    if (feedback) wait.emplace(*feedback);
    auto building = generateDocument(db, guard, http, brouillon);
    pdf::Document doc = co_await building;
    auto output = FileHandleApi::printDocument(QStringLiteral("facture_brouillon_") + brouillon.numeroCommande +
                                                   QStringLiteral(".pdf"),
                                               std::move(doc), share);
    co_await output;
}

}  // namespace PdfInvoiceBrouillonApi
