#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// What the barcode-label sheet hands to its caller's print action.
struct BarcodeLabelRequest {
    int quantity = 1;
    bool includePrix = false;
    bool includeBoutique = false;
    bool isLabelFormat = true;
    std::optional<QString> barcode;
    bool operator==(const BarcodeLabelRequest&) const = default;
};

// The barcode-label sheet without its widgets: the quantity, the three switches and, for a
// product without a barcode, the typed one.
class BarcodeLabelSheetState {
public:
    // A print asks for at least one label and at most this many.
    static constexpr int kMaxQuantity = 1000;
    static inline const QString rangeErrorKey = QStringLiteral("quantity_labels_range");

    explicit BarcodeLabelSheetState(std::optional<QString> givenBarcode);
    // Only a product without a barcode asks for one.
    bool showsBarcodeField() const { return !given_.has_value(); }
    // The whole number the text reads as, else 1 ("" and letters give 1, "0" gives 0). A
    // number outside 1 to 1,000 is held as the field's error, and the sheet prints nothing.
    void setQuantityText(const QString& text);
    // The quantity field's error key, or none.
    std::optional<QString> quantityError() const;
    bool mayPrint() const { return !quantityError(); }
    // Trimmed; blank gives none.
    void setBarcodeText(const QString& text);
    void setIncludePrice(bool on) { request_.includePrix = on; }
    void setIncludeShopName(bool on) { request_.includeBoutique = on; }
    void setLabelFormat(bool on) { request_.isLabelFormat = on; }
    // The given barcode when there was one, else the typed one.
    BarcodeLabelRequest request() const;

private:
    std::optional<QString> given_;
    std::optional<QString> typed_;
    BarcodeLabelRequest request_;
};

// One figure of the stock-list preview's summary row.
struct ArticlePrintSummaryItem {
    QString label;
    QString value;  // formatted by the caller
    QString icon;
    std::optional<QColor> colour;  // green #0B8E36 when none
    QColor chipColour() const { return colour.value_or(QColor(0x0B, 0x8E, 0x36)); }
};

namespace ArticleStockPreview {
// The file name with every ".pdf" in it removed: "etat_stock_X.pdf" prints as "etat_stock_X".
QString printName(const QString& fileName);
// The finished bytes through the print path, A4 landscape, under printName.
QCoro::Task<void> print(QByteArray bytes, QString fileName);
}  // namespace ArticleStockPreview
