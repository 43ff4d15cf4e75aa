/*
 * Turns the product form into a request for an AI job, and a completed job back into form values.
 * showAssistSheet gathers picture, name and options for runAiAssist, which starts the job, notes
 * it in the pending list and follows it through watchJob. Completed jobs come from that listener,
 * from restorePendingJobs or from applyFromSheet, and meet in applyCompletedJob, which writes
 * texts, category and picture through editor_. These coroutines can resume after the editor was
 * closed, so after a wait they touch members only once a QPointer has shown that the object still
 * exists.
 */
#include "catalogue/editor/produit_ai_assist_state.h"

#include "catalogue/categorie_keys.h"
#include "catalogue/failure_text.h"
#include "catalogue/produit_image_loader.h"
#include "clock/clock.h"
#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/picture_preparation.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

using S = ProduitEditorState;
namespace AiK = ProduitAiKeys;

namespace {
Q_LOGGING_CATEGORY(lcAssist, "dorvik.catalogue.editor.ai")

const QString kAssist = QStringLiteral("product_ai_assist");
const QString kDone = QStringLiteral("operation_successful");

// Diagnostics only: never the request, the photo or a key.
void logAiError(const char* what, const std::exception_ptr& error) {
    // Rethrowing gives access to the exception's type and its text. The pointer must not be null:
    // callers pass one taken inside a catch block.
    try {
        std::rethrow_exception(error);
    } catch (const ProduitAiException& e) {
        qCWarning(lcAssist).noquote() << "[ProductAI]" << what << e.message();
    } catch (const std::exception& e) {
        qCWarning(lcAssist).noquote() << "[ProductAI]" << what << e.what();
    } catch (...) {
        qCWarning(lcAssist).noquote() << "[ProductAI]" << what;
    }
}

// An absent or unconvertible value becomes an empty string, so callers test only for emptiness.
QString text(const docdb::Value& v) { return records::textForm(v).value_or(QString()); }
}  // namespace

// Editor, ports and image loader are held by reference and must outlive this object.
ProduitAiAssistState::ProduitAiAssistState(ProduitEditorState& editor, AiAssistPorts& ports, ProduitImageLoader& images,
                                           bool moduleOn, QObject* parent)
    : QObject(parent), editor_(editor), ports_(ports), images_(images), available_(moduleOn) {}

// Ends the listener along with the object, as nothing else would stop it from following the job.
ProduitAiAssistState::~ProduitAiAssistState() { watch_.remove(); }

QString ProduitAiAssistState::formProductName() const {
    // While editing, a blanked field falls back to the stored name. With the field empty and
    // "Rose" stored, showAssistSheet passes "Rose" on, and startRequest then also locks that name.
    const QString typed = editor_.text(S::nom).trimmed();
    if (!typed.isEmpty() || !editor_.produit()) return typed;
    return editor_.produit()->nom.trimmed();
}

QString ProduitAiAssistState::formProductDescription() const {
    const QString typed = editor_.text(S::description).trimmed();
    if (!typed.isEmpty() || !editor_.produit()) return typed;
    return editor_.produit()->description.value_or(QString()).trimmed();
}

QCoro::Task<QByteArray> ProduitAiAssistState::productImageBytes() {
    QByteArray bytes;
    // A picked picture shuts out the stored one even when its file cannot be opened: the result is
    // then empty, with no second try. A stored image that is blank or carries the placeholder
    // marker counts as no picture.
    if (const auto& picked = editor_.picture().pickedImage()) {
        QFile file(*picked);
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    } else if (editor_.produit() && !editor_.produit()->image.contains(ProduitDefaults::placeholderMarker) &&
               !editor_.produit()->image.trimmed().isEmpty()) {
        auto load = images_.load(editor_.produit()->image);
        const std::optional<QByteArray> stored = co_await load;
        bytes = stored.value_or(QByteArray());
    }
    // From the wait on, only locals are used, which is why this method needs no check that the
    // object still exists.
    if (bytes.isEmpty()) co_return QByteArray();
    co_return PicturePreparation::narrowedJpeg(bytes, AiPicture::kMaxWidth, AiPicture::kJpegQuality).value_or(bytes);
}

QCoro::Task<void> ProduitAiAssistState::showAssistSheet() {
    if (!available_ || busy_) co_return;
    QPointer<ProduitAiAssistState> alive(this);
    auto read = productImageBytes();
    const QByteArray picture = co_await read;
    if (!alive) co_return;
    const QString name = formProductName();
    // One of the three is enough, so a barcode alone lets the request go ahead without name or
    // picture.
    if (picture.isEmpty() && name.isEmpty() && editor_.barcodes().codes().isEmpty()) {
        emitToast(false, QStringLiteral("product_ai_name_or_image_required"), kAssist);
        co_return;
    }
    // busy_ is still false while the options sheet is open; runAiAssist tests it again before it
    // starts anything.
    auto ask = ports_.askAiOptions(!picture.isEmpty());
    const std::optional<AiAssistOptions> options = co_await ask;
    if (!alive || !options) co_return;
    auto run = runAiAssist(*options, picture, formProductDescription(), name);
    co_await run;
}

ProduitAiStart ProduitAiAssistState::startRequest(const AiAssistOptions& o, const QByteArray& picture,
                                                  const QString& description, const QString& name) const {
    const Boutique& shop = editor_.boutique();
    ProduitAiStart s;
    s.analyzeFields = o.analyzeFields;
    s.generateImage = o.generateImage;
    s.autoApply = true;
    s.createProduct = editor_.isNew();
    // Any non-blank name is locked, and applyAiAnalysis later keeps a suggested name out of the
    // form for such a job.
    s.lockProductName = !name.trimmed().isEmpty();
    s.productName = name;
    s.productDescription = description;
    s.imageBytes = picture;
    s.mimeType = QStringLiteral("image/jpeg");
    // Goes through dedupeBarcodes, so the request may hold fewer codes than the form.
    s.barcodes = SearchTerms::dedupeBarcodes(editor_.barcodes().codes());
    for (const Categorie& c : editor_.categories().list())
        if (!c.id.isEmpty()) s.categories.push_back(docdb::Map{{CategorieKeys::id, c.id}, {CategorieKeys::nom, c.nom}});
    s.boutiqueId = shop.id;
    s.entrepriseId = editor_.currentEntrepriseId().value_or(QString());
    s.produitId = editor_.currentProduitId().value_or(QString());
    docdb::Map embedded = shop.toJson();
    // These entries must not travel with the request. Whatever else toJson returns is sent, so a
    // new confidential field of the shop has to be added to this list.
    for (const char* key : {"logo", "djomy_client_secret", "token", "whatsapp_api_key"}) embedded.remove(QString::fromLatin1(key));
    s.boutique = embedded;
    s.boutiqueType = shop.typeActivite.value_or(QString());
    s.currency = shop.devise;
    // Keeps the part before the first underscore: "fr_FR" gives "fr". An empty locale gives "fr"
    // as well.
    const QString language = AppTranslations::locale().section(QLatin1Char('_'), 0, 0);
    s.locale = language.isEmpty() ? QStringLiteral("fr") : language;
    docdb::Map draft;
    draft.insert(QStringLiteral("suivre_stock"), editor_.suivreStock());
    // Needs all three: with the expiry switch on but stock tracking off, the draft says false.
    draft.insert(QStringLiteral("suivre_peremption"),
                 editor_.suivreStock() && editor_.traits().tracksExpiry && editor_.suivrePeremption());
    draft.insert(QStringLiteral("send_sms"), editor_.sendSms());
    draft.insert(QStringLiteral("include_price"), editor_.includePrice());
    draft.insert(QStringLiteral("publie_en_ligne"), editor_.publieEnLigne());
    draft.insert(QStringLiteral("tarif_au_poids"), editor_.tarifAuPoids());
    draft.insert(QStringLiteral("passage_cuisine"), editor_.passageCuisine());
    draft.insert(QStringLiteral("tva"), editor_.tva());
    // Without a chosen category the key is left out, not sent empty.
    if (const auto& cat = editor_.categories().selectedId(); cat && !cat->isEmpty()) draft.insert(QStringLiteral("categorie_id"), *cat);
    s.productDraft = draft;
    return s;
}

QCoro::Task<void> ProduitAiAssistState::runAiAssist(AiAssistOptions options, QByteArray picture, QString description,
                                                    QString name) {
    // Covers a second start that got past showAssistSheet while its own options sheet was open.
    if (busy_) co_return;
    QPointer<ProduitAiAssistState> alive(this);
    busy_ = true;
    emit changed();
    std::exception_ptr failure;
    try {
        // The request is built before the first wait, so it holds the form as it is now; later
        // typing does not reach the job.
        auto start = ProduitAiService::startAssist(editor_.sources(), startRequest(options, picture, description, name));
        const QString jobId = co_await start;
        // Closed meanwhile: the job runs on and only the jobs sheet offers it.
        if (!alive) co_return;
        // Registration reads the form's product id, so it comes before the reset below. Being in
        // the list is also what lets restorePendingJobs find the job when the editor is opened
        // again.
        ProduitAiService::registerPendingJob(editor_.sources(), editor_.boutique().id, jobId, editor_.currentProduitId());
        watchJob(jobId);
        if (editor_.isNew()) editor_.resetAfterAiJobStarted();
        emitToast(true, QStringLiteral("product_ai_job_started"), kAssist);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return;
    if (failure) {
        logAiError("start failed:", failure);
        // Emitted directly because failureText yields the text to show, while emitToast would look
        // its message up as a key.
        emit toast(false, CatalogueFeedback::failureText(failure), ::tr(kAssist));
    }
    // Reached after success and failure alike, otherwise the assistant would stay blocked for the
    // life of this object.
    busy_ = false;
    emit changed();
}

// Shared by the listener and restorePendingJobs. It does not look at applied_; applyCompletedJob
// does that.
bool ProduitAiAssistState::wantsAutoApply(const ProduitAiJob& job) const {
    return job.autoApply && job.status == ProduitAiJobStatus::completed && !job.clientApplied &&
           job.matchesFormContext(editor_.boutique().id, editor_.currentProduitId());
}

void ProduitAiAssistState::watchJob(const QString& jobId) {
    if (jobId.isEmpty() || jobId == watchedJobId_) return;
    // There is one listener: following job B ends the watch on job A. Asking again for the job
    // already watched keeps the listener as it is.
    watch_.remove();
    watchedJobId_ = jobId;
    QPointer<ProduitAiAssistState> self(this);
    watch_ = ProduitAiService::watchJob(
        editor_.sources().db, jobId,
        [self](ProduitAiJob job) {
            if (!self || !self->wantsAutoApply(job)) return;
            // Nobody awaits this task, so a failure inside it can only be reported through the
            // handler.
            runInBackground(self->applyCompletedJob(std::move(job), true),
                            [](std::exception_ptr e) { logAiError("watched job not applied:", e); });
        },
        [](const docdb::Error& e) { qCWarning(lcAssist) << "[ProductAI] job listener failed:" << e.what(); });
}

QCoro::Task<void> ProduitAiAssistState::restorePendingJobs() {
    const QString shopId = editor_.boutique().id;
    if (!available_ || shopId.isEmpty()) co_return;
    QPointer<ProduitAiAssistState> alive(this);
    const QString current = editor_.currentProduitId().value_or(QString());
    for (const docdb::Map& entry : ProduitAiService::readPendingJobs(editor_.sources().store)) {
        if (text(entry.value(QStringLiteral("boutiqueId"))) != shopId) continue;
        const QString produitId = text(entry.value(QStringLiteral("produitId")));
        // An entry with a product id belongs to that product's form, one without to a create form.
        // Editing "p1" takes entries for "p1" and skips those for "p2" or with no id.
        if (!produitId.isEmpty() && produitId != current) continue;
        if (!editor_.isNew() && produitId.isEmpty()) continue;
        const QString jobId = text(entry.value(QStringLiteral("jobId")));
        if (jobId.isEmpty()) continue;
        std::exception_ptr failure;
        try {
            auto read = editor_.sources().db.collection(AiK::collection).doc(jobId).get();
            const docdb::DocumentSnapshot snap = co_await read;
            if (!alive) co_return;
            const ProduitAiJob job = ProduitAiJob::fromSnapshot(snap);
            // A job that is gone or failed has nothing left to apply, so its entry is dropped from
            // the list.
            if (!snap.exists() || job.status == ProduitAiJobStatus::failed) {
                ProduitAiService::clearPendingJob(editor_.sources().store, jobId);
                continue;
            }
            if (wantsAutoApply(job)) {
                auto apply = applyCompletedJob(job, true);
                co_await apply;
                if (!alive) co_return;
                continue;
            }
            // Only unfinished jobs are watched. With two of them, the later entry replaces the
            // earlier one as the watched job.
            if (job.status != ProduitAiJobStatus::completed) watchJob(jobId);
        } catch (...) {
            failure = std::current_exception();
        }
        // The entries after it are looked at the next time the editor opens.
        if (failure) {
            logAiError("restore stopped:", failure);
            co_return;
        }
    }
}

QCoro::Task<void> ProduitAiAssistState::applyCompletedJob(ProduitAiJob job, bool notify, bool force) {
    if (job.status != ProduitAiJobStatus::completed) co_return;
    // force lifts the checks on earlier application and on autoApply, but the job must still be
    // completed and match this form's shop and product.
    if (!force && (applied_.contains(job.id) || !job.autoApply || job.clientApplied)) co_return;
    if (!job.matchesFormContext(editor_.boutique().id, editor_.currentProduitId())) co_return;
    // Recorded before the first wait: the listener can report the same job again while its picture
    // is being fetched, and that second call must stop at the check above.
    if (!force) applied_.insert(job.id);
    QPointer<ProduitAiAssistState> alive(this);
    if (editor_.isNew() && job.createProduct) {
        // The back end made the product; the form has moved on to the next one.
        auto mark = ProduitAiService::markClientApplied(editor_.sources(), job.id);
        co_await mark;
        if (alive && notify && !job.createdProduitId.trimmed().isEmpty())
            emitToast(true, QStringLiteral("product_ai_product_created"), kDone);
        co_return;
    }
    bool fields = false;
    if (job.analysis) {
        auto patch = applyAiAnalysis(*job.analysis, job.lockProductName, job.productName);
        co_await patch;
        if (!alive) co_return;
        // Only a name or description counts here for the toast; prices and category are still
        // filled in without it.
        fields = !job.analysis->nom.value_or(QString()).isEmpty() || !job.analysis->description.value_or(QString()).isEmpty();
    }
    auto resolve = ProduitAiService::resolveGeneratedImageBytes(editor_.sources().http, job);
    const QByteArray bytes = co_await resolve;
    if (!alive) co_return;
    if (!bytes.isEmpty()) applyGeneratedImage(bytes);
    // Marked after the form is filled: if the editor closes during the picture fetch, the job
    // stays unmarked and can be applied at a later opening.
    auto mark = ProduitAiService::markClientApplied(editor_.sources(), job.id);
    co_await mark;
    if (!alive || !notify || (!fields && bytes.isEmpty())) co_return;
    // The case with neither has returned already, so the last branch means a picture alone.
    const QString key = fields && !bytes.isEmpty() ? QStringLiteral("product_ai_success_full")
                        : fields                   ? QStringLiteral("product_ai_success_fields")
                                                   : QStringLiteral("product_ai_success_image");
    emitToast(true, key, QStringLiteral("product_ai_auto_applied"));
}

QCoro::Task<void> ProduitAiAssistState::applyAiAnalysis(ProduitAiAnalysis analysis, bool lockName, QString jobProductName) {
    QPointer<ProduitAiAssistState> alive(this);
    std::vector<std::pair<QString, QString>> patch;
    const QString nom = analysis.nom.value_or(QString());
    // The suggested name is dropped only if the lock is set and the job carries a name: locked
    // with "Rose" keeps the form's name, locked with blanks takes the suggestion.
    if (!nom.isEmpty() && !(lockName && !jobProductName.trimmed().isEmpty())) patch.emplace_back(S::nom, nom);
    if (const QString d = analysis.description.value_or(QString()); !d.isEmpty()) patch.emplace_back(S::description, d);
    std::optional<QString> categorieId;
    // A category that cannot be resolved costs only the category; texts and prices are still
    // applied.
    try {
        QPointer<ProduitEditorState> editor(&editor_);
        auto resolve = ProduitAiService::resolveCategoryId(editor_.sources().session, editor_.sources().guard, editor_.sources().db, analysis, editor_.boutique(), editor_.categories().list(),
                                                           [editor](const Categorie& c) {
                                                               if (editor) editor->categories().add(c);
                                                           });
        categorieId = co_await resolve;
    } catch (...) {
        logAiError("suggested category not resolved:", std::current_exception());
    }
    if (!alive) co_return;
    if (categorieId && !categorieId->isEmpty()) editor_.categories().setSelectedId(*categorieId);
    // A suggested price of 0 or less leaves the field untouched. The purchase price is also
    // skipped when the form does not show it.
    if (analysis.prixVente && *analysis.prixVente > 0) patch.emplace_back(S::prixVente, QString::number(*analysis.prixVente));
    if (analysis.prixAchat && *analysis.prixAchat > 0 && editor_.showPurchasePrice())
        patch.emplace_back(S::prixAchat, QString::number(*analysis.prixAchat));
    // Written together after the wait, so an editor closed during the category look-up gets none
    // of these texts.
    for (const auto& [field, value] : patch) editor_.setText(field, value);
}

void ProduitAiAssistState::applyGeneratedImage(const QByteArray& bytes) {
    // The time in milliseconds keeps successive pictures in separate files.
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("ai_product_%1.jpg").arg(editor_.sources().clock.nowMs()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qCWarning(lcAssist) << "[ProductAI] generated picture not written to" << path;
        return;
    }
    // Closing flushes the buffered bytes, so the file is complete on disk before the editor gets
    // its path.
    file.close();
    editor_.picture().setPreparedPicture(path);
}

QCoro::Task<void> ProduitAiAssistState::applyFromSheet(ProduitAiJob job) {
    QPointer<ProduitAiAssistState> alive(this);
    // notify is false so that the person sees one toast, the one below.
    auto apply = applyCompletedJob(std::move(job), false, true);
    co_await apply;
    if (alive) emitToast(true, QStringLiteral("product_ai_job_applied"), kDone);
}

void ProduitAiAssistState::emitToast(bool success, const QString& messageKey, const QString& titleKey) {
    emit toast(success, ::tr(messageKey), ::tr(titleKey));
}
