/*
 * Turns inventory counts saved on the device as JSON texts into stock corrections, then drops
 * their texts from the key-value store. The sync decodes the whole list first, then gives each
 * entry to replay, which checks rights and shape, derives a document id from the entry and stops
 * if that document exists. Otherwise the entry goes to the stock service with its lines, and its
 * text is removed after replay has returned. That order matters: if a run ends between the write
 * and the removal, the next one derives the same id, finds the document and only has to remove the
 * text.
 */
#include "stock_control/inventaire_sync_service.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "docdb/json.h"
#include "foundation/dates.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"
#include "stock/emplacement_stock.h"
#include "stock/entrepot_stock_service.h"
#include "stock/inventaire_keys.h"
#include "stock/stock_error.h"
#include "stock/transfert_boutique.h"
#include "stock_control/inventaire.h"
#include "stock_control/inventaire_errors.h"
#include "stock_control/inventaire_rights.h"

#include <QCryptographicHash>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcInventaireSync, "dorvik.stock_control.inventaire_sync")

[[noreturn]] void syncUnreadable(const QString& what) {
    throw dorvik::Error(dorvik::Code::InvalidArgument, InventaireErrors::error, what);
}

// A missing key is an empty list, but any other value that is not an array throws. The removal
// reads through here too, so it stops before its write and leaves such a value as it was.
docdb::Array syncStoredTexts(const platform::KeyValueStore& store) {
    const docdb::Value v = store.read(LocalKeys::pendingInventaires);
    if (v.isNull()) return {};
    if (!v.isArray()) syncUnreadable(QStringLiteral("pending_inventaires is not a list"));
    return v.toArray();
}

// Gives nothing instead of throwing, so the callers decide: the listing refuses a text it cannot
// decode, the removal keeps it.
std::optional<docdb::Map> syncDecoded(const docdb::Value& text) {
    if (!text.isString()) return std::nullopt;
    QString error;
    const docdb::Value v = docdb::json::read(text.toString().toUtf8(), &error);
    if (!error.isEmpty() || !v.isMap()) return std::nullopt;
    return v.toMap();
}

// A date sent as text or as the JSON form of a timestamp is stored as a timestamp, so the
// replayed count is listed like the others; its day key follows when the entry has none.
void syncDateAsTimestamp(docdb::Map& doc) {
    namespace SK = InventaireKeys;
    const docdb::Value date = doc.value(SK::date);
    std::optional<QDateTime> at;
    if (date.isString()) {
        try {
            // Text that does not parse leaves the date unset, and the function then returns with
            // the entry's own value in place.
            at = Dates::parseIsoDateTime(date.toString());
        } catch (const std::invalid_argument&) {
        }
    } else if (date.isMap() && date.toMap().value(QStringLiteral("_seconds")).isInt()) {
        const qint64 seconds = date.toMap().value(QStringLiteral("_seconds")).toInt();
        const qint64 nanos = StockWrite::parseQty(date.toMap().value(QStringLiteral("_nanoseconds")));
        // Seconds 1700000000 with nanoseconds 250000000 give 1700000000250 ms; the integer
        // division drops what is below a millisecond.
        at = QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanos / 1000000);
    }
    // Without a valid instant neither the date nor the day key is touched.
    if (!at || !at->isValid()) return;
    doc.insert(SK::date, docdb::Value(at->toLocalTime()));
    // An integer day key already in the entry wins, even where the date would give another day.
    if (!doc.value(SK::dateOnly).isInt()) doc.insert(SK::dateOnly, Inventaire::dayKey(*at));
}
}  // namespace

InventaireSyncService::InventaireSyncService(StockControlSources sources, std::optional<LedgerCommitter> committer)
    : s_(std::move(sources)), committer_(committer ? *committer : LedgerCommitter(s_.guard)) {}

std::vector<docdb::Map> InventaireSyncService::pendingInventaires() const {
    std::vector<docdb::Map> out;
    for (const docdb::Value& text : syncStoredTexts(s_.store)) {
        std::optional<docdb::Map> entry = syncDecoded(text);
        // One bad text fails the whole listing, so neither the count nor a sync works on part of
        // the list.
        if (!entry) syncUnreadable(QStringLiteral("a pending inventory is not a JSON map"));
        out.push_back(std::move(*entry));
    }
    return out;
}

int InventaireSyncService::pendingInventairesCount() const { return int(pendingInventaires().size()); }

void InventaireSyncService::removePendingInventaire(const docdb::Map& entry) const {
    // A missing timestamp and a null one are treated alike: both fall back to comparing whole
    // entries.
    const docdb::Value* stamp = entry.find(InventaireKeys::offlineTimestamp);
    docdb::Array kept;
    for (const docdb::Value& text : syncStoredTexts(s_.store)) {
        const std::optional<docdb::Map> other = syncDecoded(text);
        // A text that could not be decoded never matches, so it stays in the list. With a
        // timestamp the other fields are not compared.
        const bool same = other && (stamp && !stamp->isNull() ? other->value(InventaireKeys::offlineTimestamp) == *stamp
                                                              : *other == entry);
        if (!same) kept.push_back(text);
    }
    // Kept texts go back exactly as they were read, not encoded again. There is no co_await
    // between the read and this write, so no other coroutine on the same thread can change the
    // list in between.
    s_.store.write(LocalKeys::pendingInventaires, docdb::Value(kept));
}

// The id is "offline_" and the first 32 hex digits of a SHA-256 over the JSON array of shop id,
// user id and timestamp. Changing these parts or their order would give an entry already replayed
// a new id, and its corrections would be applied twice.
QString InventaireSyncService::documentIdFor(const docdb::Map& entry) {
    const docdb::Map shop = records::optionalMap(entry, InventaireKeys::boutique).value_or(docdb::Map());
    const docdb::Map user = records::optionalMap(entry, InventaireKeys::utilisateur).value_or(docdb::Map());
    const docdb::Value* stamp = entry.find(InventaireKeys::offlineTimestamp);
    // The shop and user keep two devices' entries of the same instant apart.
    const docdb::Array parts{shop.value(InventaireKeys::id), user.value(InventaireKeys::id),
                             stamp && !stamp->isNull() ? *stamp : docdb::Value(entry)};
    const QByteArray digest = QCryptographicHash::hash(docdb::json::write(docdb::Value(parts)), QCryptographicHash::Sha256);
    return QStringLiteral("offline_") + QString::fromLatin1(digest.toHex().left(32));
}

QCoro::Task<bool> InventaireSyncService::replay(docdb::Map entry) const {
    // Checked for each entry as well as at the start of a sync, because replay can be called by
    // itself and the session may change between two entries.
    if (!InventaireRights::peutCompter(s_.session)) throw StockError(InventaireErrors::accessDenied);
    const QString boutiqueId = records::textForm(records::optionalMap(entry, InventaireKeys::boutique)
                                                     .value_or(docdb::Map())
                                                     .value(InventaireKeys::id))
                                   .value_or(QString());
    if (boutiqueId.isEmpty()) syncUnreadable(QStringLiteral("pending inventory without a shop"));
    const docdb::Value lignes = entry.value(InventaireKeys::lignes);
    if (!lignes.isArray()) syncUnreadable(QStringLiteral("pending inventory without lines"));
    // Every line is checked before the first read or write, so one malformed line refuses the
    // entry as a whole. An empty list passes.
    for (const docdb::Value& l : lignes.toArray()) {
        const docdb::Value produit = l.isMap() ? l.toMap().value(InventaireKeys::produit) : docdb::Value();
        if (!produit.isMap() || !produit.toMap().value(ProduitKeys::id).isString())
            syncUnreadable(QStringLiteral("pending inventory line without a product"));
    }
    const std::optional<docdb::Map> place = records::optionalMap(entry, InventaireKeys::emplacement);
    // An entry that names no location is applied to rayon().
    const EmplacementStock emplacement = place ? EmplacementStock::fromJson(*place) : EmplacementStock::rayon();

    const QString id = documentIdFor(entry);
    auto reading = getDocOfflineSafe(s_.guard, s_.db.collection(InventaireKeys::collection).doc(id));
    const docdb::DocumentSnapshot already = co_await reading;
    // The corrections went in with this document, so applying them again would count them twice.
    if (already.exists()) co_return false;

    // The marks go on a copy, because an entry without a timestamp gets its id from all its fields
    // and must stay as it was stored.
    docdb::Map doc = entry;
    doc.insert(InventaireKeys::status, InventaireKeys::synced);
    doc.insert(InventaireKeys::syncedAt, TransfertBoutique::dateText(s_.clock.now()));
    doc.insert(InventaireKeys::stockApplied, true);
    syncDateAsTimestamp(doc);
    // The document, its id and the lines go into one call, so the record marked as applied and its
    // corrections are handed over together.
    auto applying = EntrepotStockService::applyInventaireDeltas(s_.db, s_.guard, committer_, boutiqueId, emplacement, doc,
                                                                lignes.toArray(), EntrepotStockService::InventaireSave{id, tag});
    co_return co_await applying;
}

QCoro::Task<void> InventaireSyncService::syncPendingInventaires() const {
    if (!InventaireRights::peutCompter(s_.session)) throw StockError(InventaireErrors::accessDenied);
    // Read once before the loop, which works on this copy while each removal rewrites the stored
    // list. An unreadable list throws here, before any entry is replayed.
    const std::vector<docdb::Map> entries = pendingInventaires();
    for (const docdb::Map& entry : entries) {
        try {
            auto replaying = replay(entry);
            // False is no failure: the entry was written by an earlier run, and the removal below
            // still has to follow or it would wait forever.
            if (!co_await replaying) qCInfo(lcInventaireSync) << "pending inventory already replayed:" << documentIdFor(entry);
            removePendingInventaire(entry);
        } catch (const std::exception& e) {
            // The failure ends here, so a caller learns of it only by counting what is left.
            qCWarning(lcInventaireSync) << "pending inventory kept, not replayed:" << e.what();
        }
    }
}

bool InventaireSyncService::mayReplay() const { return InventaireRights::peutCompter(s_.session); }
