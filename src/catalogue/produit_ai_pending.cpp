/*
 * Remembers on this device which jobs are waiting to be applied, and helps a form take over a
 * job's result. The waiting list is one array under a single local key; each change reads it
 * whole, edits it and writes it back, newest first. The other functions follow one job, mark it
 * applied, settle which category its suggestion means and obtain its picture. markClientApplied
 * joins the two sides, updating the database before it drops the local entry.
 */
#include "catalogue/categorie_keys.h"
#include "catalogue/produit_ai_pending_keys.h"
#include "catalogue/produit_ai_service.h"
#include "clock/clock.h"
#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"

#include <QLoggingCategory>

namespace AiK = ProduitAiKeys;

namespace {
Q_LOGGING_CATEGORY(lcPending, "dorvik.catalogue.ai")

void writePending(platform::KeyValueStore& store, const std::vector<docdb::Map>& entries) {
    docdb::Array list;
    for (const docdb::Map& m : entries) list.push_back(m);
    store.write(LocalKeys::productAiPendingJobs, list);
}

QString pendingText(const docdb::Value& v) { return records::textForm(v).value_or(QString()); }
}  // namespace

namespace ProduitAiService {

std::vector<docdb::Map> readPendingJobs(const platform::KeyValueStore& store) {
    std::vector<docdb::Map> out;
    const docdb::Value stored = store.read(LocalKeys::productAiPendingJobs);
    if (!stored.isArray()) return out;
    // An element that is not a map is kept as an empty one; its jobId reads as empty, so it
    // matches no real id.
    for (const docdb::Value& v : stored.toArray()) out.push_back(v.isMap() ? v.toMap() : docdb::Map{});
    return out;
}

void registerPendingJob(const CatalogueSources& sources, const QString& boutiqueId, const QString& jobId,
                        const std::optional<QString>& produitId) {
    std::vector<docdb::Map> entries = readPendingJobs(sources.store);
    // Removes an earlier entry for the same job, so registering it twice moves it to the front
    // instead of listing it twice.
    std::erase_if(entries, [&](const docdb::Map& m) { return pendingText(m.value(ProduitAiPendingKeys::jobId)) == jobId; });
    docdb::Map entry{{ProduitAiPendingKeys::jobId, jobId}, {ProduitAiPendingKeys::boutiqueId, boutiqueId}};
    // Without a product the key is still written, holding an empty value.
    entry.insert(ProduitAiPendingKeys::produitId, produitId ? docdb::Value(*produitId) : docdb::Value());
    entry.insert(ProduitAiPendingKeys::createdAt, sources.clock.nowMs());
    entries.insert(entries.begin(), entry);
    // New entries go in at the front, so cutting the tail drops the oldest.
    if (entries.size() > std::size_t(kMaxPendingJobs)) entries.resize(kMaxPendingJobs);
    writePending(sources.store, entries);
}

void clearPendingJob(platform::KeyValueStore& store, const QString& jobId) {
    // Returns early so that clearing does not create an empty list where none was stored.
    if (!store.read(LocalKeys::productAiPendingJobs).isArray()) return;
    std::vector<docdb::Map> entries = readPendingJobs(store);
    std::erase_if(entries, [&](const docdb::Map& m) { return pendingText(m.value(ProduitAiPendingKeys::jobId)) == jobId; });
    writePending(store, entries);
}

QCoro::Task<void> markClientApplied(CatalogueSources sources, QString jobId) {
    const docdb::DocumentReference ref = sources.db.collection(AiK::collection).doc(jobId);
    auto update = ref.update(docdb::Map{{AiK::clientApplied, true}, {AiK::updatedAt, docdb::FieldValue::serverTimestamp()}});
    // The local entry goes only after the update succeeds. If the update throws, clearPendingJob
    // is not reached and the job stays on the waiting list.
    co_await update;
    clearPendingJob(sources.store, jobId);
}

docdb::ListenerRegistration watchJob(const docdb::Database& db, const QString& jobId, std::function<void(ProduitAiJob)> onJob,
                                     docdb::ErrorCallback onError) {
    return db.collection(AiK::collection)
        .doc(jobId)
        .addSnapshotListener(
            [onJob = std::move(onJob)](const docdb::DocumentSnapshot& snap) {
                // A deleted document reaches onJob too, as a pending job that has only its id.
                if (onJob) onJob(ProduitAiJob::fromSnapshot(snap));
            },
            std::move(onError));
}

// Tries three sources in order: the suggested id if the form already lists it, a category of that
// name in the shop, then a new category. None means the suggestion gives no category. session and
// guard are held by reference, so they must outlive the task.
QCoro::Task<std::optional<QString>> resolveCategoryId(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, ProduitAiAnalysis analysis,
                                                      Boutique shop, std::vector<Categorie> formCategories,
                                                      std::function<void(const Categorie&)> onAdded) {
    const QString suggestedId = analysis.categorieId.value_or(QString()).trimmed();
    const auto inForm = [&](const QString& id) {
        return std::any_of(formCategories.begin(), formCategories.end(), [&](const Categorie& c) { return c.id == id; });
    };
    if (!suggestedId.isEmpty() && inForm(suggestedId)) co_return suggestedId;
    const QString name = analysis.categorieNom.value_or(QString()).trimmed();
    // An id unknown to the form is not used by itself; the search goes on by name and needs a shop
    // to search in.
    if (name.isEmpty() || shop.id.isEmpty()) co_return std::nullopt;
    auto lookup = Categorie::findByNameInBoutique(db, shop.id, name);
    const std::optional<Categorie> found = co_await lookup;
    if (found) {
        // onAdded is told only about a category the form lacks, so the form does not list it
        // twice.
        if (!inForm(found->id) && onAdded) onAdded(*found);
        co_return found->id;
    }
    // A user who may not add categories keeps the form's choice.
    if (!session.can(UserAction::ajouterModifierCategorie)) {
        qCInfo(lcPending) << "suggested category left out: the user may not add categories";
        co_return std::nullopt;
    }
    const docdb::Map data{{CategorieKeys::nom, name}, {CategorieKeys::description, QString()},
                          {CategorieKeys::boutique, shop.toJson()}};
    const docdb::DocumentReference made = Categorie::create(session, guard, db, data);
    // Built from the data just sent and the id of the new reference, without reading the document
    // back.
    const Categorie created = Categorie::fromJson(made.id(), data);
    if (onAdded) onAdded(created);
    co_return created.id;
}

QCoro::Task<QByteArray> resolveGeneratedImageBytes(platform::HttpClient& http, ProduitAiJob job) {
    // Bytes stored in the job win over its address. An empty array means there is no picture to
    // use.
    if (!job.generatedImageBytes.isEmpty()) co_return job.generatedImageBytes;
    if (job.generatedImageUrl.trimmed().isEmpty()) co_return QByteArray();
    try {
        auto fetch = fetchPicture(http, job.generatedImageUrl);
        const std::optional<QByteArray> bytes = co_await fetch;
        co_return bytes.value_or(QByteArray());
    } catch (const ProduitAiException& e) {
        qCWarning(lcPending).noquote() << "[ProductAI] generated picture not downloaded:" << e.message();
    }
    co_return QByteArray();
}

}  // namespace ProduitAiService
