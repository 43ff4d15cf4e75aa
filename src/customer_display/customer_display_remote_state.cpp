/*
 * Builds the state map for each display mode: every builder takes the same head of mode, time and
 * shop, then adds the fields of its own mode. The functions only read the shop and snapshot and
 * write to no store, so the caller decides where the map goes.
 */
#include "customer_display/customer_display_remote_state.h"

#include "customer_display/customer_display_snapshot_keys.h"
#include "foundation/record_fields.h"

namespace S = CustomerDisplaySnapshotKeys;
using CustomerDisplayRemoteStateKeys::boutiqueId;
using CustomerDisplayRemoteStateKeys::itemCount;
using CustomerDisplayRemoteStateKeys::updatedAt;

namespace {

QString logoText(const Boutique& shop) { return records::textForm(shop.logo).value_or(QString()); }

// What every state opens with.
docdb::Map head(const QString& mode, const Boutique& shop, const CustomerDisplaySnapshot& snapshot) {
    return docdb::Map{{S::mode, mode}, {updatedAt, snapshot.updatedAt}, {boutiqueId, shop.id}, {S::boutiqueNom, shop.nom}};
}
}  // namespace

namespace CustomerDisplayRemoteState {

docdb::Map cart(const Boutique& shop, const CustomerDisplaySnapshot& snapshot, const docdb::Array& lines) {
    docdb::Map m = head(CustomerDisplayModes::cart, shop, snapshot);
    m.insert(S::devise, shop.devise);
    m.insert(S::items, lines);
    // The total and the discount are copied as the caller gave them and are not checked against
    // the lines.
    m.insert(S::total, snapshot.total);
    m.insert(S::remise, snapshot.remise);
    // Counts lines, not units: two lines of quantity 3 give 2.
    m.insert(itemCount, qint64(lines.size()));
    return m;
}

// Of the snapshot only updatedAt is read, so a caller may pass one with nothing else set.
docdb::Map idle(const Boutique& shop, const CustomerDisplaySnapshot& snapshot) {
    docdb::Map m = head(CustomerDisplayModes::idle, shop, snapshot);
    m.insert(S::boutiqueLogo, logoText(shop));
    m.insert(S::devise, shop.devise);
    m.insert(S::items, docdb::Array());
    m.insert(S::total, qint64(0));
    m.insert(itemCount, qint64(0));
    return m;
}

docdb::Map thankYou(const Boutique& shop, const CustomerDisplaySnapshot& snapshot) {
    docdb::Map m = head(CustomerDisplayModes::thankYou, shop, snapshot);
    m.insert(S::boutiqueLogo, logoText(shop));
    m.insert(S::devise, shop.devise);
    m.insert(S::numeroCommande, records::nullable(snapshot.numeroCommande));
    // An absent amount becomes an empty value, since 0 would read as a real amount.
    m.insert(S::montantTotal, snapshot.montantTotal ? docdb::Value(*snapshot.montantTotal) : docdb::Value());
    m.insert(S::message, docdb::Value());
    m.insert(S::items, docdb::Array());
    m.insert(S::total, qint64(0));
    m.insert(itemCount, qint64(0));
    return m;
}

}  // namespace CustomerDisplayRemoteState
