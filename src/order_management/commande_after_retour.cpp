/*
 * Works out an order as a defective return leaves it, and can read the stored order again. The
 * first path stays in memory: the order becomes its stored map, the fields touched by the return
 * are replaced, and the map is parsed back into an order. The second path fetches the document
 * through the write guard and parses it with the same reader.
 */
#include "order_management/commande_after_retour.h"

#include "foundation/app_translations.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "orders/commande_keys.h"
#include "orders/paiement_keys.h"
#include "orders/retour_lignes.h"
#include "orders/retour_defectueux_keys.h"

namespace K = CommandeKeys;
namespace R = RetourDefectueuxKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace CommandeAfterRetour {

namespace {
// The refund's lines with this return's refund appended once.
Array withRefund(const Array& paiements, const RetourDefectueux& retour) {
    // The return's id marks a refund line as its own, so applying a return the list already holds
    // gives the list back unchanged.
    for (const Value& p : paiements)
        if (p.isMap() && records::textForm(p.toMap().value(R::retourId)).value_or(QString()) == retour.id) return paiements;
    Array out = paiements;
    // A refund is a negative payment: a return of 500 appends a line of -500.
    out.push_back(Map{{PaiementKeys::datePaiement, Value(retour.date)},
                      {PaiementKeys::montant, -retour.montant},
                      {PaiementKeys::methode, AppTranslations::tr(QStringLiteral("retour_def_refund_method"))},
                      {PaiementKeys::retourDefectueux, true},
                      {R::retourId, retour.id},
                      {R::produitId, retour.produitId},
                      {R::produitNom, retour.produitNom},
                      {R::quantite, retour.quantite}});
    return out;
}
}  // namespace

Commande apply(const Commande& order, const RetourDefectueux& retour, const platform::Clock& clock) {
    const bool refund = retour.compensation == CompensationRetourDefectueux::remboursement;
    // Taken before the try because the catch needs the list too.
    const Array refunds = refund ? withRefund(order.paiements, retour) : order.paiements;
    try {
        Map map = order.toJson();
        // The stored form leaves it out, and an absent one reads as true.
        map.insert(K::affecterStock, order.affecterStock);
        // Counted as the writer stores it, so the copy and the stored order agree.
        map.insert(K::lignes, RetourLignes::apresRetour(order.lignes, retour.produitId, retour.quantite));
        if (refund) {
            map.insert(K::montantRembourseSav, order.montantRembourseSav() + retour.montant);
            map.insert(K::paiements, refunds);
        }
        return Commande::fromJson(order.id, map, clock);
    } catch (const std::exception&) {
        // When the map cannot be rebuilt, the product lines stay as they were and a refund still
        // shows in the payments.
        Commande same = order;
        if (refund) same.paiements = refunds;
        return same;
    }
}

QCoro::Task<std::optional<Commande>> reload(docdb::Database db, WriteGuardService& guard, const platform::Clock& clock,
                                            QString id) {
    try {
        QCoro::Task<docdb::DocumentSnapshot> reading = getDocOfflineSafe(guard, db.collection(K::collection).doc(id));
        const docdb::DocumentSnapshot snap = co_await reading;
        if (!snap.exists() || snap.data().isEmpty()) co_return std::nullopt;
        co_return Commande::fromJson(id, snap.data(), clock);
    } catch (const std::exception&) {
        // A failed read or parse gives the same answer as a deleted document, so the caller cannot
        // tell them apart.
        co_return std::nullopt;
    }
}

}  // namespace CommandeAfterRetour
