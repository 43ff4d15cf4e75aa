/*
 * Joins the ticket and invoice code to the application's window. appPrintSources picks what
 * printing needs out of the context; appPrintingServices wraps a copy of it in an object whose
 * methods pass it on to the auto-print, receipt and PDF functions. Progress and results show
 * through the wait widget and the toasts, both of which belong to the interface.
 */
#include "app/app_documents.h"

#include "app/app_context.h"
#include "platform/deployment_settings.h"

#include "documents/pdf_invoice_api.h"
#include "printing/printer_config_store.h"
#include "printing/tickets/auto_print_service.h"
#include "printing/tickets/print_entry_points.h"
#include "printing/tickets/print_feedback.h"
#include "printing/tickets/print_sources.h"
#include "printing/tickets/printing_services.h"
#include "session/ui/auth_scaffold.h"
#include "ui/make_form.h"

#include <QDebug>

namespace {
// The document tickets' wait dialog and toasts on the application's window.
class AppPrintFeedback : public PrintFeedback {
public:
    explicit AppPrintFeedback(ToastCenter& toasts) : toasts_(toasts) {}
    void showWait() override { MakeForm::waitWidget(true); }
    void closeWait() override { MakeForm::waitWidget(false); }
    void success(const QString& message, const QString& title) override { MakeForm::successMessage(toasts_, message, title); }
    void error(const QString& message, const QString& title) override { MakeForm::errorMessage(toasts_, message, title); }

private:
    ToastCenter& toasts_;
};

// The coroutines reach sources_ and feedback_ through this object, so it must stay alive until
// every task it started has ended. The toast centre is held by reference and must outlive it as
// well.
class AppPrintingServices : public PrintingServices {
public:
    AppPrintingServices(PrintSources sources, ToastCenter& toasts) : sources_(std::move(sources)), toasts_(toasts), feedback_(toasts) {}
    QCoro::Task<void> printAfterSale(Boutique shop, Commande commande, PrinterAutoPrintSettings settings) override {
        auto printing = AutoPrintService::printAfterSale(sources_, feedback_, std::move(shop), std::move(commande), settings);
        co_await printing;
    }
    QCoro::Task<void> printKitchenOnDraft(Boutique shop, Commande commande) override {
        // Unlike the print after a sale, this one is given no feedback object, so it cannot report
        // through feedback_.
        auto printing = AutoPrintService::printKitchenOnDraft(sources_, std::move(shop), std::move(commande));
        co_await printing;
    }
    QCoro::Task<void> printPOSReceipt(Commande commande, bool cuisineOnly) override {
        // A receipt asked for after a sale never fails the sale: a lost order reads as nothing printed.
        try {
            auto printing = PrintEntryPoints::printPOSReceipt(sources_, std::move(commande), cuisineOnly);
            co_await printing;
        } catch (const std::exception& e) {
            // Only exceptions derived from std::exception end here as a log line; the task then
            // completes normally and the caller is not told.
            qWarning().noquote() << "receipt not printed:" << e.what();
        }
    }
    bool hasCaisse() override { return sources_.stations().hasCaisse(); }
    // Loaded from the store at each call rather than kept in the object.
    PrinterAutoPrintSettings autoPrintSettings() override { return PrinterAutoPrintSettings::load(sources_.store); }
    QCoro::Task<void> generateInvoicePdf(Commande commande, bool download) override {
        // This lives in the coroutine's frame, so the pointer passed below stays valid while the
        // generation is suspended.
        UiApiFeedback wait(toasts_);
        auto generating = PdfInvoiceApi::generate(sources_, std::move(commande), download, std::nullopt, std::nullopt, &wait);
        co_await generating;
    }

private:
    PrintSources sources_;
    ToastCenter& toasts_;
    AppPrintFeedback feedback_;
};
}  // namespace

std::shared_ptr<PrintingServices> appPrintingServices(const PrintSources& sources, ToastCenter& toasts) {
    return std::make_shared<AppPrintingServices>(sources, toasts);
}

PrintSources appPrintSources(const AppContext& ctx) {
    // The product address is read once, here: sources already made keep the value they were given.
    return PrintSources{ctx.db, ctx.store, ctx.clock, ctx.settings.value(platform::Setting::productWebAddress), ctx.guard,
                        ctx.printers, ctx.http};
}
