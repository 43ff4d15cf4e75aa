/*
 * Lays out a purchase order as an A4 document, block by block from the letterhead down to the
 * signature. Shop and supplier details come from the copies held in the order, while the logo is
 * read from the shop's stored document. The asynchronous generateDocument fetches that logo first
 * and hands it to the synchronous one, which only does layout. The small helpers each build one
 * part and share the same rule for printing stored values.
 */
#include "purchase_orders/bon_commande_pdf.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/offline_safe.h"
#include "pdf/pdf_image_bytes.h"
#include "pdf/pdf_printing.h"
#include "session/boutique.h"
#include "session/boutique_keys.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_keys.h"

namespace BonCommandePdf {

namespace {
namespace BcPdfK = BonCommandeKeys;

// The lighter grey fills the supplier and note boxes, the darker one the table's header and its
// total row.
const QColor kBcPdfBoxFill(0xEE, 0xEE, 0xEE);
const QColor kBcPdfBandFill(0xE0, 0xE0, 0xE0);

// A stored value as printed: its text, a number written out, empty otherwise.
QString bcPdfText(const docdb::Value& v) {
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    // A quantity stored as 2.0 prints as "2", and 2.5 as "2.5".
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

pdf::BlockPtr bcPdfGreyBox(std::vector<pdf::BlockPtr> lines) {
    return pdf::box(pdf::column(std::move(lines)), pdf::BoxStyle{Qt::transparent, 0, kBcPdfBoxFill, 5, 10});
}

// The logo stands on the left and the shop's lines on the right. Address and email disappear when
// blank, whereas the name and phone lines are printed even without a value.
pdf::BlockPtr bcPdfHeader(const docdb::Map& shop, const QByteArray& logo) {
    using namespace pdf;
    std::vector<BlockPtr> lines{text(bcPdfText(shop.value(BoutiqueKeys::nom)), TextStyle{}.withSize(20).withBold(), Align::Right)};
    const QString address = bcPdfText(shop.value(BoutiqueKeys::adresse)).trimmed();
    if (!address.isEmpty()) lines.push_back(text(tr(QStringLiteral("address")) + QStringLiteral(": ") + address, {}, Align::Right));
    lines.push_back(text(tr(QStringLiteral("phone")) + QStringLiteral(" : ") + bcPdfText(shop.value(BoutiqueKeys::telephone)), {}, Align::Right));
    const QString email = bcPdfText(shop.value(BoutiqueKeys::email)).trimmed();
    if (!email.isEmpty()) lines.push_back(text(tr(QStringLiteral("email")) + QStringLiteral(" : ") + email, {}, Align::Right));
    return row({{image(logo, 80, 80), 0, 80}, {flexSpace()}, {column(std::move(lines), Align::Right)}}, VAlign::Top, 12);
}

pdf::BlockPtr bcPdfSupplier(const docdb::Map& supplier) {
    using namespace pdf;
    std::vector<BlockPtr> lines{text(QStringLiteral("FOURNISSEUR"), TextStyle{}.withSize(14).withBold()), space(5),
                                text(bcPdfText(supplier.value(FournisseurKeys::nom))),
                                text(tr(QStringLiteral("tel")) + QStringLiteral(": ") + bcPdfText(supplier.value(FournisseurKeys::telephone)))};
    // A line with nothing after its label is left out.
    const QString address = bcPdfText(supplier.value(FournisseurKeys::adresse)).trimmed();
    if (!address.isEmpty()) lines.push_back(text(tr(QStringLiteral("address")) + QStringLiteral(": ") + address));
    return bcPdfGreyBox(std::move(lines));
}

// The lines' table and, under it with the same columns, the order's total on the grey band.
std::vector<pdf::BlockPtr> bcPdfTable(const BonCommande& order, const QString& devise) {
    using namespace pdf;
    // A received order has five columns instead of four. Columns, header and cells each add the
    // received quantity at the same third place, and the three must stay in step.
    const bool received = order.statut == StatutBonCommande::recu;
    std::vector<TableColumn> columns{{3}, {1.5}};
    QStringList header{tr(QStringLiteral("article")), tr(QStringLiteral("quantity_table"))};
    if (received) {
        columns.push_back({1.5});
        header << tr(QStringLiteral("quantity_received_table"));
    }
    columns.push_back({2});
    columns.push_back({2});
    header << tr(QStringLiteral("unit_price_table")) << tr(QStringLiteral("total_table"));

    std::vector<QStringList> rows;
    // Filled only for a received order, with one entry per row in row order, so a row's index
    // finds its mark.
    std::vector<bool> short_;
    for (const docdb::Value& v : order.lignes) {
        const docdb::Map line = v.toMap();
        QStringList cells{bcPdfText(line.value(BcPdfK::produit).toMap().value(ProduitKeys::nom)), bcPdfText(line.value(BcPdfK::quantite))};
        if (received) {
            const docdb::Value got = line.value(BcPdfK::quantiteRecue);
            cells << bcPdfText(got);
            // Any difference from the ordered quantity marks the cell: with 10 ordered, both 8 and
            // 12 are marked and 10 is not. A line with no received number stays unmarked.
            short_.push_back(got.isNumber() && got.toDouble() != line.value(BcPdfK::quantite).toDouble());
        }
        cells << Money::moneyFormat(line.value(BcPdfK::prixUnitaire), devise) << Money::moneyFormat(line.value(BcPdfK::ligneTotal), devise);
        rows.push_back(std::move(cells));
    }
    TableStyle style;
    style.headerFill = kBcPdfBandFill;
    style.padding = 5;
    style.gridWidth = 0.5;
    if (received)
        style.cellColor = [short_](int r, int c) {
            // Column 2 is the received quantity, after the article and the ordered quantity;
            // moving the columns means changing this index. The bounds test keeps a row number
            // outside the order's lines from reading past the marks.
            return c == 2 && r >= 0 && size_t(r) < short_.size() && short_[size_t(r)] ? shortReceivedColor : QColor();
        };
    // The total is passed as the header of a second table without rows, which gives it the grey
    // fill and the same column widths. Its cells are empty except the first, the label, and the
    // last, the amount, which therefore sits under the line totals.
    QStringList totalRow;
    for (size_t i = 0; i < columns.size(); ++i) totalRow << QString();
    totalRow.first() = tr(QStringLiteral("total_table"));
    totalRow.last() = Money::moneyFormat(docdb::Value(order.total), devise);
    TableStyle band = style;
    // The band holds no order line, so the received marks don't apply to it.
    band.cellColor = {};
    // What was paid and what is left, under the total on its right.
    const auto amount = [&](const char* key, qint64 value) {
        return text(tr(QString::fromLatin1(key)) + QStringLiteral(": ") + Money::moneyFormat(docdb::Value(value), devise), TextStyle{}.withBold(),
                    Align::Right);
    };
    BlockPtr settled = row({{flexSpace()},
                            {column({space(6), amount("amount_paid", order.montantPaye), amount("remaining_to_pay", order.montantRestant)},
                                    Align::Right)}});
    // The caller adds these in this order with no space between them, so the total band follows
    // directly on the last line.
    return {table(columns, header, std::move(rows), style), table(columns, totalRow, {}, band), std::move(settled)};
}

// The gap between the word and the rule is the room left for signing.
pdf::BlockPtr bcPdfSignature() {
    using namespace pdf;
    return row({{flexSpace()},
                {column({text(tr(QStringLiteral("signature")), {}, Align::Center), space(40), rule(1)}, Align::Center), 0, 150}});
}
}  // namespace

pdf::Document generateDocument(const BonCommande& order, const QString& devise, const QByteArray& logo) {
    using namespace pdf;
    Document doc(PageFormat::a4());
    doc.setTitle(QStringLiteral("Bon de commande ") + order.numero);
    doc.add(bcPdfHeader(order.boutique, logo));
    doc.add(space(20));
    doc.add(row({{text(QStringLiteral("BON DE COMMANDE"), TextStyle{}.withSize(24).withBold())},
                 {flexSpace()},
                 {barcode128Symbol(order.numero, 100, 30, Face::Sans), 0, 100}},
                VAlign::Center));
    doc.add(space(10));
    // An order without a valid date keeps its "Date: " label with nothing after it. The stored
    // time is turned into local time first, so that the day printed is the local one.
    const QString date = order.date.isValid() ? Dates::dateFormat(order.date.toLocalTime().toString(Qt::ISODateWithMs)) : QString();
    doc.add(row({{text(QStringLiteral("N° ") + order.numero, TextStyle{}.withSize(16))},
                 {flexSpace()},
                 {text(QStringLiteral("Date: ") + date, TextStyle{}.withSize(16))}}));
    doc.add(space(20));
    doc.add(bcPdfSupplier(order.fournisseur));
    doc.add(space(20));
    for (BlockPtr& part : bcPdfTable(order, devise)) doc.add(std::move(part));
    // An order without a note gets neither the box nor the space before it.
    if (order.note) {
        doc.add(space(20));
        doc.add(bcPdfGreyBox({text(tr(QStringLiteral("note_label")).toUpper(), TextStyle{}.withSize(14).withBold()), space(5),
                              text(*order.note)}));
    }
    doc.add(space(50));
    doc.add(bcPdfSignature());
    return doc;
}

// The order's shop copy supplies only the id; the logo comes from the shop document itself. db and
// shopCopy are taken by value so they last across the suspensions, but guard and http are
// references and must outlive the task.
QCoro::Task<QByteArray> shopLogo(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, docdb::Map shopCopy) {
    const QString id = bcPdfText(shopCopy.value(BoutiqueKeys::id));
    // Without an id there is no document to look for, so the application's logo is returned before
    // any read.
    if (id.isEmpty()) co_return PdfImageBytes::fallbackLogo();
    auto reading = getDocOfflineSafe(guard, Boutique::find(db, id));
    const docdb::DocumentSnapshot snap = co_await reading;
    if (!snap.exists()) co_return PdfImageBytes::fallbackLogo();
    auto loading = PdfImageBytes::loadLogo(http, snap.data().value(BoutiqueKeys::logo));
    co_return co_await loading;
}

// The order and currency are taken by value because layout starts only after the logo has arrived,
// when the caller's own objects may be gone.
QCoro::Task<pdf::Document> generateDocument(PrintSources sources, BonCommande order, QString devise) {
    auto loading = shopLogo(sources.db, sources.guard, sources.http, order.boutique);
    const QByteArray logo = co_await loading;
    co_return generateDocument(order, devise, logo);
}

QString fileName(const QString& numero) {
    return DorvikPrinting::plainFileName(QStringLiteral("bon_commande_") + numero + QStringLiteral(".pdf"));
}

}  // namespace BonCommandePdf
