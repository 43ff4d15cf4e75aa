/*
 * Renders a document once to share it as a file, or hands the print path a callback that renders
 * it on request; either way the returned task finishes when that step does.
 */
#include "pdf/file_handle_api.h"

#include "pdf/pdf_printing.h"

namespace FileHandleApi {

namespace {
// Takes the shared pointer as a parameter so the coroutine holds the document itself, even if the
// callback that started it is gone.
QCoro::Task<QByteArray> renderShared(std::shared_ptr<const pdf::Document> doc) { co_return doc->render(); }
}  // namespace

QString sharedFileName(const QString& name) {
    return name.endsWith(QStringLiteral(".pdf")) ? name : name + QStringLiteral(".pdf");
}

QCoro::Task<void> printDocument(QString name, pdf::Document document, bool download) {
    if (download) {
        QByteArray bytes = document.render();
        auto sharing = DorvikPrinting::sharePdf(std::move(bytes), sharedFileName(name));
        co_await sharing;
        co_return;
    }
    auto doc = std::make_shared<const pdf::Document>(std::move(document));
    pdf::LayoutCallback onLayout = [doc](pdf::PageFormat) { return renderShared(doc); };
    // The document's own name, so a save from the preview offers it.
    auto printing = DorvikPrinting::layoutPdf(std::move(onLayout), std::nullopt, name);
    co_await printing;
}

}  // namespace FileHandleApi
