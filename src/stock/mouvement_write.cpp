/*
 * Turns a movement draft into lot changes, stock deltas and one journal document, all gathered in
 * a single batch that is committed at the end. The lines are filtered first, so a draft with
 * nothing to move stops before a batch exists. Each kept line then touches its lots where expiry
 * is tracked and yields a signed delta; the deltas are queued after the loop and the journal
 * document after them. The stored lines and the deltas skip the same lines, which keeps the
 * journal and the stock in step.
 */
#include "stock/mouvement_write.h"

#include "catalogue/produit_keys.h"
#include "clock/clock.h"
#include "errors/error.h"
#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "session/entreprise_keys.h"
#include "ledger/lot_keys.h"
#include "ledger/lot_stock.h"
#include "stock/mouvement.h"
#include "stock/mouvement_keys.h"
#include "ledger/stock_applied_keys.h"
#include "ledger/stock_write.h"

using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// The shop as stored in a movement: never its service credentials.
Map withoutSecrets(Map shop) {
    // Works on the by-value copy, so the draft's own shop keeps these keys. They are removed by
    // name, so a new credential field must be added here to stay out of the journal.
    for (const char* key : {"djomy_client_secret", "token", "whatsapp_api_key"}) shop.remove(QString::fromLatin1(key));
    return shop;
}

// Local time as the journal stores and compares it: YYYY-MM-DD HH:MM:SS.mmm.
QString dateText(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")); }

bool shopTracksExpiry(const MouvementDraft& d) { return d.boutique.value(BoutiqueKeys::suivrePeremption) == Value(true); }

}  // namespace

namespace MouvementWrite {

// A type other than this one makes write() treat the movement as an exit and lower the stock.
bool isEntry(const MouvementDraft& draft) { return draft.typeMouvement == Mouvement::entree; }

bool tracksExpiry(const MouvementDraft& draft, const Produit& p) {
    return shopTracksExpiry(draft) && p.suivreStock && p.suivrePeremption;
}

Array storedLines(const MouvementDraft& draft) {
    Array lignes;
    for (const MouvementDraft::Ligne& l : draft.lignes) {
        // write() repeats this test before it queues a delta. The two must stay the same, or the
        // journal would list units that the stock never moved.
        if (l.quantite <= 0 || l.produit.id.isEmpty()) continue;
        Map line{{MouvementKeys::id, l.produit.id}, {MouvementKeys::produit, l.produit.toJson()}, {MouvementKeys::stock, l.quantite}};
        // An exit's lot is not stored even when the line has one, because consumeLots() is given
        // only a product and a quantity, not a lot.
        if (l.lot && isEntry(draft) && tracksExpiry(draft, l.produit))
            line.insert(MouvementKeys::lot, Map{{LotKeys::numeroLot, l.lot->numeroLot}, {LotKeys::datePeremption, l.lot->datePeremption}});
        lignes.push_back(line);
    }
    return lignes;
}

QCoro::Task<bool> write(MouvementDraft draft, docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                        LedgerCommitter committer) {
    const Array lignes = storedLines(draft);
    // A draft whose lines are all 0 or lack a product id ends here, before any lot is read or
    // queued.
    if (lignes.empty()) throw dorvik::Error(QStringLiteral("invalid-argument"), QStringLiteral("no_movement_line"));
    const QString shopId = records::textForm(draft.boutique.value(BoutiqueKeys::id)).value_or(QString());
    std::optional<QString> entrepriseId;
    if (const Value e = draft.boutique.value(BoutiqueKeys::entreprise); e.isMap())
        entrepriseId = records::textForm(e.toMap().value(EntrepriseKeys::id));
    const bool entry = isEntry(draft);
    LedgerBatch ledger(db, commitTag);
    std::vector<StockDelta> deltas;
    QStringList ids;
    for (const MouvementDraft::Ligne& l : draft.lignes) {
        const Produit& p = l.produit;
        if (l.quantite <= 0 || p.id.isEmpty()) continue;
        std::optional<Map> extra;
        // Without a shop id the lots are skipped, but the stock delta below is still queued.
        if (!shopId.isEmpty() && tracksExpiry(draft, p)) {
            if (entry) {
                if (l.lot && !l.lot->datePeremption.isEmpty()) {
                    const std::optional<QString> next = ledger.addLotEntry(
                        p.prochainePeremption, shopId, l.lot->datePeremption, entrepriseId, l.lot->numeroLot, p.id, p.nom,
                        l.quantite);
                    // A date becomes the product's next expiry; no date or an empty one deletes
                    // the field instead of storing an empty text.
                    if (next && !next->isEmpty()) extra = Map{{ProduitKeys::prochainePeremption, *next}};
                    else extra = Map{{ProduitKeys::prochainePeremption, docdb::FieldValue::deleteField()}};
                }
            } else {
                QCoro::Task<LotProduit::Consommation> consume = ledger.consumeLots(shopId, p.id, l.quantite, guard);
                const LotProduit::Consommation c = co_await consume;
                extra = LotProduit::prochainePeremptionField(c);
            }
        }
        // The quantity is above 0 here, so the sign comes from the type alone: 5 units give 5 on
        // an entry and -5 on an exit. Two lines of one product give two deltas, but its id is
        // listed once.
        deltas.push_back(StockDelta{p.id, entry ? l.quantite : -l.quantite, extra, true});
        if (!ids.contains(p.id)) ids << p.id;
    }
    QCoro::Task<void> queue = ledger.addStock(std::move(deltas), guard);
    co_await queue;

    Array produitIds;
    for (const QString& id : ids) produitIds.push_back(id);
    Map doc{{MouvementKeys::date, dateText(clock.now())},
            {MouvementKeys::typeMouvement, draft.typeMouvement},
            {MouvementKeys::boutique, withoutSecrets(draft.boutique)},
            {MouvementKeys::note, draft.note},
            {MouvementKeys::lignes, lignes},
            {MouvementKeys::produitIds, produitIds},
            {MouvementKeys::status, QStringLiteral("synced")},
            {StockAppliedKeys::applied, true},
            {StockAppliedKeys::at, docdb::FieldValue::serverTimestamp()}};
    if (shopTracksExpiry(draft)) doc.insert(MouvementKeys::suivrePeremption, true);
    ledger.set(db.collection(MouvementKeys::collection).doc(), doc);
    QCoro::Task<bool> committing = ledger.commit(committer);
    co_return co_await committing;
}

}  // namespace MouvementWrite
