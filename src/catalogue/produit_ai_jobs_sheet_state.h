#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/produit_ai_job.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// How a job's tile reads: its texts by translation key and which actions it offers.
namespace ProduitAiTiles {
struct Actions {
    bool apply = false;  // completed only
    bool retry = false;  // completed or failed
    bool remove = true;  // always
};
Actions actionsFor(const ProduitAiJob& job);
QString statusKey(ProduitAiJobStatus status);
// What the job was asked to do, as chip texts' keys.
QStringList optionKeys(const ProduitAiJob& job);
// Local time "dd/MM/yyyy HH:mm", "—" without one.
QString createdText(const ProduitAiJob& job);
}  // namespace ProduitAiTiles

// The jobs sheet without widgets: the user's jobs of the shop as they change, one action at a
// time per job, and the clear-all of every job of the user.
class ProduitAiJobsSheetState : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<QCoro::Task<void>(ProduitAiJob)>;
    // A yes/no question with translated texts; true on the confirm button.
    using Confirm = std::function<QCoro::Task<bool>(QString title, QString message, QString confirmLabel)>;

    ProduitAiJobsSheetState(CatalogueSources sources, QString boutiqueId, std::optional<QString> entrepriseId, Apply apply, Confirm confirm,
                            QObject* parent = nullptr);
    ~ProduitAiJobsSheetState() override;

    // Starts following the jobs.
    void start();
    // For renders and tests: the list as if the database had answered it.
    void showJobs(std::vector<ProduitAiJob> jobs);

    bool loading() const { return loading_; }
    const QString& error() const { return error_; }
    const std::vector<ProduitAiJob>& jobs() const { return jobs_; }
    bool isBusy(const QString& jobId) const { return busy_.contains(jobId); }
    bool clearing() const { return clearing_; }

    // Applies through the editor, then asks to close the sheet.
    QCoro::Task<void> applyJob(ProduitAiJob job);
    QCoro::Task<void> retryJob(ProduitAiJob job);
    QCoro::Task<void> deleteJob(ProduitAiJob job);
    QCoro::Task<void> clearAll();

signals:
    void changed();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);
    void closeRequested();

private:
    // Ignored while the job has an action running; failures end in an error toast.
    QCoro::Task<void> runJobAction(QString jobId, std::function<QCoro::Task<void>()> action);
    void showFailure(const std::exception_ptr& error);

    CatalogueSources sources_;
    QString boutiqueId_;
    std::optional<QString> entrepriseId_;
    Apply apply_;
    Confirm confirm_;
    docdb::ListenerRegistration listener_;
    bool loading_ = true;
    QString error_;
    std::vector<ProduitAiJob> jobs_;
    QSet<QString> busy_;
    bool clearing_ = false;
};
