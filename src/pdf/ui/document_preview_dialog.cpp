/*
 * Shows one document in a window with a row of tool buttons above its pages. Each button except
 * close starts an asynchronous action on the DocumentPreviewState, and run() waits for its
 * outcome, turns an exception into a failed outcome and passes it to the Tell callback. The window
 * owns its state and deletes itself when closed, so an action may finish after the window is gone.
 */
#include "pdf/ui/document_preview_dialog.h"

#include "foundation/app_translations.h"
#include "pdf/ui/pdf_preview_view.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace pdf {

DocumentPreviewDialog::DocumentPreviewDialog(DocumentPreviewState* state, Look look, Tell tell, QWidget* parent)
    : QDialog(parent), state_(state), tell_(std::move(tell)) {
    setObjectName(QStringLiteral("documentPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    // From here on the state is deleted with the dialog; the caller must not delete it or hand it
    // to a second one.
    state_->setParent(this);
    setWindowTitle(state_->title());
    // Asked once, when the window opens. Without a printer the print button stays visible but
    // disabled, and its tip says why.
    const bool printer = state_->canPrint();
    PdfPreviewView::Actions actions;
    actions.tools = {
        {QStringLiteral("previewPrint"), look.print, printer ? AppTranslations::tr(QStringLiteral("print")) : AppTranslations::tr(QStringLiteral("document_no_printer")),
         [this] { run(state_->print()); }, printer},
        {QStringLiteral("previewSave"), look.save, AppTranslations::tr(QStringLiteral("save")), [this] { run(state_->save()); }},
        {QStringLiteral("previewEmail"), look.email, AppTranslations::tr(QStringLiteral("send_by_email")), [this] { run(state_->share(ShareChannel::email)); }},
        {QStringLiteral("previewWhatsapp"), look.whatsapp, AppTranslations::tr(QStringLiteral("send_by_whatsapp")),
         [this] { run(state_->share(ShareChannel::whatsapp)); }},
        // A window of its own, closed from its own bar too: a kiosk desktop may draw no frame.
        {QStringLiteral("previewClose"), look.close, AppTranslations::tr(QStringLiteral("close")), [this] { close(); }},
    };
    preview_ = new PdfPreviewView(state_->bytes(), state_->fileName(), std::move(actions), this);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(preview_);
    // A page and a half high on most screens, never taller than the screen.
    QSize size(760, 960);
    // With 1366 x 728 available the limit is 1229 x 655, so the window opens at 760 x 655.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableSize() * 0.9);
    resize(size);
}

void DocumentPreviewDialog::run(QCoro::Task<DocumentPreviewState::Outcome> action) {
    // Task and pointer are parameters, not captures: parameters are kept in the coroutine's frame,
    // whereas captures would vanish with the lambda when run() returns.
    auto guarded = [](QCoro::Task<DocumentPreviewState::Outcome> task, QPointer<DocumentPreviewDialog> self) -> QCoro::Task<void> {
        DocumentPreviewState::Outcome outcome;
        try {
            outcome = co_await task;
        } catch (const std::exception& e) {
            qWarning().noquote() << "document action failed:" << e.what();
            outcome = {DocumentPreviewState::Outcome::Kind::failed, AppTranslations::tr(QStringLiteral("print_error")), {}};
        }
        // The QPointer turns null once the dialog is deleted, and the outcome is then dropped.
        if (self && self->tell_ && outcome.kind != DocumentPreviewState::Outcome::Kind::none) self->tell_(outcome);
    };
    // Tied to the application rather than the dialog, so closing the window does not cut off the
    // wrapper.
    QCoro::connect(guarded(std::move(action), QPointer<DocumentPreviewDialog>(this)), qApp, [] {});
}

}  // namespace pdf
