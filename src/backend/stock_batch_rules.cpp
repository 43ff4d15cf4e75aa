/*
 * Checks a batch of document writes so that stock moves only as the documents written with it
 * explain. Each kind of document has a function that turns its content into an Effect, and
 * checkStockBatch sums these, what the documents say after the write less what they said before. A
 * second pass compares that sum with the change of each warehouse row and product in the batch.
 * The sum must be complete first, because a document may come after the product it explains. A
 * mismatch ends in refused, which doesn't return.
 */
#include "backend/stock_batch_rules.h"

#include "backend/access_rights.h"
#include "catalogue/produit_keys.h"
#include "docdb/doc_path.h"
#include "docdb/listeners.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "ledger/stock_applied_keys.h"
#include "ledger/stock_write.h"
#include "orders/commande_keys.h"
#include "orders/retour_defectueux_keys.h"
#include "stock/emplacement_stock.h"
#include "stock/emplacement_stock_keys.h"
#include "stock/inventaire_keys.h"
#include "stock/mouvement.h"
#include "stock/mouvement_keys.h"
#include "stock/transfert_boutique_keys.h"
#include "stock/transfert_emplacement_keys.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/livraison_fournisseur_keys.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace backend::access {

namespace {

using docdb::Map;
using docdb::Value;
using Doc = std::optional<Map>;

// A stored quantity as the tills read it: a whole number, a number truncated, a number in text.
qint64 qtyOf(const Value* v) {
    if (!v) return 0;
    if (v->isInt()) return v->toInt();
    double d = 0;
    if (v->isDouble()) d = v->toDouble();
    else if (v->isString()) d = v->toString().trimmed().toDouble();
    else return 0;
    // The bound keeps the cast inside qint64, where a larger double would be undefined behaviour.
    // So "-2.7" gives -2, while NaN, 1e19 or a text that is no number gives 0.
    if (!std::isfinite(d) || std::abs(d) >= 9.0e18) return 0;
    return qint64(std::trunc(d));
}

// A missing document counts as 0, so the change of a row just created is its whole quantity.
qint64 qtyAt(const Doc& doc, const QString& field) { return doc ? qtyOf(doc->findPath(field)) : 0; }

// Empty when the path is absent or its value has no text form. Such a result used as a key is then
// ignored by addTo.
QString textAt(const Map& m, const QString& dotted) {
    const Value* v = m.findPath(dotted);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

// Only a stored boolean true counts; a number or a text in its place reads as false.
bool trueAt(const Doc& doc, const QString& field) {
    const Value* v = doc ? doc->find(field) : nullptr;
    return v && v->isBool() && v->toBool();
}

bool applied(const Doc& doc) { return trueAt(doc, StockAppliedKeys::applied); }

docdb::Array linesOf(const Map& doc, const QString& field) {
    const Value v = doc.value(field);
    return v.isArray() ? v.toArray() : docdb::Array();
}

// What one document, as it stands, says it put into the stocks: products' shop-floor and
// after-sales stock, warehouse rows by their document id, and a shop's share of a transfer
// whose receiving products are found by name.
void addTo(QHash<QString, qint64>& to, const QString& key, qint64 n) {
    // Skipping zeros matters to Effect's comparison: a line of quantity 0 leaves no entry that
    // would make two equal effects differ.
    if (!key.isEmpty() && n != 0) to[key] += n;
}

// Signed amounts, positive for what goes in: floor and defaut by product id, rows by the row's
// document id, pool by the receiving shop's id.
struct Effect {
    QHash<QString, qint64> floor, defaut, rows, pool;
    bool operator==(const Effect&) const = default;
    // Called with 1 for a document as written and -1 for what it was. An order changed from 2 sold
    // to 5 adds -5, then takes away -2, leaving -3 on the floor.
    void add(const Effect& other, qint64 sign) {
        for (auto [to, from] : {std::pair{&floor, &other.floor}, std::pair{&defaut, &other.defaut}, std::pair{&rows, &other.rows},
                                std::pair{&pool, &other.pool}})
            for (auto it = from->cbegin(); it != from->cend(); ++it) addTo(*to, it.key(), sign * it.value());
    }
};

// Into the shop floor, or into the warehouse row of the place a document names.
void addAt(Effect& e, const Map& place, const QString& shop, const QString& produit, qint64 n) {
    // A place that names no warehouse counts as the shop floor. A row's key is built by docId from
    // shop, warehouse and product, and must equal the id in the row's path, by which
    // checkStockBatch looks it up.
    const EmplacementStock at = EmplacementStock::fromJson(place);
    if (at.isRayon() || at.entrepotId.value_or(QString()).isEmpty()) addTo(e.floor, produit, n);
    else addTo(e.rows, StockEmplacement::docId(shop, *at.entrepotId, produit), n);
}

Map mapAt(const Map& doc, const QString& field) {
    const Value v = doc.value(field);
    return v.isMap() ? v.toMap() : Map();
}

QString lineProduct(const Map& line) { return textAt(line, QStringLiteral("produit.id")); }

// What an order sold leaves the floor, hence the minus sign; deleting the order reverses it and
// brings the units back.
void orderEffect(const Map& doc, Effect& e) {
    for (const auto& [id, n] : StockWrite::soldQtysFromCommandeData(doc)) addTo(e.floor, id, -n);
}

void movementEffect(const Map& doc, Effect& e) {
    namespace K = MouvementKeys;
    // Any type other than an entry takes stock out, a missing type included.
    const qint64 sign = textAt(doc, K::typeMouvement) == Mouvement::entree ? 1 : -1;
    for (const Value& v : linesOf(doc, K::lignes))
        if (v.isMap()) addTo(e.floor, textAt(v.toMap(), K::id), sign * qtyOf(v.toMap().find(K::stock)));
}

// A supplier's goods, into the place the document received them: each line's quantity at key.
void receivedEffect(const Map& doc, Effect& e, const QString& key) {
    const QString shop = textAt(doc, LivraisonFournisseurKeys::boutiqueId);
    const Map place = mapAt(doc, LivraisonFournisseurKeys::receptionEmplacement);
    for (const Value& v : linesOf(doc, LivraisonFournisseurKeys::lignes))
        if (v.isMap()) addAt(e, place, shop, lineProduct(v.toMap()), qtyOf(v.toMap().find(key)));
}

// A delivery and a purchase order's reception name their shop, place and lines alike.
void deliveryEffect(const Map& doc, Effect& e) { receivedEffect(doc, e, LivraisonFournisseurKeys::quantite); }
void receptionEffect(const Map& doc, Effect& e) { receivedEffect(doc, e, BonCommandeKeys::quantiteRecue); }

void countEffect(const Map& doc, Effect& e) {
    namespace K = InventaireKeys;
    const QString shop = textAt(doc, K::boutiqueId);
    const Map place = mapAt(doc, K::emplacement);
    for (const Value& v : linesOf(doc, K::lignes)) {
        if (!v.isMap()) continue;
        const Map& l = v.toMap();
        // A negative count is held at 0, then the recorded old stock is taken off: old 10 and
        // counted 7 give -3, old -2 and counted 0 give 2.
        const qint64 counted = std::max<qint64>(0, qtyOf(l.find(K::nouveauStock)));
        addAt(e, place, shop, lineProduct(l), counted - qtyOf(l.find(K::ancienStock)));
    }
}

// The lines name the sending shop's products, so the units leave the floor by product id but
// arrive only as a total for the receiving shop. checkStockBatch later spends that total on the
// shop's products that rise.
void shopTransferEffect(const Map& doc, Effect& e) {
    namespace K = TransfertBoutiqueKeys;
    const QString dest = textAt(doc, K::destId);
    for (const Value& v : linesOf(doc, K::lignes)) {
        if (!v.isMap()) continue;
        const qint64 n = qtyOf(v.toMap().find(K::ligneQuantite));
        if (n < 1) continue;
        addTo(e.floor, textAt(v.toMap(), K::ligneId), -n);
        addTo(e.pool, dest, n);
    }
}

// Both ends are in the same shop and balance out: 4 units from the floor to a warehouse give -4 on
// the floor and 4 on the row.
void placeTransferEffect(const Map& doc, Effect& e) {
    namespace K = TransfertEmplacementKeys;
    const QString shop = textAt(doc, QStringLiteral("boutique.id"));
    const Map src = mapAt(doc, K::emplacementSrc);
    const Map dest = mapAt(doc, K::emplacementDest);
    for (const Value& v : linesOf(doc, K::lignes)) {
        if (!v.isMap()) continue;
        const qint64 n = qtyOf(v.toMap().find(K::quantite));
        if (n <= 0) continue;
        const QString produit = lineProduct(v.toMap());
        addAt(e, src, shop, produit, -n);
        addAt(e, dest, shop, produit, n);
    }
}

void returnEffect(const Map& doc, Effect& e) {
    namespace K = RetourDefectueuxKeys;
    // A return that doesn't follow stock explains nothing, so neither of the product's stocks may
    // move on its account.
    if (!trueAt(doc, K::suivreStock)) return;
    const QString produit = textAt(doc, K::produitId);
    const qint64 n = qtyOf(doc.find(K::quantite));
    addTo(e.defaut, produit, n);
    // In an exchange the customer gets a replacement off the floor: 2 units returned give 2 after
    // sales and -2 on the floor.
    if (textAt(doc, K::compensation) == QLatin1String("echange")) addTo(e.floor, produit, -n);
}

// Ties a collection to the function that reads its effect. Where oncePerDocument is false, the
// effect is read from the document as it stands, so every edit moves the stock by the difference.
struct Kind {
    QString collection;
    void (*effect)(const Map&, Effect&);
    bool oncePerDocument;  // applied once, by its "stock_applied"; an order's follows its lines
};

// A collection not listed here explains no stock, so a new kind of stock document needs its entry.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {CommandeKeys::collection, orderEffect, false},
        {RetourDefectueuxKeys::collection, returnEffect, false},
        {MouvementKeys::collection, movementEffect, true},
        {LivraisonFournisseurKeys::collection, deliveryEffect, true},
        {BonCommandeKeys::collection, receptionEffect, true},
        {InventaireKeys::collection, countEffect, true},
        {TransfertBoutiqueKeys::collection, shopTransferEffect, true},
        {TransfertEmplacementKeys::collection, placeTransferEffect, true},
    };
    return k;
}

const Kind* kindOf(const QString& collection) {
    for (const Kind& k : kinds())
        if (k.collection == collection) return &k;
    return nullptr;
}

// A once-only document counts for nothing until its applied flag is set. The write that sets the
// flag therefore brings the whole effect, and earlier edits of its lines bring none. A document
// that doesn't exist has an empty effect, before its creation as after its removal.
Effect effectOf(const Kind& kind, const Doc& doc) {
    Effect e;
    if (doc && (!kind.oncePerDocument || applied(doc))) kind.effect(*doc, e);
    return e;
}

[[noreturn]] void refused(const QString& path, const QString& why) {
    denied(QStringLiteral("The stock of %1 %2").arg(path, why));
}

QString statusOf(const Doc& doc, const QString& field) { return doc ? textAt(*doc, field) : QString(); }

// A received, cancelled or rejected document keeps its state; a document's stock goes in from
// the state that awaits it, once, and a delivery's alone comes out again, with its deletion.
void checkStates(const Kind& kind, const docdb::ChangedDocument& c) {
    // The rules below compare two states, so they concern updates; a document created or removed
    // has only one.
    if (!kind.oncePerDocument || !c.before || !c.after) return;
    const bool was = applied(c.before);
    const bool is = applied(c.after);
    const bool delivery = kind.collection == LivraisonFournisseurKeys::collection;
    namespace LK = LivraisonFournisseurKeys;
    // The one way back is a delivery marked deleted in this same write; the reversed effect then
    // takes its goods out of the stock.
    if (was && !is && !(delivery && trueAt(c.after, LK::supprime) && !trueAt(c.before, LK::supprime)))
        refused(c.path, QStringLiteral("went in once and is never taken back"));
    if (!was && is && delivery && trueAt(c.before, LK::supprime))
        refused(c.path, QStringLiteral("of a deleted delivery goes in no more"));
    // The effects are compared, not the documents: a changed note passes, while a quantity going
    // from 5 to 6 is refused.
    if (was && is && !(effectOf(kind, c.before) == effectOf(kind, c.after)))
        refused(c.path, QStringLiteral("went in with its lines, which are kept as they were"));

    // Only shop transfers and purchase orders have states to follow; the other kinds return below.
    // waits stays empty for a purchase order, which may be received from any state that isn't
    // final.
    QString field;
    QStringList finals;
    QString waits;
    QString receives;
    if (kind.collection == TransfertBoutiqueKeys::collection) {
        namespace K = TransfertBoutiqueKeys;
        field = K::status;
        finals = {K::confirme, K::rejete, K::annule};
        waits = K::enAttente;
        receives = K::confirme;
    } else if (kind.collection == BonCommandeKeys::collection) {
        field = BonCommandeKeys::statut;
        finals = {QStringLiteral("recu"), QStringLiteral("annule")};
        receives = QStringLiteral("recu");
    } else {
        return;
    }
    const QString before = statusOf(c.before, field);
    const QString after = statusOf(c.after, field);
    // Only the state is frozen here: a write that leaves it as it was passes this test.
    if (finals.contains(before) && after != before)
        denied(QStringLiteral("The document %1 is %2 and keeps that state").arg(c.path, before));
    // The flag and the received state must arrive in one write. A transfer going from waiting to
    // confirmed with the flag set passes, but one already confirmed without it can't be applied
    // later, since its earlier state is final. A transfer with no earlier state isn't held to the
    // waiting one.
    if (!was && is && (finals.contains(before) || (!waits.isEmpty() && !before.isEmpty() && before != waits) || after != receives))
        refused(c.path, QStringLiteral("goes in only as it is received (%1)").arg(receives));
}

// An order records what it took: never less than nothing.
void checkOrderTakes(const docdb::ChangedDocument& c) {
    if (c.collection != CommandeKeys::collection || !c.after) return;
    const Value* qtys = c.after->find(StockAppliedKeys::qtys);
    if (!qtys || !qtys->isMap()) return;
    // Each entry is tested, not the sum, so a large positive quantity can't hide a negative one.
    for (const auto& [id, n] : qtys->toMap())
        if (qtyOf(&n) < 0) refused(c.path, QStringLiteral("an order took is never below nothing (%1)").arg(id));
}

bool digital(const Doc& doc) {
    return doc && textAt(*doc, ProduitKeys::typeLivraison) == LivraisonTypes::digital;
}

// A change of a stock the documents explain as explained: exactly, or held at 0 against what the
// till read (a decrease stopped at 0, a negative stock raised to 0).
bool explains(qint64 explained, qint64 was, qint64 change) {
    if (change == explained) return true;
    // With 5 units to take and a stock of 3, the till stops at 0: the change is -3, which lies
    // between -5 and 0.
    if (explained < 0 && change >= explained && change <= 0) return true;
    // A negative stock is first brought up to 0, then receives what is explained: from -4 with 3
    // explained it may reach 3, a change of 7.
    return change > std::max<qint64>(explained, 0) && was < 0 && was + change <= std::max<qint64>(explained, 0);
}

}  // namespace

void checkStockBatch(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes) {
    Effect explained;
    bool stockChanged = false;
    for (const auto& c : changes) {
        if (c.collection == Collections::produits || c.collection == EmplacementStockKeys::collection) stockChanged = true;
        const Kind* kind = kindOf(c.collection);
        if (!kind) continue;
        checkStates(*kind, c);
        checkOrderTakes(c);
        // The difference covers every case: a creation adds the whole effect, a deletion takes it
        // back, and an edit that leaves the effect alone cancels out.
        explained.add(effectOf(*kind, c.after), 1);
        explained.add(effectOf(*kind, c.before), -1);
    }
    // Without a product or a row in the batch there is nothing to compare; the state checks above
    // have already run.
    if (!stockChanged) return;

    for (const auto& c : changes) {
        // A row removed goes with what it held.
        if (c.collection != EmplacementStockKeys::collection || !c.after) continue;
        const QString id = docdb::paths::parseDocument(c.path).id;
        const qint64 was = qtyAt(c.before, EmplacementStockKeys::quantite);
        const qint64 change = qtyAt(c.after, EmplacementStockKeys::quantite) - was;
        // A row no document mentions gives 0 here, so its change has nothing to rest on.
        const qint64 expected = explained.rows.value(id);
        if (change == 0 || explains(expected, was, change)) continue;
        // Whoever manages the warehouse may add to a row with no document beside it, but not lower
        // it, and not when a document already explains some other amount.
        if (expected == 0 && change > 0 && rights.may(UserAction::gererEntrepot)) continue;
        refused(c.path, QStringLiteral("moves only by the documents written beside it (%1 where they explain %2)").arg(change).arg(expected));
    }
    for (const auto& c : changes) {
        // A product made with its opening stock, or removed with it; a digital product's stock
        // counts its keys.
        if (c.collection != Collections::produits || !c.before || !c.after || digital(c.before) || digital(c.after)) continue;
        const QString id = docdb::paths::parseDocument(c.path).id;
        const qint64 was = qtyAt(c.before, ProduitKeys::stock);
        const qint64 change = qtyAt(c.after, ProduitKeys::stock) - was;
        const qint64 expected = explained.floor.value(id);
        // A product whose stock is no longer followed counts nothing: its editor clears it.
        const bool cleared = trueAt(c.before, ProduitKeys::suivreStock) != trueAt(c.after, ProduitKeys::suivreStock) &&
                             !trueAt(c.after, ProduitKeys::suivreStock) && qtyAt(c.after, ProduitKeys::stock) == 0;
        if (change != 0 && !cleared && !explains(expected, was, change)) {
            // Units a transfer sends to this product's shop, whose receiving products it finds by name.
            qint64& pool = explained.pool[textAt(*c.after, ProduitKeys::categorieBoutiqueId)];
            // Bringing a negative stock up to 0 isn't charged to the test: from -2, a change of 7
            // needs a pool of 5.
            const qint64 lift = was < 0 ? -was : 0;
            // The pool serves only products that rise and that no document names; one with an
            // amount of its own must match that amount.
            if (expected != 0 || change < 0 || change - lift > pool)
                refused(c.path, QStringLiteral("moves only by the documents written beside it (%1 where they explain %2)")
                                    .arg(change)
                                    .arg(expected));
            // Stops at 0. With a pool of 8, a first product rising by 5 leaves 3 for the others of
            // that shop.
            pool -= std::min(pool, change);
        }
        // After-sales stock must match exactly, with none of the leeway explains gives the floor,
        // and this is tested even when the floor stock was cleared or didn't move.
        const qint64 defaut = qtyAt(c.after, ProduitKeys::stockDefaut) - qtyAt(c.before, ProduitKeys::stockDefaut);
        if (defaut != explained.defaut.value(id))
            refused(c.path, QStringLiteral("after sales moves only by the returns written beside it (%1 where they explain %2)")
                                .arg(defaut)
                                .arg(explained.defaut.value(id)));
    }
}

}  // namespace backend::access
