/*
 * Keeps one order under edit per user in the local store, as a map holding the shop's id, the
 * refund flag and the order itself. Both reads go through sessionOf, which yields the map only to
 * the shop that saved it, and each call derives the key afresh, so a change of user changes the
 * entry seen. The guard functions at the end work apart from the store, comparing two customer ids
 * after bringing them to one form.
 */
#include "orders/editing_commande_session.h"

#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"

std::optional<QString> EditingCommandeSession::storeKey() const {
    const auto user = session_->user();
    if (!user || user->id.isEmpty()) return std::nullopt;
    return LocalKeys::editingCommande(user->id);
}

// The stored session when it is a map of that shop.
std::optional<docdb::Map> EditingCommandeSession::sessionOf(const QString& boutiqueId) const {
    const auto key = storeKey();
    if (boutiqueId.isEmpty() || !key) return std::nullopt;
    const docdb::Value stored = store_->read(*key);
    if (!stored.isMap()) return std::nullopt;
    // A stored map without a readable shop id also fails here, since an empty optional never
    // equals the requested id.
    if (records::textForm(stored.toMap().value(LocalKeys::EditingCommande::boutiqueId)) != boutiqueId) return std::nullopt;
    return stored.toMap();
}

void EditingCommandeSession::save(const QString& boutiqueId, const Commande& commande, bool remboursement) const {
    const auto key = storeKey();
    // Returning here leaves an earlier saved edit in place.
    if (commande.id.isEmpty() || !key) return;
    docdb::Map order = commande.toJson();
    // Loading takes the id from inside this map and gives up without it, so it is set explicitly.
    order.insert(CommandeKeys::id, commande.id);
    store_->write(
        *key, docdb::Map{{LocalKeys::EditingCommande::boutiqueId, boutiqueId}, {LocalKeys::EditingCommande::remboursement, remboursement}, {LocalKeys::EditingCommande::commande, order}});
}

std::optional<Commande> EditingCommandeSession::loadForBoutique(const QString& boutiqueId) const {
    const auto session = sessionOf(boutiqueId);
    if (!session) return std::nullopt;
    const docdb::Value order = session->value(LocalKeys::EditingCommande::commande);
    if (!order.isMap()) return std::nullopt;
    const QString id = records::textForm(order.toMap().value(CommandeKeys::id)).value_or(QString());
    if (id.isEmpty()) return std::nullopt;
    try {
        return Commande::fromJson(id, order.toMap(), *clock_);
    } catch (const std::exception&) {
        // An order that no longer decodes counts as none; its entry stays stored until the next
        // save or clear.
        return std::nullopt;
    }
}

bool EditingCommandeSession::isRemboursementForBoutique(const QString& boutiqueId) const {
    const auto session = sessionOf(boutiqueId);
    // A missing flag reads as no refund.
    return session && session->value(LocalKeys::EditingCommande::remboursement) == docdb::Value(true);
}

// Removes the user's entry whichever shop it belongs to.
void EditingCommandeSession::clear() const {
    if (const auto key = storeKey()) store_->remove(*key);
}

namespace CommandeEditGuard {

std::optional<QString> normalizeClientId(const docdb::Value& value) {
    std::optional<QString> id;
    if (value.isString()) id = value.toString().trimmed();
    else if (value.isMap()) id = records::textForm(value.toMap().value(CommandeKeys::id)).value_or(QString()).trimmed();
    // Blank becomes none, so an empty text and an absent customer compare equal.
    if (!id || id->isEmpty()) return std::nullopt;
    return id;
}

// Two absent customers count as unchanged, and " c7 " matches a map whose id is "c7"; none against
// "c7" is a change.
bool isCommandeClientChanged(const std::optional<QString>& chosenId, const std::optional<docdb::Map>& orderClient) {
    const auto chosen = chosenId ? normalizeClientId(docdb::Value(*chosenId)) : std::nullopt;
    const auto stored = orderClient ? normalizeClientId(docdb::Value(*orderClient)) : std::nullopt;
    return chosen != stored;
}

}  // namespace CommandeEditGuard
