/*
 * Drives the list of assistant jobs: it follows them in the database, keeps the latest list or
 * error, and runs apply, retry, delete and clear-all as coroutines. Retry and delete share
 * runJobAction, which holds the job's id in busy_ while it works; clear-all has its own flag,
 * clearing_. The object may be destroyed while a coroutine is suspended, so each one keeps a
 * QPointer and checks it before using the object again. State changes are announced through
 * changed(), outcomes through toast().
 */
#include "catalogue/produit_ai_jobs_sheet_state.h"

#include "catalogue/failure_text.h"
#include "catalogue/produit_ai_service.h"
#include "foundation/app_translations.h"
#include "foundation/count_text.h"

#include <QPointer>

namespace {
const QString kTitle = QStringLiteral("product_ai_jobs_title");
}  // namespace

namespace ProduitAiTiles {

Actions actionsFor(const ProduitAiJob& job) {
    Actions a;
    a.apply = job.status == ProduitAiJobStatus::completed;
    // A completed job can be applied or run again, a failed one only run again; pending and
    // processing jobs offer neither.
    a.retry = a.apply || job.status == ProduitAiJobStatus::failed;
    return a;
}

QString statusKey(ProduitAiJobStatus status) {
    switch (status) {
    case ProduitAiJobStatus::processing: return QStringLiteral("product_ai_status_processing");
    case ProduitAiJobStatus::completed: return QStringLiteral("product_ai_status_completed");
    case ProduitAiJobStatus::failed: return QStringLiteral("product_ai_status_failed");
    // Pending leaves the switch for the return below. With no default label, a compiler can warn
    // when a new status is not handled here.
    case ProduitAiJobStatus::pending: break;
    }
    return QStringLiteral("product_ai_status_pending");
}

QStringList optionKeys(const ProduitAiJob& job) {
    QStringList keys;
    if (job.analyzeFields) keys.append(QStringLiteral("product_ai_analyze_fields"));
    // The same flag reads as enhancing when a photo was supplied and as generating when there was
    // none.
    if (job.generateImage)
        keys.append(job.hasSourceImage ? QStringLiteral("product_ai_enhance_image") : QStringLiteral("product_ai_generate_image"));
    return keys;
}

QString createdText(const ProduitAiJob& job) {
    if (!job.createdAt) return QStringLiteral("—");
    return job.createdAt->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

}  // namespace ProduitAiTiles

ProduitAiJobsSheetState::ProduitAiJobsSheetState(CatalogueSources sources, QString boutiqueId,
                                                 std::optional<QString> entrepriseId, Apply apply, Confirm confirm,
                                                 QObject* parent)
    : QObject(parent), sources_(std::move(sources)), boutiqueId_(std::move(boutiqueId)), entrepriseId_(std::move(entrepriseId)), apply_(std::move(apply)),
      confirm_(std::move(confirm)) {}

ProduitAiJobsSheetState::~ProduitAiJobsSheetState() { listener_.remove(); }

void ProduitAiJobsSheetState::start() {
    // The callbacks can be called long after start() returns, so they hold a guarded pointer
    // instead of this.
    QPointer<ProduitAiJobsSheetState> self(this);
    listener_ = ProduitAiService::watchUserJobs(
        sources_, boutiqueId_, entrepriseId_,
        [self](std::vector<ProduitAiJob> jobs) {
            if (self) self->showJobs(std::move(jobs));
        },
        [self](const docdb::Error& e) {
            if (!self) return;
            // jobs_ is left alone, so the last list received stays available beside the error
            // until showJobs replaces both.
            self->loading_ = false;
            self->error_ = ::tr(e.translationKey());
            emit self->changed();
        });
}

void ProduitAiJobsSheetState::showJobs(std::vector<ProduitAiJob> jobs) {
    loading_ = false;
    error_.clear();
    jobs_ = std::move(jobs);
    emit changed();
}

void ProduitAiJobsSheetState::showFailure(const std::exception_ptr& error) {
    emit toast(false, CatalogueFeedback::failureText(error), ::tr(kTitle));
}

QCoro::Task<void> ProduitAiJobsSheetState::runJobAction(QString jobId, std::function<QCoro::Task<void>()> action) {
    // Nothing suspends between this test and the insert, so a second call for the same job returns
    // without running its action.
    if (busy_.contains(jobId)) co_return;
    QPointer<ProduitAiJobsSheetState> alive(this);
    busy_.insert(jobId);
    emit changed();
    std::exception_ptr failure;
    try {
        // The actions passed in are coroutine lambdas whose captures live in the closure. The
        // closure sits in this coroutine's own parameter, which keeps the captures valid until the
        // await ends.
        auto run = action();
        co_await run;
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is held until here because reporting it emits a signal from this object; if the
    // object is gone, the failure is dropped.
    if (!alive) co_return;
    if (failure) showFailure(failure);
    busy_.remove(jobId);
    emit changed();
}

QCoro::Task<void> ProduitAiJobsSheetState::applyJob(ProduitAiJob job) {
    if (!apply_) co_return;
    QPointer<ProduitAiJobsSheetState> alive(this);
    std::exception_ptr failure;
    try {
        auto apply = apply_(std::move(job));
        co_await apply;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return;
    // A failed apply shows its error and leaves the sheet open; only a success asks to close it.
    if (failure) {
        showFailure(failure);
        co_return;
    }
    emit closeRequested();
}

QCoro::Task<void> ProduitAiJobsSheetState::retryJob(ProduitAiJob job) {
    QPointer<ProduitAiJobsSheetState> alive(this);
    const QString id = job.id;
    // The lambda copies sources and job, so the retry can finish without the sheet. The success
    // toast comes after the await, so it is skipped when retryJob throws.
    auto run = runJobAction(id, [sources = sources_, job, alive]() -> QCoro::Task<void> {
        auto retry = ProduitAiService::retryJob(sources, job);
        co_await retry;
        if (alive) emit alive->toast(true, ::tr(QStringLiteral("product_ai_job_retried")), ::tr(QStringLiteral("product_ai_assist")));
    });
    co_await run;
}

QCoro::Task<void> ProduitAiJobsSheetState::deleteJob(ProduitAiJob job) {
    // Tested before the question so that a busy job asks nothing. runJobAction tests again, since
    // another action may start on the job while the question is open.
    if (busy_.contains(job.id) || !confirm_) co_return;
    QPointer<ProduitAiJobsSheetState> alive(this);
    const QString message = ::trParams(QStringLiteral("product_ai_delete_job_confirm"), TrParams{{QStringLiteral("name"), job.displayTitle()}});
    auto ask = confirm_(::tr(QStringLiteral("product_ai_delete_job")), message, ::tr(QStringLiteral("delete")));
    const bool yes = co_await ask;
    if (!alive || !yes) co_return;
    const QString id = job.id;
    auto run = runJobAction(id, [sources = sources_, id, alive]() -> QCoro::Task<void> {
        auto removal = ProduitAiService::deleteJob(sources, id);
        co_await removal;
        if (alive) emit alive->toast(true, ::tr(QStringLiteral("product_ai_job_deleted")), ::tr(QStringLiteral("operation_successful")));
    });
    co_await run;
}

QCoro::Task<void> ProduitAiJobsSheetState::clearAll() {
    if (clearing_ || !confirm_) co_return;
    QPointer<ProduitAiJobsSheetState> alive(this);
    const QString label = ::tr(QStringLiteral("product_ai_clear_all_jobs"));
    auto ask = confirm_(label, ::tr(QStringLiteral("product_ai_clear_all_jobs_confirm")), label);
    const bool yes = co_await ask;
    // Two calls can both be waiting on their question. The first one confirmed sets clearing_, and
    // the other stops here.
    if (!alive || !yes || clearing_) co_return;
    clearing_ = true;
    emit changed();
    std::exception_ptr failure;
    int count = 0;
    try {
        // Takes no shop, so the count covers all the user's jobs and can exceed the number listed.
        auto removal = ProduitAiService::deleteAllJobs(sources_);
        count = co_await removal;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return;
    if (failure) showFailure(failure);
    else if (count == 0) emit toast(true, ::tr(QStringLiteral("product_ai_jobs_empty")), ::tr(QStringLiteral("operation_successful")));
    else
        emit toast(true, CountText::tr(QStringLiteral("product_ai_jobs_cleared"), count),
                   ::tr(QStringLiteral("operation_successful")));
    clearing_ = false;
    emit changed();
}
