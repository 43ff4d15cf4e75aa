/*
 * Builds and prints the Code 128 labels of one product. print() checks the quantity, picks a code
 * through codeFor(), starts storing it when it had to be generated, then lays out either one roll
 * or one label per page and hands the document to the PDF print path. Both layouts go through
 * label(), which stacks the same blocks and varies only with the Look it is given. The code is
 * chosen once per print, so its copies all carry the same one.
 */
#include "product_list/produit_labels.h"

#include "catalogue/produit_keys.h"
#include "foundation/money.h"
#include "pdf/pdf_printing.h"

#include <QUuid>

namespace ProduitLabels {

namespace {
using namespace pdf;

TextStyle bold(double size) { return TextStyle{}.withSize(size).withBold(); }

// The sizes of one layout.
struct Look {
    double shop, shopGap, name, nameGap, symbolWidth, symbolHeight, symbolGap, price, priceGap;
    int nameLines;
};
// With nameLines at 0 the name is never cut. priceGap comes on top of symbolGap, so the roll
// leaves 5 + 5 above its price and the small label only 2.
constexpr Look kRoll{10, 5, 12, 5, 180, 40, 5, 12, 5, 0};
constexpr Look kLabel{6, 2, 8, 2, 120, 30, 2, 8, 0, 2};

// The name cut to the lines it may take.
BlockPtr nameBlock(const QString& name, const Look& look) {
    if (look.nameLines <= 0) return text(name, bold(look.name), Align::Center);
    // At most two lines: a text of more is cut by words to what two lines of the label hold.
    const double perLine = look.symbolWidth / (look.name * 0.55);
    // At 0.55 of the type size per character the small label gives 120 / 4.4 = 27.27 a line, so 54
    // for two lines: the fraction is dropped after multiplying, not per line.
    const int most = int(perLine * look.nameLines);
    QString shown = name;
    // One place is kept for the ellipsis: a name of 60 characters keeps 53 and the mark, or fewer
    // when the cut leaves a trailing space to trim.
    if (shown.size() > most) shown = shown.left(std::max(0, most - 1)).trimmed() + QChar(0x2026);
    return text(shown, bold(look.name), Align::Center);
}

std::vector<BlockPtr> label(const Produit& p, const Boutique& shop, const QString& code, const BarcodeLabelRequest& r,
                            const Look& look) {
    std::vector<BlockPtr> parts;
    if (r.includeBoutique) {
        parts.push_back(text(shop.nom, bold(look.shop), Align::Center));
        parts.push_back(space(look.shopGap));
    }
    parts.push_back(nameBlock(p.nom, look));
    parts.push_back(space(look.nameGap));
    parts.push_back(barcode128Symbol(code, look.symbolWidth, look.symbolHeight, Face::Mono));
    parts.push_back(space(look.symbolGap));
    if (r.includePrix) {
        if (look.priceGap > 0) parts.push_back(space(look.priceGap));
        parts.push_back(text(Money::moneyFormat(docdb::Value(p.prixVente), shop.devise), bold(look.price), Align::Center));
    }
    return parts;
}

// Takes the document by value, so the coroutine frame holds its own copy while rendering.
QCoro::Task<QByteArray> bytesOf(Document doc) { co_return doc.render(); }
}  // namespace

// Looks at the first entry alone: when it is blank or not a string, later entries are not tried.
// The text comes back untrimmed.
std::optional<QString> currentBarcode(const Produit& p) {
    if (p.codeBarres.empty()) return std::nullopt;
    const docdb::Value& first = p.codeBarres.front();
    const QString code = first.isString() ? first.toString() : QString();
    if (code.trimmed().isEmpty()) return std::nullopt;
    return code;
}

QString generatedCode() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().left(12); }

// Trimming only decides whether a typed code is blank; the code itself is returned as given. Only
// the last case sets generated, which is what makes print() store it.
Code codeFor(const Produit& p, const BarcodeLabelRequest& request) {
    if (request.barcode && !request.barcode->trimmed().isEmpty()) return {*request.barcode, false};
    if (const auto current = currentBarcode(p)) return {*current, false};
    return {generatedCode(), true};
}

PageFormat rollFormat() { return PageFormat{QSizeF(215, 0), QMarginsF(5, 5, 5, 10), true}; }
PageFormat labelFormat() { return PageFormat{QSizeF(150, 90), QMarginsF(2, 2, 2, 2), false}; }

QString documentName(const Produit& p, bool isLabelFormat) {
    return (isLabelFormat ? QStringLiteral("etiquette_") : QStringLiteral("etiquettes_")) + p.nom;
}

Document roll(const Produit& p, const Boutique& shop, const QString& code, const BarcodeLabelRequest& request) {
    Document doc(rollFormat(), 1);
    std::vector<BlockPtr> labels;
    for (int i = 0; i < request.quantity; ++i) {
        for (BlockPtr& b : label(p, shop, code, request, kRoll)) labels.push_back(std::move(b));
        // Separators go between labels, not after the last: 3 labels get 2 rules.
        if (i < request.quantity - 1) {
            labels.push_back(space(10));
            labels.push_back(rule(1));
            labels.push_back(space(10));
        }
    }
    doc.add(column(std::move(labels), Align::Center));
    return doc;
}

Document onePerPage(const Produit& p, const Boutique& shop, const QString& code, const BarcodeLabelRequest& request) {
    const PageFormat format = labelFormat();
    Document doc(format, std::max(1, request.quantity));
    // Each label takes the whole of its page's content, centred in it: the next one starts a page.
    for (int i = 0; i < request.quantity; ++i)
        doc.add(fixedHeight(column(label(p, shop, code, request, kLabel), Align::Center), format.contentHeight()));
    return doc;
}

// Product, shop and request are taken by value because the coroutine suspends; session and guard
// are references, so their owner must outlive the work.
QCoro::Task<bool> print(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, Produit p, Boutique shop, BarcodeLabelRequest request) {
    if (request.quantity < 1 || request.quantity > BarcodeLabelSheetState::kMaxQuantity) co_return false;
    const Code code = codeFor(p, request);
    // Written at once, printing goes on whether or not it reaches the database.
    if (code.generated) p.update(session, guard, db, docdb::Map{{ProduitKeys::codeBarres, docdb::Array{docdb::Value(code.text)}}});
    const bool small = request.isLabelFormat;
    Document doc = small ? onePerPage(p, shop, code.text, request) : roll(p, shop, code.text, request);
    // The callback carries its own copy of the document and ignores the page format it is offered:
    // the pages keep the size chosen by roll() or onePerPage().
    LayoutCallback onLayout = [doc](PageFormat) { return bytesOf(doc); };
    auto printing = DorvikPrinting::layoutPdf(std::move(onLayout), doc.format(), documentName(p, small), true);
    co_await printing;
    // True says a code was generated and its write started, not how that write ended.
    co_return code.generated;
}

}  // namespace ProduitLabels
