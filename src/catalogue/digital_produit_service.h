#pragma once

#include "catalogue/produit_bulk_writer.h"
#include "docdb/database.h"
#include "foundation/collections.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <vector>

class SessionUserSource;
namespace platform {
class FileStorage;
}

// Stored names of the resale keys under produits/<id>/cles_digitales.
namespace DigitalKeyFields {
inline const QString& collection = Collections::clesDigitales;
inline const QString valeur = QStringLiteral("valeur");
inline const QString statut = QStringLiteral("statut");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString disponible = QStringLiteral("disponible");
inline const QString updatedAt = QStringLiteral("updated_at");
// One import is written in batches of this size, each committed after the one before.
inline constexpr int importBatchSize = ProduitBulkWriter::kBatchSize;
// The offline queue's tag for key batches: reported failures name it, never a key.
inline const QString queueTag = QStringLiteral("digital_keys");
}  // namespace DigitalKeyFields

namespace DigitalModes {
inline const QString fichier = QStringLiteral("fichier");
inline const QString formation = QStringLiteral("formation");
inline const QString cle = QStringLiteral("cle");
}  // namespace DigitalModes

// The named settings of buildDigitalPatch, with their defaults.
struct DigitalPatchSettings {
    std::optional<QString> modeLivraisonDigital;
    std::vector<docdb::Map> assetsDigitaux;
    int digitalMaxDownloads = 5;
    int digitalExpirationJours = 30;
    bool digitalWatermark = false;
    std::optional<docdb::Map> formation;
    std::optional<docdb::Map> cleConfig;
};

namespace DigitalProduitService {

// The digital fields of a product patch. An edited product gets the database's field-delete
// marker for what it no longer carries; a new product's map never holds it.
docdb::Map buildDigitalPatch(bool isNew, const QString& typeLivraison, const DigitalPatchSettings& settings = {});

// Copies the keys of stored that written does not hold, for the map keys the section does
// not edit: a save must not erase what was set elsewhere.
docdb::Map carryOver(docdb::Map written, const std::optional<docdb::Map>& stored, const QStringList& keys);
// The keys of "formation" and "cle_config" that the section never edits.
const QStringList& formationKeysKept();
const QStringList& cleConfigKeysKept();

// Streams the local file to "digital/<enterprise>/<product>/<uuid><ext>" with its content type
// and the metadata "display_name" and "produit_id"; returns the path. Storage failures reach
// the caller unchanged (no storage given is one). Needs ajouterModifierDesProduits, checked
// before anything is sent.
QCoro::Task<QString> uploadAsset(const SessionUserSource& session, platform::FileStorage* files, QString displayName, QString entrepriseId, QString localFile, QString produitId);

// Lower-case extension with its dot, at most 12 characters with it; empty otherwise, and for
// a name whose only dot is its first character.
QString extensionFor(const QString& name);
QString contentTypeFor(const QString& extension, const QString& displayName);
// The asset's "mime": only pdf, epub and zip are named; anything else none.
std::optional<QString> mimeFor(const QString& name);
// The text a person is shown for a failure: its translated message, else its own
// description (a storage error's, for instance).
QString failureText(const std::exception_ptr& error);
// A new asset map of "assets_digitaux".
docdb::Map assetMap(const QString& nom, const QString& storagePath, qint64 size, int ordre);

// ---- Resale keys (digital_keys.cpp)

docdb::CollectionReference keysCollection(const docdb::Database& db, const QString& produitId);
// The server's count of "disponible" keys; when it cannot run (offline), the same count taken
// from the local copy, which holds keys still queued.
QCoro::Task<qint64> countAvailableKeys(WriteGuardService& guard, docdb::Database db, QString produitId);
// Stores each trimmed non-empty key as "disponible" (duplicates kept), then sets the stock.
// Needs ajouterModifierDesProduits (CatalogueRights' refusal, before anything is written). A batch refused
// within the bounded wait fails the import with "digital_keys_import_failed" after the stock
// was set from what did go in; a batch not confirmed in time is left to the offline queue.
QCoro::Task<int> importKeys(const SessionUserSource& session, WriteGuardService& guard, docdb::Database db, QString produitId, QStringList keys);
// Writes the available count as "stock" with "suivre_stock" on, to the product and to its
// storefront copy when it has one.
QCoro::Task<void> syncKeyStockCount(WriteGuardService& guard, docdb::Database db, QString produitId);
// A pasted text cut at every run of line breaks, commas and semicolons; trimmed, empties out.
QStringList splitKeys(const QString& text);

}  // namespace DigitalProduitService

namespace ProduitLivraison {
// "" for 0 or less, "N o" under 1 KB, then "x.y KB" and "x.y MB".
QString formatFileSize(qint64 bytes);
}  // namespace ProduitLivraison
