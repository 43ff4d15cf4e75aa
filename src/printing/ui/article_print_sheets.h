#pragma once

#include "printing/article_print_sheets_state.h"

#include <QList>

#include <functional>
#include <optional>

class BottomSheet;
class QWidget;

// The product list's print sheets: the barcode labels of one product, and the preview of the
// finished stock-list PDF. Each returns its open sheet; its result() completes when it closes.
namespace ArticlePrintSheets {

// The print action runs once the sheet has closed, not awaited.
BottomSheet* showBarcodeLabelPrintSheet(QWidget* context, std::optional<QString> barcode,
                                        std::function<void(const BarcodeLabelRequest&)> print, const QString& productName);
BottomSheet* showArticleStockPdfPreview(QWidget* context, const QString& fileName, const QByteArray& bytes, const QString& subtitle,
                                        const QList<ArticlePrintSummaryItem>& summary, const QString& title);

}  // namespace ArticlePrintSheets
