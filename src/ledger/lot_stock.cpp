/*
 * Keeps a product's lots in step with its stock entries and exits, through writes queued in the
 * caller's batch. An entry finds its lot by an id built from shop, product, lot number and expiry,
 * so the same lot taken in twice lands on one document. An exit reads the lots still in stock,
 * plans what to take from each in memory, and reports the earliest expiry left.
 * prochainePeremptionField turns that report into the field the product's own update carries.
 */
#include "ledger/lot_stock.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "ledger/lot_keys.h"
#include "ledger/stock_write.h"

#include <algorithm>
#include <tuple>

namespace {
QString safeIdPart(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!keep) c = QLatin1Char('_');
    }
    return out;
}

// What an exit reads of a lot; the stock area's record reads the rest.
struct Lot {
    QString id;
    QString numeroLot;
    QString datePeremption;
    qint64 quantite = 0;
};

// A missing lot number or date becomes an empty string, which sorts ahead of any other text in the
// exit's order.
Lot lotOf(const docdb::DocumentSnapshot& doc) {
    const docdb::Map& m = doc.data();
    return Lot{doc.id(), records::textForm(m.value(LotKeys::numeroLot)).value_or(QString()),
               records::textForm(m.value(LotKeys::datePeremption)).value_or(QString()),
               StockWrite::parseQty(m.value(LotKeys::quantite))};
}
}  // namespace

namespace LotProduit {

// The separator is itself replaced: shop "s1", product "p1", lot "L 2" and expiry "2030-01-31"
// give "s1_p1_L_2_2030-01-31". Changing the order of the parts would make later entries miss the
// lots already stored.
QString docIdFor(const QString& boutiqueId, const QString& datePeremption, const QString& numeroLot,
                 const QString& produitId) {
    const QChar sep = QLatin1Char('|');
    return safeIdPart(boutiqueId + sep + produitId + sep + numeroLot + sep + datePeremption);
}

// Dates are compared as text, which follows the calendar only when they are written year first
// with padded months and days: "2030-03-01" comes before "2030-12-31".
QString prochaineApresEntree(const std::optional<QString>& courante, const QString& datePeremption) {
    if (courante && !courante->isEmpty()) return std::min(*courante, datePeremption);
    return datePeremption;
}

std::optional<QString> applyEntree(const std::optional<QString>& prochaineCourante, docdb::WriteBatch& batch,
                                   const QString& boutiqueId, const QString& datePeremption,
                                   const std::optional<QString>& entrepriseId, const QString& numeroLot,
                                   const QString& produitId, const std::optional<QString>& produitNom,
                                   qint64 quantite, docdb::Database db) {
    if (quantite < 1) return std::nullopt;
    // The same cleaned number goes into both the id and the field, so " A1 " and "A1" top up one
    // lot, and blank numbers share one lot per expiry.
    const QString numero = numeroLot.trimmed().isEmpty() ? LotKeys::sansLot : numeroLot.trimmed();
    docdb::Map data{{LotKeys::boutiqueId, boutiqueId}, {LotKeys::produitId, produitId}};
    // An absent name or company is left out rather than written as null, so the merge keeps what
    // the lot already holds.
    if (produitNom) data.insert(LotKeys::produitNom, *produitNom);
    if (entrepriseId) data.insert(LotKeys::entrepriseId, *entrepriseId);
    data.insert(LotKeys::numeroLot, numero);
    data.insert(LotKeys::datePeremption, datePeremption);
    // An increment lets entries add up: 10 and then 5 on the same lot make 15.
    data.insert(LotKeys::quantite, docdb::FieldValue::increment(quantite));
    data.insert(LotKeys::updatedAt, docdb::FieldValue::serverTimestamp());
    batch.set(db.collection(LotKeys::collection).doc(docIdFor(boutiqueId, datePeremption, numero, produitId)), data,
              docdb::SetOptions{true, std::nullopt});
    return prochaineApresEntree(prochaineCourante, datePeremption);
}

docdb::Query queryActiveByProduit(const QString& boutiqueId, const QString& produitId, docdb::Database db) {
    return db.collection(LotKeys::collection)
        .where(LotKeys::boutiqueId, docdb::Filter::Op::Eq, boutiqueId)
        .where(LotKeys::produitId, docdb::Filter::Op::Eq, produitId)
        .where(LotKeys::quantite, docdb::Filter::Op::Gt, 0);
}

// Example: lots of 4 (January) and 10 (March) with an exit of 6 give up 4 and 2, and March, with 8
// left, is the next expiry. The plan rests on the stored quantities, not on what the batch already
// holds, so a product's exits belong in one call.
QCoro::Task<Consommation> consumeFefo(docdb::WriteBatch& batch, QString boutiqueId, QString produitId,
                                      qint64 quantite, docdb::Database db, WriteGuardService& guard) {
    if (quantite < 1) co_return Consommation{true, std::nullopt};
    std::optional<docdb::QuerySnapshot> snap;
    try {
        snap = co_await getQueryOfflineSafe(guard, queryActiveByProduit(boutiqueId, produitId, db));
    } catch (const std::exception&) {
        // A failed read does not stop the exit: the caller can still move the product's stock, and
        // lotsRead tells it to leave the next expiry alone.
        co_return Consommation{false, std::nullopt};
    }
    // Each lot's quantite is what remains of it as the plan takes from it.
    std::vector<Lot> lots;
    for (const docdb::DocumentSnapshot& doc : snap->docs()) lots.push_back(lotOf(doc));
    std::sort(lots.begin(), lots.end(), [](const Lot& a, const Lot& b) {
        return std::tie(a.datePeremption, a.numeroLot, a.id) < std::tie(b.datePeremption, b.numeroLot, b.id);
    });
    qint64 reste = quantite;
    for (Lot& lot : lots) {
        // When the lots hold less than the exit, the loop ends with the remainder untaken and the
        // result does not mention it.
        if (reste <= 0) break;
        // The floor at 0 keeps a negative quantity from adding to the lot and to the remainder.
        const qint64 pris = std::max<qint64>(0, std::min(lot.quantite, reste));
        batch.update(db.collection(LotKeys::collection).doc(lot.id),
                     docdb::Map{{LotKeys::quantite, docdb::FieldValue::increment(-pris)},
                                {LotKeys::updatedAt, docdb::FieldValue::serverTimestamp()}});
        lot.quantite -= pris;
        reste -= pris;
    }
    Consommation out{true, std::nullopt};
    // Looks at what the plan left, so the lots just emptied no longer count towards the next
    // expiry.
    for (const Lot& lot : lots)
        if (lot.quantite > 0 && (!out.prochaine || lot.datePeremption < *out.prochaine)) out.prochaine = lot.datePeremption;
    co_return out;
}

std::optional<docdb::Map> prochainePeremptionField(const Consommation& c) {
    if (!c.lotsRead) return std::nullopt;
    const QString key = QStringLiteral("prochaine_peremption");
    if (c.prochaine && !c.prochaine->isEmpty()) return docdb::Map{{key, *c.prochaine}};
    return docdb::Map{{key, docdb::FieldValue::deleteField()}};
}

}  // namespace LotProduit
