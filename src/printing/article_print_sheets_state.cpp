/*
 * Keeps the barcode-label sheet's input and builds the print request from it, and separately sends
 * finished PDF bytes to the printing layer under a name taken from the file name.
 */
#include "printing/article_print_sheets_state.h"

#include "pdf/pdf_printing.h"

BarcodeLabelSheetState::BarcodeLabelSheetState(std::optional<QString> givenBarcode) : given_(std::move(givenBarcode)) {}

void BarcodeLabelSheetState::setQuantityText(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    request_.quantity = ok ? n : 1;
}

std::optional<QString> BarcodeLabelSheetState::quantityError() const {
    // Both ends are allowed: 1 and 1000 pass, 0 and 1001 give the error key.
    if (request_.quantity < 1 || request_.quantity > kMaxQuantity) return rangeErrorKey;
    return std::nullopt;
}

void BarcodeLabelSheetState::setBarcodeText(const QString& text) {
    const QString t = text.trimmed();
    typed_ = t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

BarcodeLabelRequest BarcodeLabelSheetState::request() const {
    BarcodeLabelRequest r = request_;
    // The barcode is filled in only on this copy; request_ itself never holds one.
    r.barcode = given_ ? given_ : typed_;
    return r;
}

namespace ArticleStockPreview {

QString printName(const QString& fileName) {
    QString name = fileName;
    return name.remove(QStringLiteral(".pdf"));
}

namespace {
// Wraps ready bytes as a task, the form in which the layout callback answers.
QCoro::Task<QByteArray> same(QByteArray bytes) { co_return bytes; }
}  // namespace

QCoro::Task<void> print(QByteArray bytes, QString fileName) {
    // The document keeps its own pages, whatever format the printer proposes.
    pdf::LayoutCallback onLayout = [bytes](pdf::PageFormat) { return same(bytes); };
    auto printing = DorvikPrinting::layoutPdf(std::move(onLayout), pdf::PageFormat::a4Landscape(), printName(fileName));
    co_await printing;
}

}  // namespace ArticleStockPreview
