/*
 * Turns typed count fields into a stored inventory with its stock corrections, and takes a stored
 * inventory back out again. Saving checks the rights and the input, reads the quantities held at
 * the place, builds one line per product and hands the document and its lines to
 * EntrepotStockService. Deleting reads the stored document afresh, queues its lines with the
 * factor -1 and removes it in the same ledger batch. Lines may also lie in further documents, so
 * deleting and withAllLines both gather them through InventaireLignes::read first.
 */
#include "stock_control/inventaire_service.h"

#include "catalogue/conditionnement_keys.h"
#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ledger/stock_write.h"
#include "orders/panier.h"
#include "session/boutique_keys.h"
#include "session/session_user_source.h"
#include "stock/entrepot_stock_service.h"
#include "stock/inventaire_keys.h"
#include "stock/inventaire_lignes.h"
#include "stock/stock_error.h"
#include "stock_control/inventaire_errors.h"
#include "stock_control/inventaire_rights.h"
#include "stock_control/transfert_boutique_service.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcInventaireService, "dorvik.stock_control.inventaire_service")

// A typed count: a whole number, else 0.
qint64 inventaireChampCount(const QHash<QString, QString>& champs, const QString& key) {
    // A missing field reads as empty text, so it gives 0 just as "2.5" or "abc" does, while " 12 "
    // gives 12. "-3" comes through as -3: the caller has to drop or clamp negatives.
    bool ok = false;
    const qint64 n = champs.value(key).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Null or empty text means no base unit; anything else, even the number 0, sends the packaging to
// Panier for its units.
bool inventaireHasUniteBase(const docdb::Map& conditionnement) {
    const docdb::Value base = conditionnement.value(ConditionnementKeys::uniteBase);
    return !base.isNull() && !(base.isString() && base.toString().isEmpty());
}
}  // namespace

// The default committer takes its guard from s_, because sources has been moved from by then. This
// relies on s_ being declared before committer_.
InventaireService::InventaireService(StockControlSources sources, std::optional<LedgerCommitter> committer)
    : s_(std::move(sources)), committer_(committer ? *committer : LedgerCommitter(s_.guard)) {}

QString InventaireService::champ(const QString& produitId) { return produitId; }
// Product "p1" with packaging "Carton" gives "p1_Carton". The fields must be filled under exactly
// this key, or the count reads as 0.
QString InventaireService::champ(const QString& produitId, const QString& conditionnementNom) {
    return produitId + QLatin1Char('_') + conditionnementNom;
}

docdb::Map InventaireService::embeddedShop(const Boutique& shop) { return TransfertBoutiqueService::embeddedShop(shop.toJson()); }

// For example, with 30 in stock, 2 boxes of 12 and 5 of a packaging without base unit give 2 * 12
// + 5 = 29: the line goes from 30 to 29 and keeps the packaging counts 2 and 5, not the units.
docdb::Array InventaireService::lignesFromChamps(const std::vector<Produit>& produits, const QuantiteMap& previous,
                                                 const QHash<QString, QString>& champs) {
    // Looked up by id: a count of a whole shop has thousands of products and as many quantities.
    QHash<QString, qint64> before;
    before.reserve(qsizetype(previous.size()));
    // When an id is repeated, its first quantity is kept.
    for (const auto& [id, q] : previous)
        if (!before.contains(id)) before.insert(id, q);
    docdb::Array lignes;
    lignes.reserve(produits.size());
    for (const Produit& p : produits) {
        qint64 counted = 0;
        docdb::Map parConditionnement;
        for (const docdb::Value& v : p.conditionnements) {
            if (!v.isMap()) continue;
            const docdb::Map c = v.toMap();
            const QString nom = records::textForm(c.value(ConditionnementKeys::nom)).value_or(QString());
            const qint64 n = inventaireChampCount(champs, champ(p.id, nom));
            if (n < 1) continue;
            parConditionnement.insert(nom, n);
            // A box of 12 counted 2 is 24 units; a pallet of boxes counts its "total_unite".
            counted += n * (inventaireHasUniteBase(c) ? Panier::unitesParConditionnement(c) : 1);
        }
        // The bare product field is read only when there is no packaging at all; a product whose
        // packagings are all left blank counts 0.
        if (p.conditionnements.empty()) counted = inventaireChampCount(champs, champ(p.id));
        // Every product passed in gets a line, counted or not: one with 30 in stock and nothing
        // typed is recorded as going from 30 to 0. The clamp turns a typed "-4" into 0.
        lignes.push_back(docdb::Value(docdb::Map{{InventaireKeys::produit, docdb::Value(InventaireLignes::produit(p))},
                                                 {InventaireKeys::ancienStock, before.value(p.id, 0)},
                                                 {InventaireKeys::nouveauStock, std::max<qint64>(0, counted)},
                                                 {InventaireKeys::conditionnements, docdb::Value(parConditionnement)}}));
    }
    return lignes;
}

// The arguments are taken by value because the coroutine goes on after its first wait, when the
// caller's objects may be gone. The service itself must outlive the task, since its clock and
// committer are used after that wait.
QCoro::Task<void> InventaireService::save(Boutique shop, EmplacementStock emplacement, std::optional<QString> note,
                                          std::vector<Produit> produits, QHash<QString, QString> champs) const {
    const std::optional<Utilisateur> user = s_.session.user();
    if (!user || !InventaireRights::peutCompter(s_.session)) throw StockError(InventaireErrors::accessDenied);
    // This check is also what makes reading the warehouse id further down valid.
    if (!emplacement.isRayon() && emplacement.entrepotId.value_or(QString()).isEmpty())
        throw StockError(InventaireErrors::selectWarehouse);
    if (produits.empty()) throw StockError(InventaireErrors::noLines);

    auto reading = EntrepotStockService::qtysForProduits(shop.id, emplacement, produits, s_.db, s_.guard);
    const QuantiteMap previous = co_await reading;
    const docdb::Array lignes = lignesFromChamps(produits, previous, champs);

    // One reading of the clock serves both the date and the day key, so a save around midnight
    // cannot give them different days.
    const QDateTime now = s_.clock.now().toLocalTime();
    // A note of spaces only counts as none; any other is kept as typed, outer spaces included.
    const std::optional<QString> kept = note && !note->trimmed().isEmpty() ? note : std::nullopt;
    // The count can already be marked as applied because it is written in one batch with its
    // corrections. Its date comes from the app's clock, the time of application from the server.
    docdb::Map doc{{InventaireKeys::date, docdb::Value(now)},
                   {InventaireKeys::dateOnly, Inventaire::dayKey(now)},
                   {InventaireKeys::note, records::nullable(kept)},
                   {InventaireKeys::lignes, docdb::Value(lignes)},
                   {InventaireKeys::boutique, docdb::Value(embeddedShop(shop))},
                   {InventaireKeys::utilisateur, docdb::Value(user->toJson())},
                   {InventaireKeys::status, InventaireKeys::synced},
                   {InventaireKeys::stockApplied, true},
                   {InventaireKeys::stockAppliedAt, docdb::FieldValue::serverTimestamp()},
                   {InventaireKeys::emplacement, docdb::Value(emplacement.toJson())}};
    if (!emplacement.isRayon()) {
        doc.insert(InventaireKeys::entrepotId, *emplacement.entrepotId);
        doc.insert(InventaireKeys::entrepot, docdb::Map{{InventaireKeys::id, *emplacement.entrepotId},
                                                        {InventaireKeys::entrepotNom, records::nullable(emplacement.entrepotNom)}});
    }
    auto applying = EntrepotStockService::applyInventaireDeltas(s_.db, s_.guard, committer_, shop.id, emplacement, doc, lignes);
    co_await applying;
}

QCoro::Task<Inventaire> InventaireService::withAllLines(docdb::Database db, WriteGuardService& guard, Inventaire inventaire) {
    // Below 1 there are no further documents, so the lines held are already complete.
    if (inventaire.lignesDocuments < 1) co_return inventaire;
    const docdb::Map held{{InventaireKeys::lignes, docdb::Value(inventaire.lignes)}, {InventaireKeys::lignesDocuments, inventaire.lignesDocuments}};
    auto reading = InventaireLignes::read(guard, db.collection(InventaireKeys::collection).doc(inventaire.id), held);
    inventaire.lignes = co_await reading;
    // With the lines now all in memory, 0 makes a second call return at once instead of reading
    // them again.
    inventaire.lignesDocuments = 0;
    inventaire.nombreLignes = qint64(inventaire.lignes.size());
    co_return inventaire;
}

QCoro::Task<void> InventaireService::remove(Inventaire inventaire) const {
    if (!InventaireRights::peutSupprimer(s_.session)) throw StockError(InventaireErrors::accessDenied);
    const docdb::DocumentReference ref = s_.db.collection(InventaireKeys::collection).doc(inventaire.id);
    auto reading = getDocOfflineSafe(s_.guard, ref);
    const docdb::DocumentSnapshot stored = co_await reading;
    if (!stored.exists()) {
        qCInfo(lcInventaireService) << "inventory" << inventaire.id << "already deleted";
        co_return;
    }
    // What is reversed is what the stored count says, not a copy the list may hold.
    const docdb::Map data = stored.data();
    auto readingLines = InventaireLignes::read(s_.guard, ref, data);
    const docdb::Array lignes = co_await readingLines;
    // A stored count without a place is reversed on the shop floor.
    const std::optional<docdb::Map> place = records::optionalMap(data, InventaireKeys::emplacement);
    const EmplacementStock emplacement = place ? EmplacementStock::fromJson(*place) : EmplacementStock::rayon();
    // The stored shop comes first; the one of the inventory passed in serves only when the
    // document has none.
    const docdb::Map shopMap = records::optionalMap(data, InventaireKeys::boutique).value_or(inventaire.boutique);
    const QString boutiqueId = records::textForm(shopMap.value(BoutiqueKeys::id)).value_or(QString());

    LedgerBatch ledger(s_.db, deleteTag);
    // Refused by the store once the document is gone, so two deletions reverse it once.
    ledger.update(ref, docdb::Map{{InventaireKeys::suppressionAt, docdb::FieldValue::serverTimestamp()}});
    // The change is undone, not the old quantity put back: a line from 30 to 24 took 6 away, so 6
    // are added to whatever is there now.
    auto queueing = EntrepotStockService::queueInventaireDeltas(ledger, boutiqueId, emplacement, lignes, -1, s_.guard);
    co_await queueing;
    // Its further lines before it: the shared server checks each by the count it is under.
    for (const docdb::DocumentReference& part : InventaireLignes::partsOf(ref, data)) ledger.remove(part);
    ledger.remove(ref);
    // The number of writes is known only once everything is queued. Throwing here leaves the stock
    // and the count as they were, since nothing has been committed.
    if (ledger.size() > docdb::WriteBatch::kMaxWrites) throw StockError(StockErrors::inventoryTooLarge);
    auto committing = ledger.commitTellingWhy(committer_);
    const BatchRefusal refusal = co_await committing;
    if (!refusal) co_return;
    // The document went between the read above and the commit. The whole batch is refused with it,
    // so the corrections are not reversed a second time and the deletion counts as done.
    if (dorvik::hasCode(refusal.error, dorvik::Code::NotFound)) {
        qCInfo(lcInventaireService) << "inventory" << inventaire.id << "deleted by another device first";
        co_return;
    }
    throw StockError(InventaireErrors::batchFailed);
}
