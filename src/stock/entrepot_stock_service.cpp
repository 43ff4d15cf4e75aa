/*
 * Each operation here follows the same path: raw line maps are read into typed lines or counts,
 * summed per product or per warehouse row, compared with what is stored, and queued into a
 * LedgerBatch. Shop-floor changes are gathered in a QuantiteMap for addStock. Warehouse changes go
 * through EntrepotDeltas and flush, except inventory corrections, which queue their rows
 * themselves because they limit a shortfall instead of refusing it. The commit functions own their
 * batch and commit it last, so an exception on the way leaves the queued writes unsent. The queue
 * functions only fill the caller's batch, and that caller must commit it.
 */
#include "stock/entrepot_stock_service.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "ledger/ledger_batch.h"
#include "ledger/stock_applied_keys.h"
#include "session/entreprise_keys.h"
#include "session/session_user_source.h"
#include "stock/emplacement_stock_keys.h"
#include "stock/inventaire_keys.h"
#include "stock/inventaire_lignes.h"
#include "stock/stock_error.h"
#include "stock/transfert_emplacement_keys.h"

namespace {
// One usable line of a transfer or stock-in. readLignes fills it only with a non-empty product id
// and a quantity of at least 1, so later code sums without testing again; nom is absent when the
// product map gives no text for it.
struct Ligne {
    QString produitId;
    std::optional<QString> nom;
    qint64 quantite = 0;
};

// A line without a product map, an id or a quantity above 0 is left out.
std::vector<Ligne> readLignes(const docdb::Array& lignes) {
    std::vector<Ligne> out;
    for (const docdb::Value& v : lignes) {
        if (!v.isMap()) continue;
        const docdb::Value produit = v.toMap().value(TransfertEmplacementKeys::produit);
        if (!produit.isMap()) continue;
        const QString id = records::textForm(produit.toMap().value(ProduitKeys::id)).value_or(QString());
        const qint64 q = StockWrite::parseQty(v.toMap().value(TransfertEmplacementKeys::quantite));
        if (id.isEmpty() || q <= 0) continue;
        out.push_back({id, records::textForm(produit.toMap().value(ProduitKeys::nom)), q});
    }
    return out;
}

// Callers come here only once isRayon has answered false. A warehouse location with a missing or
// empty id then stops the operation, before a row reference is built from it.
QString entrepotIdOf(const EmplacementStock& e) {
    if (!e.entrepotId || e.entrepotId->isEmpty())
        throw dorvik::Error(dorvik::Code::InvalidArgument, dorvik::kUnknownErrorKey,
                            QStringLiteral("warehouse location without a warehouse id"));
    return *e.entrepotId;
}

// Pending changes of warehouse rows, one per row, in the order first made.
struct EntrepotDelta {
    QString boutiqueId, produitId, entrepotId;
    qint64 change = 0;
    std::optional<QString> produitNom, entrepotNom;
};
// Merging matters because flush compares each delta with the stored quantity, which does not
// include changes still waiting in the batch. For a row holding 5, changes of -4 and -3 become one
// of -7 and are refused; kept apart, each would pass alone.
class EntrepotDeltas {
public:
    void add(const QString& boutiqueId, const QString& produitId, const QString& entrepotId, qint64 change,
             const std::optional<QString>& produitNom, const std::optional<QString>& entrepotNom) {
        // The key is the row's own document id, so two adds merge exactly when they would write
        // the same document.
        const QString key = StockEmplacement::docId(boutiqueId, entrepotId, produitId);
        auto it = index_.constFind(key);
        if (it == index_.constEnd()) {
            // The index keeps positions, not pointers, because deltas_ may move its elements when
            // it grows. The size before push_back is the position of the new element.
            index_.insert(key, deltas_.size());
            deltas_.push_back({boutiqueId, produitId, entrepotId, change, produitNom, entrepotNom});
            return;
        }
        EntrepotDelta& d = deltas_[size_t(*it)];
        d.change += change;
        // The quantities add up but the names do not: those of the latest add replace the earlier
        // ones.
        d.produitNom = produitNom;
        d.entrepotNom = entrepotNom;
    }
    bool empty() const { return deltas_.empty(); }
    const std::vector<EntrepotDelta>& all() const { return deltas_; }

private:
    std::vector<EntrepotDelta> deltas_;
    QHash<QString, qsizetype> index_;
};

// An existing row moves by an increment (renaming the product when known); a new row is set
// whole, and only when something positive arrives.
void queueRowChange(LedgerBatch& ledger, const docdb::DocumentReference& ref, bool exists, qint64 change,
                    const EntrepotDelta& d) {
    // Without a usable name, an existing row keeps the name and search terms it has, and a new row
    // gets no search terms.
    const bool named = d.produitNom && !d.produitNom->isEmpty();
    if (exists) {
        docdb::Map update{{EmplacementStockKeys::quantite, docdb::FieldValue::increment(change)}, {EmplacementStockKeys::updatedAt, docdb::FieldValue::serverTimestamp()}};
        if (named) {
            update.insert(EmplacementStockKeys::produitNom, *d.produitNom);
            // The search terms are derived from the name, so both are written in the same update
            // and stay in step.
            update.insert(SearchTerms::searchTermeKey, StockEmplacement::searchTerms(*d.produitNom));
        }
        ledger.update(ref, update);
        return;
    }
    // With no row there is nothing to take from. An inventory correction limited to 0 on a missing
    // row ends here and creates no empty row.
    if (change < 1) return;
    docdb::Map row{{EmplacementStockKeys::produitId, d.produitId},
                   {EmplacementStockKeys::boutiqueId, d.boutiqueId},
                   {EmplacementStockKeys::entrepotId, d.entrepotId},
                   {EmplacementStockKeys::produitNom, records::nullable(d.produitNom)},
                   {EmplacementStockKeys::entrepotNom, records::nullable(d.entrepotNom)},
                   {EmplacementStockKeys::quantite, change}};
    // The terms are added only for a real name, while produitNom itself is stored even when it is
    // null.
    if (named) row.insert(SearchTerms::searchTermeKey, StockEmplacement::searchTerms(*d.produitNom));
    row.insert(EmplacementStockKeys::updatedAt, docdb::FieldValue::serverTimestamp());
    ledger.set(ref, row);
}

// Rows read one after the other; a decrease past what a row holds refuses the whole batch.
QCoro::Task<void> flush(LedgerBatch& ledger, const EntrepotDeltas& deltas, docdb::Database db,
                        WriteGuardService& guard) {
    // Refusing on a later row also drops the changes queued for earlier ones, because the
    // exception leaves before the caller commits.
    for (const EntrepotDelta& d : deltas.all()) {
        const auto ref = StockEmplacement::ref(d.boutiqueId, d.entrepotId, d.produitId, db);
        const docdb::DocumentSnapshot row = co_await getDocOfflineSafe(guard, ref);
        // A missing row counts as 0, so a decrease on it is refused and an increase creates it.
        const qint64 held = row.exists() ? StockWrite::parseQty(row.data().value(EmplacementStockKeys::quantite)) : 0;
        const qint64 after = held + d.change;
        if (d.change < 0 && after < 0) throw StockError(StockErrors::insufficientSource);
        // The new total is turned back into a difference because queueRowChange writes increments.
        // With 8 held and a change of -3, after is 5 and the increment is 5 - 8 = -3.
        queueRowChange(ledger, ref, row.exists(), std::max<qint64>(0, after) - held, d);
    }
}

// Turns a false result into an exception, so a caller that gets past this await knows the batch
// was accepted.
QCoro::Task<void> commitOrFail(LedgerBatch& ledger, const LedgerCommitter& committer) {
    if (!co_await ledger.commit(committer)) throw StockError(StockErrors::batchFailed);
}

// The text is local time to the millisecond and carries no zone offset.
QString localIsoNow(const platform::Clock& clock) {
    return clock.now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// An absent warehouse id equals an empty one, so two shop-floor locations without ids are the same
// place. Names are not compared: a renamed warehouse is still the same one.
bool samePlace(const EmplacementStock& a, const EmplacementStock& b) {
    return a.type == b.type && a.entrepotId.value_or(QString()) == b.entrepotId.value_or(QString());
}
}  // namespace

namespace EntrepotStockService {

// The ids and the location are taken by value so that they live in the coroutine across its
// awaits. guard is a reference and must outlive the task.
QCoro::Task<qint64> qtyAtEmplacement(QString boutiqueId, EmplacementStock emplacement, QString produitId,
                                     docdb::Database db, WriteGuardService& guard) {
    if (emplacement.isRayon()) {
        const docdb::DocumentSnapshot p = co_await getDocOfflineSafe(guard, db.collection(ProduitKeys::collection).doc(produitId));
        co_return p.exists() ? StockWrite::parseQty(p.data().value(ProduitKeys::stock)) : 0;
    }
    co_return co_await StockEmplacement::readQty(boutiqueId, entrepotIdOf(emplacement), produitId, db, guard);
}

QCoro::Task<QuantiteMap> qtysForProduits(QString boutiqueId, EmplacementStock emplacement, std::vector<Produit> produits,
                                         docdb::Database db, WriteGuardService& guard) {
    if (emplacement.isRayon()) {
        // Read now, not as the caller loaded them: another till may have sold since.
        std::vector<QCoro::Task<docdb::DocumentSnapshot>> reads;
        // Every read is requested before the first one is awaited, so they can overlap instead of
        // waiting for each other.
        reads.reserve(produits.size());
        for (const Produit& p : produits) reads.push_back(getDocOfflineSafe(guard, db.collection(ProduitKeys::collection).doc(p.id)));
        QuantiteMap out;
        for (size_t i = 0; i < produits.size(); ++i) {
            // Awaiting by index keeps reads[i] paired with produits[i], whichever read finishes
            // first. The result has one entry per product given, in the same order.
            const docdb::DocumentSnapshot snap = co_await std::move(reads[i]);
            out.emplace_back(produits[i].id, snap.exists() ? StockWrite::parseQty(snap.data().value(ProduitKeys::stock)) : produits[i].stock);
        }
        co_return out;
    }
    QStringList ids;
    for (const Produit& p : produits) ids << p.id;
    co_return co_await StockEmplacement::readQtysForProduits(boutiqueId, entrepotIdOf(emplacement), ids, db, guard);
}

// The cheap refusals come first, then the source check that can name the short product, then the
// queueing. The source is checked in full before anything is queued.
QCoro::Task<void> commitTransfert(StockSources sources, Utilisateur user, Boutique shop, EmplacementStock destination,
                                  docdb::Array lignes, std::optional<QString> note, EmplacementStock source) {
    const docdb::Database& db = sources.db;
    if (!user.can(UserAction::transfererEntrepot, sources.session.roles())) throw StockError(StockErrors::accessDenied);
    if (samePlace(source, destination)) throw StockError(StockErrors::sameLocation);
    const std::vector<Ligne> lines = readLignes(lignes);

    // Two lines of one product draw on the same stock: the source must hold their sum.
    QuantiteMap requested;
    QHash<QString, QString> names;
    for (const Ligne& l : lines) {
        // With 5 available, lines of 4 and 3 would each fit alone, but their sum of 7 is refused.
        StockWrite::addQuantite(requested, l.produitId, l.quantite);
        // Used only in the refusal message: the first line's name for a product is kept, or its id
        // if that line has none.
        if (!names.contains(l.produitId)) names.insert(l.produitId, l.nom.value_or(l.produitId));
    }
    for (const auto& [id, wanted] : requested) {
        // This read serves the detailed message. For a warehouse source, flush reads the row again
        // and refuses with insufficientSource if it has dropped in the meantime.
        const qint64 available = co_await qtyAtEmplacement(shop.id, source, id, db, sources.guard);
        if (wanted > available)
            throw StockError(StockErrors::insufficient, {{QStringLiteral("product"), names.value(id)},
                                                          {QStringLiteral("available"), QString::number(available)},
                                                          {QStringLiteral("requested"), QString::number(wanted)}});
    }

    LedgerBatch ledger(db, QStringLiteral("entrepotStock.transfert"));
    QuantiteMap floor;
    EntrepotDeltas rows;
    for (const Ligne& l : lines) {
        // Each line is entered twice, once negative for the source and once positive for the
        // destination. Moving 3 from the shop floor to a warehouse puts -3 in floor and +3 in
        // rows; between two warehouses, both entries go to rows under different keys.
        if (source.isRayon()) StockWrite::addQuantite(floor, l.produitId, -l.quantite);
        else rows.add(shop.id, l.produitId, entrepotIdOf(source), -l.quantite, l.nom, source.entrepotNom);
        if (destination.isRayon()) StockWrite::addQuantite(floor, l.produitId, l.quantite);
        else rows.add(shop.id, l.produitId, entrepotIdOf(destination), l.quantite, l.nom, destination.entrepotNom);
    }
    // Both are empty only when readLignes kept no line. Refusing here prevents a transfer document
    // that moves nothing.
    if (floor.empty() && rows.empty()) throw StockError(StockErrors::empty);
    if (!floor.empty()) co_await ledger.addStock(floor, sources.guard);
    co_await flush(ledger, rows, db, sources.guard);

    // A user without a company, or whose company has no readable id, gives an empty string rather
    // than null.
    const QString entrepriseId =
        user.entreprise ? records::textForm(user.entreprise->value(EntrepriseKeys::id)).value_or(QString()) : QString();
    // The document joins the batch that moves the stock, with its applied flag already true. The
    // lines are stored as received, not rebuilt from the parsed ones.
    ledger.set(db.collection(TransfertEmplacementKeys::collection).doc(),
               docdb::Map{{TransfertEmplacementKeys::date, localIsoNow(sources.clock)},
                          {TransfertEmplacementKeys::entrepriseId, entrepriseId},
                          {TransfertEmplacementKeys::boutique, shop.toJson()},
                          {TransfertEmplacementKeys::emplacementSrc, source.toJson()},
                          {TransfertEmplacementKeys::emplacementDest, destination.toJson()},
                          {TransfertEmplacementKeys::lignes, lignes},
                          {TransfertEmplacementKeys::note, records::nullable(note)},
                          {TransfertEmplacementKeys::status, QStringLiteral("confirme")},
                          {StockAppliedKeys::applied, true},
                          {StockAppliedKeys::at, docdb::FieldValue::serverTimestamp()},
                          {TransfertEmplacementKeys::utilisateur, user.toJson()}});
    co_await commitOrFail(ledger, LedgerCommitter(sources.guard));
}

QCoro::Task<void> commitAjoutManuel(StockSources sources, Utilisateur user, Boutique shop, QString entrepotId,
                                    QString entrepotNom, docdb::Array lignes) {
    if (!user.can(UserAction::gererEntrepot, sources.session.roles())) throw StockError(StockErrors::accessDenied);
    QuantiteMap perProduct;
    QHash<QString, QString> names;
    for (const Ligne& l : readLignes(lignes)) {
        StockWrite::addQuantite(perProduct, l.produitId, l.quantite);
        // Here a later line's name replaces an earlier one for the same product, whereas
        // commitTransfert keeps the first.
        names.insert(l.produitId, l.nom.value_or(l.produitId));
    }
    // Tested before the batch is made, so lines that were all left out are reported as empty
    // rather than committed as nothing.
    if (perProduct.empty()) throw StockError(StockErrors::empty);
    docdb::Map quantites;
    for (const auto& [id, q] : perProduct) quantites.insert(id, q);
    LedgerBatch ledger(sources.db, QStringLiteral("entrepotStock.ajoutManuel"));
    // Factor 1 adds the quantities. The function only queues, so the commit below is still needed.
    co_await queueReceptionDeltas(ledger, shop.id, quantites, entrepotId, entrepotNom, names, 1, sources.db, sources.guard);
    co_await commitOrFail(ledger, LedgerCommitter(sources.guard));
}

// The sign comes from factor alone: a quantity of 5 is +5 on reception and -5 on cancellation. If
// the row now holds only 3, the cancellation is refused by flush, not cut down to 3.
QCoro::Task<void> queueReceptionDeltas(LedgerBatch& ledger, QString boutiqueId, docdb::Map quantites,
                                       QString entrepotId, QString entrepotNom, QHash<QString, QString> noms,
                                       qint64 factor, docdb::Database db, WriteGuardService& guard) {
    EntrepotDeltas rows;
    for (const auto& [produitId, value] : quantites) {
        const qint64 q = StockWrite::parseQty(value);
        if (q == 0 || produitId.isEmpty()) continue;
        // A product missing from noms passes no name, which leaves the name of an existing row
        // alone.
        const auto nom = noms.contains(produitId) ? std::optional<QString>(noms.value(produitId)) : std::nullopt;
        rows.add(boutiqueId, produitId, entrepotId, factor * q, nom, entrepotNom);
    }
    co_await flush(ledger, rows, db, guard);
}

// Works in two passes: the lines become signed differences first, then these are queued by the
// rule of the location, summed for the shop floor or row by row for a warehouse.
QCoro::Task<void> queueInventaireDeltas(LedgerBatch& ledger, QString boutiqueId, EmplacementStock emplacement,
                                        docdb::Array lignes, qint64 factor, WriteGuardService& guard) {
    const docdb::Database& db = ledger.db();
    struct Compte {
        QString produitId;
        std::optional<QString> nom;
        qint64 change;
    };
    std::vector<Compte> comptes;
    for (const docdb::Value& v : lignes) {
        if (!v.isMap()) continue;
        const docdb::Map& l = v.toMap();
        const docdb::Value produit = l.value(InventaireKeys::produit);
        const docdb::Map p = produit.isMap() ? produit.toMap() : docdb::Map();
        const QString id = records::textForm(p.value(ProduitKeys::id)).value_or(QString());
        if (id.isEmpty()) continue;
        const qint64 before = StockWrite::parseQty(l.value(InventaireKeys::ancienStock));
        // A count below 0 is taken as 0, so a correction cannot aim under an empty shelf.
        const qint64 counted = std::max<qint64>(0, StockWrite::parseQty(l.value(InventaireKeys::nouveauStock)));
        // A line counted as recorded needs no correction and uses no write, even if the stock has
        // moved since.
        if (before == counted) continue;
        // Recorded 10 and counted 7 gives -3 with factor 1, and +3 with factor -1, which undoes
        // it.
        comptes.push_back({id, records::textForm(p.value(ProduitKeys::nom)), factor * (counted - before)});
    }

    if (emplacement.isRayon()) {
        QuantiteMap floor;
        for (const Compte& c : comptes) StockWrite::addQuantite(floor, c.produitId, c.change);
        // The limit applies to the summed map, not to the number of lines, and is tested before
        // addStock queues anything.
        if (floor.size() > size_t(kMaxInventoryFloorProducts)) throw StockError(StockErrors::inventoryTooLarge);
        if (!floor.empty()) co_await ledger.addStock(floor, guard);
        co_return;
    }
    // Tested after the lines are read but before any row is, and reported as selectWarehouse,
    // unlike the argument error of entrepotIdOf.
    if (!emplacement.entrepotId || emplacement.entrepotId->isEmpty()) throw StockError(StockErrors::selectWarehouse);
    const QString entrepotId = *emplacement.entrepotId;
    for (const Compte& c : comptes) {
        // Past the limit already: no more rows are read for a batch that will be refused.
        if (ledger.size() > docdb::WriteBatch::kMaxWrites) throw StockError(StockErrors::inventoryTooLarge);
        const auto ref = StockEmplacement::ref(boutiqueId, entrepotId, c.produitId, db);
        const docdb::DocumentSnapshot row = co_await getDocOfflineSafe(guard, ref);
        const qint64 held = row.exists() ? StockWrite::parseQty(row.data().value(EmplacementStockKeys::quantite)) : 0;
        // Sold since the count began: the row falls to 0 at most.
        const qint64 change = held + c.change < 0 ? -held : c.change;
        queueRowChange(ledger, ref, row.exists(), change,
                       EntrepotDelta{boutiqueId, c.produitId, entrepotId, change, c.nom, emplacement.entrepotNom});
    }
}

QCoro::Task<bool> applyInventaireDeltas(docdb::Database db, WriteGuardService& guard, LedgerCommitter committer,
                                        QString boutiqueId, EmplacementStock emplacement, docdb::Map inventaire,
                                        docdb::Array lignes, InventaireSave save) {
    // Repeats the test of queueInventaireDeltas so that a missing warehouse is refused before the
    // batch or the inventory document is prepared, even when no line needs a correction.
    if (!emplacement.isRayon() && (!emplacement.entrepotId || emplacement.entrepotId->isEmpty()))
        throw StockError(StockErrors::selectWarehouse);
    LedgerBatch ledger(db, save.tag);
    const docdb::CollectionReference inventaires = db.collection(InventaireKeys::collection);
    // Queued ahead of the corrections, so its writes already count in ledger.size() when the row
    // loop tests the limit.
    InventaireLignes::queue(ledger, save.documentId ? inventaires.doc(*save.documentId) : inventaires.doc(), std::move(inventaire),
                            lignes, save.documentId.has_value());
    auto queueing = queueInventaireDeltas(ledger, boutiqueId, emplacement, lignes, 1, guard);
    co_await queueing;
    // Still needed after the loop's own test, which runs before each row is added: a batch exactly
    // at the limit passes there and can end one write over. The shop-floor branch does not test
    // the batch size at all.
    if (ledger.size() > docdb::WriteBatch::kMaxWrites) throw StockError(StockErrors::inventoryTooLarge);
    auto committing = ledger.commitTellingWhy(committer);
    const BatchRefusal refusal = co_await committing;
    if (!refusal) co_return true;
    // With an id given, this error means the inventory was stored by an earlier attempt, so it is
    // answered with false instead of an exception. Any other refusal becomes batchFailed.
    if (save.documentId && dorvik::hasCode(refusal.error, dorvik::Code::AlreadyExists)) co_return false;
    throw StockError(StockErrors::batchFailed);
}

QCoro::Task<void> applyInventaireDeltas(StockSources sources, Boutique shop, EmplacementStock emplacement,
                                        docdb::Map inventaire, docdb::Array lignes) {
    // With no document id in the default save, the call either returns true or throws, so its
    // result tells nothing more and is dropped.
    auto applying = applyInventaireDeltas(sources.db, sources.guard, LedgerCommitter(sources.guard), shop.id, emplacement,
                                          std::move(inventaire), std::move(lignes));
    co_await applying;
}

}  // namespace EntrepotStockService
