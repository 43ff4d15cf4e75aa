/*
 * Runs the three jobs on a purchase order: printing its PDF, printing its ticket and sharing its
 * PDF. The public methods only start a coroutine with copies of the members. The two PDF jobs
 * build the document, await the print or share step, and send any exception to the log and the
 * user. The ticket job handles only a failure to build the ticket, then hands over to the ticket's
 * own print path.
 */
#include "purchase_orders/bon_commande_documents.h"

#include "errors/error.h"
#include "foundation/app_translations.h"
#include "pdf/pdf_printing.h"
#include "printing/tickets/document_print_entry_points.h"
#include "purchase_orders/bon_commande_pdf.h"
#include "purchase_orders/bon_commande_ticket.h"

#include <QDebug>

#include <exception>
#include <optional>

namespace {
// Rethrows the stored exception to get at its text; one that does not derive from std::exception
// has no text to give, hence the fixed wording. The pointer must not be null.
QString bcDocsFailure(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Wraps the direct render in a task, the form the layout callback returns. The document is taken
// by value so that it lives in the coroutine's frame.
QCoro::Task<QByteArray> bcDocsRender(pdf::Document doc) { co_return doc.render(); }

// The jobs hold copies of what they use, so they run on after the documents object is gone.
QCoro::Task<void> bcDocsPrint(PrintSources sources, QString devise, std::shared_ptr<PrintFeedback> feedback, BonCommande order) {
    // The handler only stores the exception; the log and the message come after it, and a null
    // pointer there means success.
    std::exception_ptr failure;
    try {
        auto building = BonCommandePdf::generateDocument(sources, order, devise);
        const pdf::Document doc = co_await building;
        // The document is A4 whatever format the print path proposes.
        pdf::LayoutCallback onLayout = [doc](pdf::PageFormat) { return bcDocsRender(doc); };
        // The callback carries its own copy of the document, so it does not depend on this
        // function's locals when the print path calls it.
        auto printing = DorvikPrinting::layoutPdf(std::move(onLayout), std::nullopt, BonCommandePdf::fileName(order.numero));
        co_await printing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    qWarning() << "purchase order" << order.numero << "not printed:" << bcDocsFailure(failure);
    feedback->error(tr(QStringLiteral("print_error")), BonCommandeDocuments::errorTitle);
}

QCoro::Task<void> bcDocsThermal(PrintSources sources, std::shared_ptr<PrintFeedback> feedback, BonCommande order) {
    // Optional because the ticket is built inside the try but used after it; past the handler it
    // always holds a value, since a failure has already returned.
    std::optional<PurchaseOrderTicket> ticket;
    try {
        ticket = BonCommandeTicket::of(order);
    } catch (const std::exception& e) {
        // Told as the ticket's own path tells a ticket it could not build.
        qWarning() << "purchase order" << order.numero << "not printed:" << e.what();
        feedback->error(DocumentPrintEntryPoints::failureText(e), BonCommandeDocuments::errorTitle);
        co_return;
    }
    // The ticket path gets the feedback object itself, not the shared pointer; this coroutine's
    // own shared pointer keeps it alive until the print has been awaited.
    auto printing = DocumentPrintEntryPoints::printBonCommandeThermal(sources, *feedback, std::move(*ticket));
    co_await printing;
}

QCoro::Task<void> bcDocsShare(PrintSources sources, QString devise, std::shared_ptr<PrintFeedback> feedback, BonCommande order,
                              ShareType type) {
    std::exception_ptr failure;
    try {
        auto building = BonCommandePdf::generateDocument(sources, order, devise);
        const pdf::Document doc = co_await building;
        // Sharing needs the finished bytes, so the render happens here, inside the try, and its
        // failure is told like any other.
        const QByteArray bytes = doc.render();
        auto sharing = DorvikPrinting::sharePdfVia(bytes, BonCommandePdf::fileName(order.numero), BonCommandeDocuments::channelOf(type),
                                                   BonCommandeDocuments::shareTexts(order.numero));
        co_await sharing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    qWarning() << "purchase order" << order.numero << "not shared:" << bcDocsFailure(failure);
    feedback->error(tr(QStringLiteral("share_error")), BonCommandeDocuments::errorTitle);
}
}  // namespace

BonCommandeDocuments::BonCommandeDocuments(PrintSources sources, QString devise, std::shared_ptr<PrintFeedback> feedback)
    : sources_(std::move(sources)), devise_(std::move(devise)), feedback_(std::move(feedback)) {}

QCoro::Task<void> BonCommandeDocuments::printPdf(BonCommande order) const { return bcDocsPrint(sources_, devise_, feedback_, std::move(order)); }
QCoro::Task<void> BonCommandeDocuments::printThermal(BonCommande order) const { return bcDocsThermal(sources_, feedback_, std::move(order)); }
QCoro::Task<void> BonCommandeDocuments::share(BonCommande order, ShareType type) const {
    return bcDocsShare(sources_, devise_, feedback_, std::move(order), type);
}

// The translated subject fills both the first and the last field, with the email text between
// them; numero is put into both texts.
pdf::ShareTexts BonCommandeDocuments::shareTexts(const QString& numero) {
    const TrParams n{{QStringLiteral("numero"), numero}};
    const QString title = trParams(QStringLiteral("purchase_order_share_subject"), n);
    return {title, trParams(QStringLiteral("purchase_order_share_email_text"), n), title};
}

pdf::ShareChannel BonCommandeDocuments::channelOf(ShareType type) {
    switch (type) {
    case ShareType::email: return pdf::ShareChannel::email;
    case ShareType::whatsapp: return pdf::ShareChannel::whatsapp;
    // Leaves the switch for the final return, so a value without a case of its own also goes out
    // on the other channel.
    case ShareType::other: break;
    }
    return pdf::ShareChannel::other;
}

