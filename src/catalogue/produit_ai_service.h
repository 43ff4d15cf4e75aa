#pragma once

#include "catalogue/catalogue_sources.h"
#include "catalogue/categorie.h"
#include "catalogue/produit_ai_job.h"
#include "catalogue/produit_bulk_writer.h"
#include "session/boutique.h"
#include "session/callable_functions.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class SessionUserSource;
class WriteGuardService;

// What a job is asked to do; texts trimmed and absent ones sent empty.
struct ProduitAiStart {
    bool analyzeFields = true;
    bool autoApply = true;
    bool createProduct = false;
    bool generateImage = true;
    bool lockProductName = false;
    QStringList barcodes;
    std::optional<docdb::Map> boutique;
    std::optional<docdb::Map> productDraft;
    QString boutiqueId;
    QString boutiqueType;
    QString currency = QStringLiteral("GNF");
    QString entrepriseId;
    QString locale = QStringLiteral("fr");
    QString mimeType = QStringLiteral("image/jpeg");
    QString productName;
    QString productDescription;
    QString produitId;
    docdb::Array categories;  // {"id", "nom"} maps
    QByteArray imageBytes;    // the photo; empty: none
};

// The product assistant's jobs: started on the back end's callable, followed through their
// documents, retried from their request, deleted only by the user who started them.
namespace ProduitAiService {

inline constexpr int kDeleteBatchSize = ProduitBulkWriter::kBatchSize;
inline constexpr int kWatchLimit = 30;
// Pictures fetched from an address: http or https, within this size and time.
inline constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;
inline constexpr int kPictureTimeoutMs = 30000;

docdb::Map buildRequest(const ProduitAiStart& start);
// The new job's id; every failure is a ProduitAiException with a text to show, except errors
// of unknown kind.
QCoro::Task<QString> startAssist(CatalogueSources sources, ProduitAiStart start);
// A new job from the old one's request, its photo fetched again from "sourceImageUrl".
QCoro::Task<QString> retryJob(CatalogueSources sources, ProduitAiJob job);
// Fails "product_ai_job_not_found" for a job that is missing or not the session user's.
QCoro::Task<void> deleteJob(CatalogueSources sources, QString jobId);
// Every job of the session user, in batches of 450; how many were deleted.
QCoro::Task<int> deleteAllJobs(CatalogueSources sources);
// The user's 30 newest jobs, then those of the shop (else of the enterprise, else all).
docdb::ListenerRegistration watchUserJobs(const CatalogueSources& sources, const QString& boutiqueId, const std::optional<QString>& entrepriseId,
                                          std::function<void(std::vector<ProduitAiJob>)> onJobs,
                                          docdb::ErrorCallback onError = {});

QString callableErrorMessage(const CallableError& error);
std::optional<QString> entrepriseIdFromRequest(const docdb::Map& request);
QStringList parseBarcodes(const docdb::Value& value);

// A picture at an address: none for another scheme, a refusal, or a body over the limit.
// No reply at all, or a download stopped at the limit, throws ProduitAiException with the
// failure's text.
QCoro::Task<std::optional<QByteArray>> fetchPicture(platform::HttpClient& http, QString url);

// ---- The product editor's side (produit_ai_pending.cpp)

// The editor's jobs still to apply, kept on the device: newest first, at most this many.
inline constexpr int kMaxPendingJobs = 20;
// Puts the job at the front ("createdAt" the local time in ms), dropping an older entry of it.
void registerPendingJob(const CatalogueSources& sources, const QString& boutiqueId, const QString& jobId, const std::optional<QString>& produitId);
// Each entry as a map; a stored value that is not a list reads empty.
std::vector<docdb::Map> readPendingJobs(const platform::KeyValueStore& store);
void clearPendingJob(platform::KeyValueStore& store, const QString& jobId);
// Sets "clientApplied" (with the server's "updatedAt"), then forgets the pending entry.
QCoro::Task<void> markClientApplied(CatalogueSources sources, QString jobId);
docdb::ListenerRegistration watchJob(const docdb::Database& db, const QString& jobId, std::function<void(ProduitAiJob)> onJob,
                                     docdb::ErrorCallback onError = {});
// The suggested category among the form's, else the shop's of that name, else a new one (only
// for a user who may add categories); onAdded receives a category the form did not hold.
QCoro::Task<std::optional<QString>> resolveCategoryId(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, ProduitAiAnalysis analysis,
                                                      Boutique shop, std::vector<Categorie> formCategories,
                                                      std::function<void(const Categorie&)> onAdded);
// The generated picture: inline, else downloaded from its address; empty when there is none.
QCoro::Task<QByteArray> resolveGeneratedImageBytes(platform::HttpClient& http, ProduitAiJob job);

}  // namespace ProduitAiService
