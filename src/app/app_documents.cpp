#include "app/app_documents.h"

#include "documents/pdf_invoice_api.h"
#include "selling/selling_neighbours.h"
#include "session/ui/auth_scaffold.h"

namespace {
class AppPrintingServices : public PrintingServices {
public:
    QCoro::Task<void> generateInvoicePdf(Commande commande, bool download) override {
        UiApiFeedback wait;
        auto generating = PdfInvoiceApi::generate(std::move(commande), download, std::nullopt, std::nullopt, &wait);
        co_await generating;
    }
};
}  // namespace

void installDocumentOutput() { SellingServices::setPrinting(std::make_shared<AppPrintingServices>()); }
