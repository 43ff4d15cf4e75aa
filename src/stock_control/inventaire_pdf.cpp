/*
 * Lays out one stored count as an A4 sheet and passes it to the print path. print() first
 * completes the count's lines, then loads the logo, and only then calls generateDocument(), which
 * reads nothing from the database and works from the count and the image bytes alone. The fields
 * come from loosely typed maps embedded in the count, so texts go through invPdfText(), where a
 * missing value prints as blank instead of stopping the sheet.
 */
#include "stock_control/inventaire_pdf.h"

#include "catalogue/produit_keys.h"
#include "foundation/app_translations.h"
#include "foundation/dates.h"
#include "ledger/stock_write.h"
#include "pdf/pdf_printing.h"
#include "reports/table_report.h"
#include "session/boutique.h"
#include "session/boutique_keys.h"
#include "session/utilisateur_keys.h"
#include "stock/inventaire_keys.h"
#include "stock_control/inventaire_presentation.h"
#include "stock_control/inventaire_service.h"

namespace InventairePdf {

namespace {
const QColor kInvPdfGrey(0xEE, 0xEE, 0xEE);

// Numbers are written out too, so a telephone stored as an integer still prints. A double keeps
// six significant digits: 0.1234567 becomes 0.123457. Null, maps and other kinds give an empty
// text.
QString invPdfText(const docdb::Value& v) {
    if (v.isString()) return v.toString();
    if (v.isInt()) return QString::number(v.toInt());
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

// Code 128 carries printable ASCII only; a French month with an accent leaves the barcode out.
bool invPdfEncodable(const QString& s) {
    // Accepts U+0020 to U+007E: the é of "février" is U+00E9, so that date is refused.
    for (const QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    // The loop finds nothing wrong with an empty text, so it is refused here; a count without a
    // valid date thus gets no barcode.
    return !s.isEmpty();
}

// Wraps the direct render in a task, the form the layout callback returns. The document is taken
// by value so that the coroutine owns its copy while it runs.
QCoro::Task<QByteArray> invPdfRender(pdf::Document doc) { co_return doc.render(); }

pdf::BlockPtr invPdfLetterhead(const docdb::Map& shop, const QByteArray& logo) {
    using namespace pdf;
    std::vector<BlockPtr> lines{text(invPdfText(shop.value(BoutiqueKeys::nom)), TextStyle{}.withSize(20).withBold(), Align::Right),
                                text(QStringLiteral("Adresse: ") + invPdfText(shop.value(BoutiqueKeys::adresse)), {}, Align::Right),
                                text(QStringLiteral("Téléphone : ") + invPdfText(shop.value(BoutiqueKeys::telephone)), {}, Align::Right)};
    // The test is on the key, not its value: the email line disappears when the key is absent,
    // whereas name, address and telephone keep their lines even when blank.
    if (shop.contains(BoutiqueKeys::email))
        lines.push_back(text(QStringLiteral("Email : ") + invPdfText(shop.value(BoutiqueKeys::email)), {}, Align::Right));
    return row({{image(logo, 80, 80), 0, 80}, {flexSpace()}, {column(std::move(lines), Align::Right)}}, VAlign::Top, 12);
}
}  // namespace

// Blocks appear on the sheet in the order they are added. Rows and total cover just the lines held
// in the count, so a large one must have been completed beforehand, as print() does.
pdf::Document generateDocument(const Inventaire& inv, const QByteArray& logo) {
    using namespace pdf;
    Document doc(PageFormat::a4());
    doc.setTitle(QStringLiteral("Inventaire"));
    doc.add(invPdfLetterhead(inv.boutique, logo));
    doc.add(space(20));
    // An invalid date becomes an empty text, which leaves the "Date: " label alone and drops the
    // barcode below.
    const QString date = inv.date.isValid() ? Dates::dateFormat(inv.date.toString(Qt::ISODateWithMs)) : QString();
    std::vector<RowItem> title{{text(QStringLiteral("INVENTAIRE"), TextStyle{}.withSize(24).withBold())}, {flexSpace()}};
    if (invPdfEncodable(date)) title.push_back({barcode128Symbol(date, 100, 30, Face::Sans), 0, 100});
    doc.add(row(std::move(title), VAlign::Center));
    doc.add(space(10));
    doc.add(row({{text(QStringLiteral("Date: ") + date, TextStyle{}.withSize(16))},
                 {flexSpace()},
                 {text(QStringLiteral("Utilisateur: ") + invPdfText(inv.utilisateur.value(UtilisateurKeys::nom)), TextStyle{}.withSize(16))}}));
    doc.add(space(20));
    if (inv.note) {
        doc.add(box(column({text(QStringLiteral("NOTE"), TextStyle{}.withSize(14).withBold()), space(5), text(*inv.note)}),
                    BoxStyle{Qt::transparent, 0, kInvPdfGrey, 0, 10}));
        doc.add(space(20));
    }
    const QString devise = InventairePresentation::devise(inv);
    std::vector<QStringList> rows;
    for (const docdb::Value& v : inv.lignes) {
        // An entry that is not a map is read as an empty one and still takes a row; ecartTotal()
        // leaves such an entry out.
        const docdb::Map l = v.isMap() ? v.toMap() : docdb::Map();
        const docdb::Map p = l.value(InventaireKeys::produit).isMap() ? l.value(InventaireKeys::produit).toMap() : docdb::Map();
        const InventairePresentation::Ecart e = InventairePresentation::ecart(l);
        rows.push_back({invPdfText(p.value(ProduitKeys::nom)), QString::number(StockWrite::parseQty(l.value(InventaireKeys::ancienStock))),
                        QString::number(StockWrite::parseQty(l.value(InventaireKeys::nouveauStock))),
                        InventairePresentation::ecartQuantite(e), InventairePresentation::ecartValeur(e, devise)});
    }
    const InventairePresentation::Ecart total = InventairePresentation::ecartTotal(inv);
    // The two stock cells stay blank, as only the gaps are summed, but they must be there to keep
    // the gaps under their own columns.
    rows.push_back({AppTranslations::tr(QStringLiteral("total")), QString(), QString(), InventairePresentation::ecartQuantite(total),
                    InventairePresentation::ecartValeur(total, devise)});
    TableStyle style;
    style.headerFill = kInvPdfGrey;
    style.padding = 5;
    style.gridWidth = 0.5;
    // Five columns and five headings, in the order of the cells pushed above; adding a column
    // means changing the widths, the headings, the line rows and the total row together.
    doc.add(table({{2.2}, {1.9}, {2.3}, {1.1}, {2.5}},
                  {QStringLiteral("Produit"), QStringLiteral("Ancien Stock"), QStringLiteral("Nouveau Stock"),
                   AppTranslations::tr(QStringLiteral("inventaire_ecart")), AppTranslations::tr(QStringLiteral("inventaire_ecart_valeur"))},
                  std::move(rows), style));
    doc.add(space(50));
    doc.add(row({{flexSpace()}, {column({text(QStringLiteral("Signature"), {}, Align::Center), space(40), rule(1)}, Align::Center), 0, 150}}));
    return doc;
}

// The database, the shop and the count are held by value, but guard and http are references, so
// both must outlive the task.
QCoro::Task<QByteArray> logo(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Inventaire inventaire) {
    // Only the shop's current document gives the logo, never the copy the count embedded.
    Boutique shop;
    shop.id = invPdfText(inventaire.boutique.value(BoutiqueKeys::id));
    auto loading = TableReport::loadBoutiqueLogoBytes(std::move(db), guard, http, std::move(shop));
    co_return co_await loading;
}

// The database handle is copied into the first read and moved only into the second. The count is
// likewise copied into logo(), because the layout needs it afterwards.
QCoro::Task<void> print(docdb::Database db, WriteGuardService& guard, platform::HttpClient& http, Inventaire inventaire) {
    // A large count's sheet lists every line, those kept beside it too.
    auto completing = InventaireService::withAllLines(db, guard, std::move(inventaire));
    // The count was moved away on the line before; this assignment makes it usable again, now with
    // its full lines.
    inventaire = co_await completing;
    auto loading = logo(std::move(db), guard, http, inventaire);
    const QByteArray bytes = co_await loading;
    const pdf::Document doc = generateDocument(inventaire, bytes);
    // A4 whatever format the print path proposes.
    pdf::LayoutCallback onLayout = [doc](pdf::PageFormat) { return invPdfRender(doc); };
    auto printing = DorvikPrinting::layoutPdf(std::move(onLayout), std::nullopt, QStringLiteral("inventaire_") + inventaire.id);
    co_await printing;
}

}  // namespace InventairePdf
