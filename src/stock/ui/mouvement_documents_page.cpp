// The journal's two documents: the selected movement's printout and the filtered report.
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "stock/mouvement_documents.h"
#include "stock/ui/mouvement_journal_page.h"
#include "ui/bottom_sheet.h"
#include "ui/make_form.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcJournalDocuments, "dorvik.stock.journal_documents")

void MouvementJournalPage::printSelected() {
    // Nothing selected means nothing to print; the optional is dereferenced just below, which
    // needs a value.
    if (!state_->selected()) return;
    runInBackground(MouvementDocuments::printMouvement(state_->sources().db, state_->sources().http, *state_->selected()),
                    logBackgroundFailure(QStringLiteral("movement printout")));
}

QCoro::Task<void> MouvementJournalPage::report(bool download) {
    MouvementDocuments::ReportContext context;
    context.filters = state_->filters();
    if (context.filters.boutiqueId) context.shopName = state_->shopName(*context.filters.boutiqueId);
    if (context.filters.produitId) context.produitName = state_->produitName(*context.filters.produitId);
    // Taken before the first co_await, as the toasts are: after the read, the code uses locals and
    // its own context and no longer goes through the page.
    platform::Clock& clock = state_->sources().clock;
    ToastCenter& toasts = toasts_;  // the page may be gone when the report fails
    // The wait dialog keeps the filters as they are while the report is made.
    MakeForm::waitWidget(true);
    bool failed = false;
    try {
        QCoro::Task<std::vector<Mouvement>> read = state_->readAll();
        std::vector<Mouvement> movements = co_await read;
        // The wait is taken down before the document is made. If the read throws, this line is
        // skipped and the call after the catch takes it down instead.
        MakeForm::waitWidget(false);
        QCoro::Task<void> out = MouvementDocuments::printReport(std::move(movements), context, download, clock.now());
        co_await out;
    } catch (const std::exception& e) {
        // The exception's own text goes to the log, while the user gets a translated message. The
        // toast waits for the flag, so it comes once the wait dialog is down.
        qCWarning(lcJournalDocuments) << "report not made:" << e.what();
        failed = true;
    }
    MakeForm::waitWidget(false);
    if (failed)
        MakeForm::errorMessage(toasts, AppTranslations::tr(QStringLiteral("report_generation_error")), AppTranslations::tr(QStringLiteral("error")));
}
