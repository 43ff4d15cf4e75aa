/*
 * Turns a sale draft into the map stored as an order, with one builder for each kind of sale and
 * build() choosing among them. The amounts are copied from the draft, which must already hold its
 * final totals; the one sum made here is the cargo weight. The builders write nothing and change
 * neither the draft nor the order being edited. They differ on purpose in which fields are left
 * out, set to null or fixed, so a field added to one does not belong in the others by default.
 */
#include "sale/order_document.h"

#include "catalogue/produit_keys.h"
#include "foundation/dates.h"
#include "foundation/record_fields.h"
#include "orders/boutique_cargo.h"
#include "orders/boutique_pressing.h"
#include "orders/commande_keys.h"

namespace K = CommandeKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace OrderDocument {

namespace {

// A sale without a customer stores an explicit null under the client key, not a missing field.
Value customerOf(const SaleDraft& d) { return d.customer ? Value(d.customer->toJson()) : Value(); }

// A catalogue line: its sale unit and course; a cargo shop's line priced by weight adds its kilos.
Map catalogueLine(const SaleDraft::Line& l) {
    return Map{{K::id, l.id}, {K::produit, l.produit}, {K::quantite, l.quantite}, {K::conditionnement, l.conditionnement},
               {QStringLiteral("course"), l.course}};
}

Array productIds(const SaleDraft& d) {
    Array ids;
    // One id per line, in line order and with repeats kept: a product sold on two lines appears
    // twice, so this list stays parallel to the lines.
    for (const SaleDraft::Line& l : d.items) ids.push_back(l.produit.value(K::id).toString());
    return ids;
}

void insertAll(Map& into, const Map& fields) {
    for (const auto& [k, v] : fields) into.insert(k, v);
}

}  // namespace

Map build(const SaleDraft& d, const std::optional<Utilisateur>& cashier) {
    // There is no default case, which lets the compiler warn about a kind that is not handled. A
    // value outside the enum falls through to an empty map.
    switch (d.kind) {
    case SaleDraft::Kind::Checkout: return checkout(d, cashier);
    case SaleDraft::Kind::FreeInvoice: return freeInvoice(d, cashier);
    case SaleDraft::Kind::Restaurant: return restaurant(d, cashier);
    case SaleDraft::Kind::ManualCredit: return manualCredit(d, cashier);
    }
    return {};
}

Map checkout(const SaleDraft& d, const std::optional<Utilisateur>& cashier) {
    // A pro forma from a cargo shop is built like one from an ordinary shop, with neither weights
    // on its lines nor shipment fields.
    const bool cargo = BoutiqueCargo::isCargoBoutique(d.shop) && !d.proFormat;
    Array lignes;
    double poidsTotal = 0;
    for (const SaleDraft::Line& line : d.items) {
        Map l = catalogueLine(line);
        // The flag must be the boolean true. For such a product the quantity sold is itself the
        // weight: lines of 12 and 3 give 15 kilos in all, and a line priced by the piece adds
        // nothing.
        if (cargo && line.produit.value(ProduitKeys::tarifAuPoids) == Value(true)) {
            const double kg = double(line.quantite);
            l.insert(K::poidsKg, kg);
            poidsTotal += kg;
        }
        lignes.push_back(std::move(l));
    }

    Map m;
    m.insert(K::ordre, d.ordre);
    m.insert(K::proFormat, d.proFormat);
    m.insert(K::montantTotal, d.amounts.total);
    m.insert(K::montantPayer, d.paid);
    m.insert(K::paiements, d.payments.entries);
    m.insert(K::methodes, d.payments.methods);
    m.insert(K::dateCommande, d.date);
    m.insert(K::dateOnly, Dates::dateTimeToInt(d.date));
    m.insert(K::lignes, lignes);
    m.insert(K::produits, productIds(d));
    m.insert(K::client, customerOf(d));
    m.insert(K::numeroCommande, d.numero);
    // Without a cashier this is an empty map, where restaurant() stores null.
    m.insert(K::caissier, cashier ? Value(cashier->toJson()) : Value(Map()));
    m.insert(K::boutique, d.shop.toJson());
    const SaleDraft::Discount& off = d.discount;
    m.insert(K::reduction, off.amount);
    // A source is kept only beside a discount of at least 1. With an amount of 0 the field is null
    // even if the draft still names a source.
    m.insert(K::reductionSource, off.amount >= 1 && !off.source.isEmpty() ? Value(off.source) : Value());
    // All three conditions count: a coupon left in the draft after the discount came from
    // elsewhere, or fell to 0, must not be recorded as used.
    if (off.source == K::sourceCoupon && d.coupon && off.amount >= 1) {
        m.insert(K::couponId, d.coupon->id);
        m.insert(K::couponCode, d.coupon->code);
    }
    m.insert(K::commandeEnGros, d.wholesale);
    m.insert(K::economieGros, d.wholesaleSaving);
    // An edited pro forma leaves no history; only a previous real order is kept as the earlier
    // state.
    if (d.edit && !d.edit->proFormat) {
        // The order as it was, without its own earlier history.
        Map previous = d.edit->toJson();
        // Otherwise each edit would nest all the earlier ones and the document would grow with
        // every change.
        previous.remove(K::historique);
        m.insert(K::historique, previous);
    }
    m.insert(K::tva, d.amounts.rate);
    m.insert(K::montantTtc, d.amounts.ttc);
    m.insert(K::montantTva, d.amounts.tva);
    m.insert(K::montantHt, d.amounts.ht);
    m.insert(K::dateRappel, d.credit.reminder);
    m.insert(K::rappel, d.credit.rappel);
    m.insert(K::affecterStock, d.affectsStock);
    // The weight is passed only when some line was priced by weight; a total of 0 goes as no
    // value, not as zero kilos.
    if (cargo)
        insertAll(m, BoutiqueCargo::cargoFieldsForNewCommande(d.shipment.from, d.shipment.reference, d.shipment.status,
                                                              poidsTotal > 0 ? std::optional<double>(poidsTotal) : std::nullopt));
    // Both are needed: the shop must be a pressing and the draft must carry its pickup and status.
    if (BoutiquePressing::isPressingBoutique(d.shop) && d.pressing)
        insertAll(m, BoutiquePressing::pressingFieldsForNewCommande(d.pressing->pickup, d.pressing->status));
    // A pro forma has no credit field at all, so it differs from an order whose credit is 0.
    if (!d.proFormat) m.insert(K::credit, d.credit.amount);
    return m;
}

Map freeInvoice(const SaleDraft& d, const std::optional<Utilisateur>& cashier) {
    Array lignes;
    // These lines carry a free comment in place of the sale unit and course of a catalogue line.
    for (const SaleDraft::Line& l : d.items)
        lignes.push_back(Map{{K::id, l.id}, {K::produit, l.produit}, {K::commentaire, l.commentaire}, {K::quantite, l.quantite}});
    Map m;
    m.insert(K::numeroCommande, d.numero);
    m.insert(K::dateCommande, d.date);
    m.insert(K::dateOnly, static_cast<qint64>(Dates::dateTimeToInt(d.date)));
    m.insert(K::montantHt, d.amounts.ht);
    m.insert(K::montantTva, d.amounts.tva);
    m.insert(K::montantTtc, d.amounts.ttc);
    m.insert(K::montantTotal, d.amounts.total);
    m.insert(K::montantPayer, d.paid);
    m.insert(K::credit, d.credit.amount);
    // The discount, its source, the stock flag and the reminder are fixed, whatever the draft
    // holds: a free invoice takes no discount and moves no stock.
    m.insert(K::reduction, qint64(0));
    m.insert(K::reductionSource, Value());
    m.insert(K::lignes, lignes);
    m.insert(K::produits, productIds(d));
    m.insert(K::paiements, d.payments.entries);
    m.insert(K::methodes, d.payments.methods);
    m.insert(K::client, customerOf(d));
    m.insert(K::boutique, d.shop.toJson());
    m.insert(K::caissier, cashier ? Value(cashier->toJson()) : Value(Map()));
    m.insert(K::proFormat, d.proFormat);
    m.insert(K::restaurant, false);
    m.insert(K::freeForm, true);
    m.insert(K::affecterStock, false);
    m.insert(K::rappel, false);
    m.insert(K::dateRappel, Value());
    // Written for any kind of shop, and null when the draft names no origin.
    m.insert(K::paysProvenance, records::nullable(d.shipment.from));
    m.insert(K::status, true);
    m.insert(K::tva, d.amounts.rate);
    m.insert(K::ordre, qint64(0));
    // Unlike checkout(), a pro forma gets the shipment fields too, and no weight is passed because
    // the lines are not weighed.
    if (BoutiqueCargo::isCargoBoutique(d.shop))
        insertAll(m, BoutiqueCargo::cargoFieldsForNewCommande(d.shipment.from, d.shipment.reference, d.shipment.status));
    return m;
}

Map restaurant(const SaleDraft& d, const std::optional<Utilisateur>& cashier) {
    Array lignes;
    for (const SaleDraft::Line& l : d.items) lignes.push_back(catalogueLine(l));
    // An edit keeps its day, unless it was moved to today.
    const bool keepsDay = d.edit && !d.movedFrom;
    Map m;
    m.insert(K::ordre, d.ordre);
    m.insert(K::proFormat, d.proFormat);
    m.insert(K::montantTotal, d.amounts.total);
    // The amounts with and without tax both take the total, and no rate or tax amount is written:
    // here the total stands for all three.
    m.insert(K::montantTtc, d.amounts.total);
    m.insert(K::montantHt, d.amounts.total);
    m.insert(K::montantPayer, d.paid);
    m.insert(K::dateCommande, d.date);
    // The day key and the date can differ: editing yesterday's order today keeps yesterday's key
    // while the date comes from the draft. Once the order is moved, both follow the draft's date.
    m.insert(K::dateOnly, keepsDay ? Value(d.edit->dateOnly) : Value(Dates::dateTimeToInt(d.date)));
    m.insert(K::lignes, lignes);
    m.insert(K::produits, productIds(d));
    m.insert(K::table, d.table.table ? Value(*d.table.table) : Value());
    // Table, waiter and cashier are each null when absent, so the keys are there on every
    // restaurant order.
    m.insert(K::serveur, d.table.serveur ? Value(d.table.serveur->toJson()) : Value());
    m.insert(K::numeroCommande, d.numero);
    m.insert(K::caissier, cashier ? Value(cashier->toJson()) : Value());
    m.insert(K::client, customerOf(d));
    m.insert(K::boutique, d.shop.toJson());
    m.insert(K::reduction, d.discount.amount);
    // Hand-lowered prices are already in the total: the profit must not take them off again.
    if (d.discount.amount >= 1) m.insert(K::reductionSource, d.discount.source);
    m.insert(K::credit, d.credit.amount);
    m.insert(K::restaurant, true);
    // An open order leaves its payments as stored; a paid one writes them all.
    if (d.movesStock) {
        m.insert(K::paiements, d.payments.entries);
        m.insert(K::methodes, d.payments.methods);
    }
    if (d.edit) {
        // Set only for an edited order that was moved, so its first date is not lost when the
        // draft's date replaces it.
        if (d.movedFrom) m.insert(K::dateCommandeOrigine, *d.movedFrom);
        if (!d.edit->proFormat) m.insert(K::historique, d.edit->toJson());
    }
    return m;
}

Map manualCredit(const SaleDraft& d, const std::optional<Utilisateur>& cashier) {
    Array lignes;
    for (const SaleDraft::Line& l : d.items) lignes.push_back(Map{{K::quantite, l.quantite}, {K::produit, l.produit}});
    // A debt entered by hand: nothing is paid, both payment lists are empty, and the credit comes
    // from the draft. The reminder flag is on, but no reminder date is written. The map is built
    // in one expression, so a new field must be placed where it should stand in the stored order.
    return Map{{K::ordre, qint64(0)},
               {K::proFormat, false},
               {K::montantTotal, d.amounts.total},
               {K::montantPayer, qint64(0)},
               {K::dateCommande, Value(d.date)},
               {K::dateOnly, qint64(Dates::dayKey(d.date.date()))},
               {K::lignes, lignes},
               {K::produits, productIds(d)},
               {K::client, customerOf(d)},
               {K::numeroCommande, d.numero},
               {K::caissier, cashier ? Value(cashier->toJson()) : Value(Map())},
               {K::boutique, d.shop.toJson()},
               {K::reduction, qint64(0)},
               {K::credit, d.credit.amount},
               {K::restaurant, false},
               {K::affecterStock, false},
               {K::paiements, Array{}},
               {K::methodes, Array{}},
               {K::montantTva, qint64(0)},
               {K::montantTtc, d.amounts.ttc},
               {K::montantHt, d.amounts.ht},
               {K::rappel, true},
               {K::freeForm, true},
               {K::status, false},
               {K::commandeEnGros, false}};
}

}  // namespace OrderDocument
