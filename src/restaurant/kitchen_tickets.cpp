/*
 * Builds the plain values of kitchen tickets from an order, and reads, trims and sums up the
 * tickets of the shared state. kitchenLines and factsOf work on the order's side, while the
 * functions that take the state start from ticketsOf and judge each ticket through idOf, statusOf
 * and millisOf. Fields of the wrong shape read as empty or as a default, so that one damaged
 * ticket does not keep the others from being read. Nothing is remembered between calls, and prune
 * gets the current time from its caller.
 */
#include "restaurant/kitchen_tickets.h"

#include "catalogue/produit_keys.h"
#include "foundation/record_fields.h"
#include "orders/commande.h"
#include "orders/commande_keys.h"
#include "orders/panier_keys.h"
#include "printing/printer_config_store.h"
#include "restaurant/kitchen_display_state_keys.h"
#include "restaurant/kitchen_ticket_keys.h"
#include "restaurant/table_section_keys.h"

namespace KitchenTickets {

namespace KT = KitchenTicketKeys;
using docdb::Array;
using docdb::Map;
using docdb::Value;

namespace {

// The result refers into v or to the shared empty map, so v must outlive each use of it.
const Map& mapOr(const Value& v) {
    static const Map none;
    return v.isMap() ? v.toMap() : none;
}

// The text of a field of an embedded map ("nom" of the server), null when absent or empty.
Value nameIn(const Value& holder, const QString& key) {
    const QString text = records::textForm(mapOr(holder).value(key)).value_or(QString());
    return text.isEmpty() ? Value() : Value(text);
}

// A number is kept as it is and text is parsed: "2" gives the whole number 2, "1.5" stays a
// fraction, and unreadable text counts as 1.
Value quantityOf(const Map& ligne) {
    const Value q = ligne.value(CommandeKeys::quantite);
    if (q.isNumber()) return q;
    bool ok = false;
    const double d = records::textForm(q).value_or(QString()).trimmed().toDouble(&ok);
    if (!ok) return Value(1);
    return d == qint64(d) ? Value(qint64(d)) : Value(d);
}

}  // namespace

Array ticketsOf(const Map& state) {
    const Value v = state.value(KitchenDisplayStateKeys::tickets);
    return v.isArray() ? v.toArray() : Array();
}

qint64 courseOf(const Map& ligne) {
    Value raw = ligne.value(PanierKeys::course);
    // Only a null "course" falls back to "passage"; an unreadable one gives 1 even when "passage"
    // holds 3.
    if (raw.isNull()) raw = ligne.value(PanierKeys::passage);
    if (raw.isNull()) return 1;
    if (raw.isInt()) return raw.toInt();
    bool ok = false;
    const qint64 parsed = records::textForm(raw).value_or(QString()).toLongLong(&ok, 10);
    return ok ? parsed : 1;
}

Array kitchenLines(const Array& lignes, const PrinterConfigStore& stations) {
    Array out;
    for (qsizetype i = 0; i < qsizetype(lignes.size()); ++i) {
        const Map& ligne = mapOr(lignes[size_t(i)]);
        const Value produitValue = ligne.value(CommandeKeys::produit);
        // Skipped lines leave gaps in the stored index: when the second of three lines is not for
        // the kitchen, the indexes are 0 and 2.
        if (!produitValue.isMap()) continue;
        const Map& produit = produitValue.toMap();
        if (!records::isExactlyTrue(produit, ProduitKeys::passageCuisine)) continue;
        const Map& categorie = mapOr(produit.value(ProduitKeys::categorie));
        const QString categorieId = records::textForm(categorie.value(ProduitKeys::id)).value_or(QString());
        // Resolved now from this device's stations and kept in the line.
        const std::optional<PrinterStation> station = stations.resolveForCategory(categorieId);
        // The note comes from the product's map, the quantity and the course from the line itself.
        // Without a station both station keys are still written, as null.
        out.push_back(Map{
            {KT::Line::index, qint64(i)},
            {KT::Line::nom, records::textForm(produit.value(ProduitKeys::nom)).value_or(QString())},
            {KT::Line::quantite, quantityOf(ligne)},
            {KT::Line::note, records::textForm(produit.value(PanierKeys::note)).value_or(QString())},
            {KT::Line::course, courseOf(ligne)},
            {KT::Line::stationId, station ? Value(station->id) : Value()},
            {KT::Line::stationName, station ? Value(station->displayName()) : Value()},
        });
    }
    return out;
}

QString idOf(const Value& ticket) { return records::textForm(mapOr(ticket).value(KT::id)).value_or(QString()); }

QString statusOf(const Value& ticket) {
    return records::textForm(mapOr(ticket).value(KT::status)).value_or(KT::Status::pending);
}

// The fallback of 0 counts as very old: prune drops a done ticket without a creation time, and
// readySince leaves out one without a status time for any ms from 0 up.
qint64 millisOf(const Map& map, const QString& key) {
    const Value v = map.value(key);
    return v.isNumber() ? records::wholeNumber(v) : 0;
}

// The suffix keeps similar keys apart: "A7_c2" belongs to "A7", "A71" does not. An empty key is
// refused, or it would match the tickets without an id.
bool belongsTo(const QString& ticketId, const QString& orderKey) {
    return !orderKey.isEmpty() && (ticketId == orderKey || ticketId.startsWith(orderKey + KT::courseSuffix));
}

OrderFacts factsOf(const Commande& commande) {
    OrderFacts f;
    f.numero = commande.numeroCommande;
    if (commande.table) {
        f.table = nameIn(Value(*commande.table), TableSectionKeys::nom);
        // nameIn gives null for an empty name too, so a table with a blank "nom" still shows its
        // number.
        if (f.table.isNull()) f.table = nameIn(Value(*commande.table), TableSectionKeys::numero);
    }
    if (commande.serveur) f.serveur = nameIn(Value(*commande.serveur), CommandeKeys::nom);
    f.caissier = nameIn(Value(commande.caissier), CommandeKeys::nom);
    f.createdAt = commande.dateCommande.toMSecsSinceEpoch();
    return f;
}

// With nowMs at 30,000,000 the cutoff is 1,200,000: a done ticket created at 1,199,999 leaves, one
// created at 1,200,000 stays. Age never removes a ticket that is not done, but the cap does, so
// the order of the list decides which tickets survive it.
Array prune(Array tickets, qint64 nowMs) {
    const qint64 cutoff = nowMs - kKeepDoneMs;
    Array kept;
    for (Value& t : tickets) {
        if (statusOf(t) == KT::Status::done && millisOf(mapOr(t), KT::createdAt) < cutoff) continue;
        kept.push_back(std::move(t));
        if (qsizetype(kept.size()) == kMaxTickets) break;
    }
    return kept;
}

std::vector<Map> forOrder(const Map& state, const QString& orderKey) {
    std::vector<Map> out;
    if (orderKey.isEmpty()) return out;
    for (const Value& t : ticketsOf(state))
        if (belongsTo(idOf(t), orderKey)) out.push_back(mapOr(t));
    return out;
}

std::optional<QString> orderStatus(const std::vector<Map>& tickets) {
    // Without this return an order with no ticket would come out as done, because allDone starts
    // true.
    if (tickets.empty()) return std::nullopt;
    bool allDone = true;
    bool preparing = false;
    for (const Map& t : tickets) {
        const QString s = statusOf(Value(t));
        allDone = allDone && s == KT::Status::done;
        preparing = preparing || s == KT::Status::preparing;
    }
    // Done and preparing give preparing; done and pending give pending, as does a status text that
    // is neither done nor preparing.
    if (allDone) return KT::Status::done;
    return preparing ? KT::Status::preparing : KT::Status::pending;
}

std::vector<Map> readySince(const Map& state, qint64 ms) {
    std::vector<Map> out;
    for (const Value& t : ticketsOf(state))
        if (statusOf(t) == KT::Status::done && millisOf(mapOr(t), KT::statusUpdatedAt) > ms) out.push_back(mapOr(t));
    return out;
}

}  // namespace KitchenTickets
