#pragma once

#include "catalogue/editor/produit_editor_state.h"
#include "catalogue/produit_ai_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

class ProduitImageLoader;

struct AiAssistOptions {
    bool analyzeFields = true;
    bool generateImage = true;
};

// What the assistant asks of the person; the page answers with its sheet, tests with a script.
class AiAssistPorts {
public:
    virtual ~AiAssistPorts() = default;
    // The options sheet; none when it was dismissed.
    virtual QCoro::Task<std::optional<AiAssistOptions>> askAiOptions(bool hasPicture) = 0;
};

// What the assistant is sent of a picture (PicturePreparation); bytes that are no picture go as
// they are.
namespace AiPicture {
inline constexpr int kMaxWidth = 1280;
inline constexpr int kJpegQuality = 85;
}  // namespace AiPicture

// The product editor's assistant without widgets: it starts a job from the form, remembers it on
// the device, follows one job and fills the form when a job completes, also after the editor
// was opened again. A job is applied once per editor (the applied set) and once in all
// ("clientApplied"); the jobs sheet may apply one again on purpose.
class ProduitAiAssistState : public QObject {
    Q_OBJECT
public:
    // moduleOn: the enterprise has "module_product_ai"; off, the assistant does nothing. images:
    // where the edited product's stored picture is read from.
    ProduitAiAssistState(ProduitEditorState& editor, AiAssistPorts& ports, ProduitImageLoader& images, bool moduleOn,
                         QObject* parent = nullptr);
    ~ProduitAiAssistState() override;

    bool available() const { return available_; }
    bool busy() const { return busy_; }
    const QString& watchedJobId() const { return watchedJobId_; }
    bool wasApplied(const QString& jobId) const { return applied_.contains(jobId); }

    // The form's trimmed name and description, else the edited product's stored ones.
    QString formProductName() const;
    QString formProductDescription() const;
    // The picked picture, else the edited product's stored one, prepared; empty: none.
    QCoro::Task<QByteArray> productImageBytes();

    // The assistant button: checks there is something to go on, asks the options, starts.
    QCoro::Task<void> showAssistSheet();
    QCoro::Task<void> runAiAssist(AiAssistOptions options, QByteArray picture, QString description, QString name);
    // Picks up this form's jobs from the device's list (run once when the editor opens).
    QCoro::Task<void> restorePendingJobs();
    void watchJob(const QString& jobId);
    // force: applies a completed job again, whoever applied it before (the jobs sheet).
    QCoro::Task<void> applyCompletedJob(ProduitAiJob job, bool notify, bool force = false);
    // The jobs sheet's apply action.
    QCoro::Task<void> applyFromSheet(ProduitAiJob job);

    ProduitAiStart startRequest(const AiAssistOptions& options, const QByteArray& picture, const QString& description,
                                const QString& name) const;

signals:
    void changed();
    // Texts already translated.
    void toast(bool success, const QString& message, const QString& title);

private:
    bool wantsAutoApply(const ProduitAiJob& job) const;
    QCoro::Task<void> applyAiAnalysis(ProduitAiAnalysis analysis, bool lockName, QString jobProductName);
    void applyGeneratedImage(const QByteArray& bytes);
    void emitToast(bool success, const QString& messageKey, const QString& titleKey);

    ProduitEditorState& editor_;
    AiAssistPorts& ports_;
    ProduitImageLoader& images_;
    bool available_ = false;
    bool busy_ = false;
    QString watchedJobId_;
    docdb::ListenerRegistration watch_;
    QSet<QString> applied_;
};
