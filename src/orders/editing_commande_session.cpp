#include "orders/editing_commande_session.h"

#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"
#include "session/utilisateur.h"

namespace {

std::optional<QString> storeKey() {
    const auto user = Utilisateur::auth();
    if (!user || user->id.isEmpty()) return std::nullopt;
    return LocalKeys::editingCommande(user->id);
}

// The stored session when it is a map of that shop.
std::optional<docdb::Map> sessionOf(const QString& boutiqueId) {
    const auto key = storeKey();
    if (boutiqueId.isEmpty() || !key) return std::nullopt;
    const docdb::Value stored = platform::KeyValueStore::instance().read(*key);
    if (!stored.isMap()) return std::nullopt;
    if (records::textForm(stored.toMap().value(LocalKeys::EditingCommande::boutiqueId)) != boutiqueId) return std::nullopt;
    return stored.toMap();
}

}  // namespace

namespace EditingCommandeSession {

void save(const QString& boutiqueId, const Commande& commande, bool remboursement) {
    const auto key = storeKey();
    if (commande.id.isEmpty() || !key) return;
    docdb::Map order = commande.toJson();
    order.insert(CommandeKeys::id, commande.id);
    platform::KeyValueStore::instance().write(
        *key, docdb::Map{{LocalKeys::EditingCommande::boutiqueId, boutiqueId}, {LocalKeys::EditingCommande::remboursement, remboursement}, {LocalKeys::EditingCommande::commande, order}});
}

std::optional<Commande> loadForBoutique(const QString& boutiqueId) {
    const auto session = sessionOf(boutiqueId);
    if (!session) return std::nullopt;
    const docdb::Value order = session->value(LocalKeys::EditingCommande::commande);
    if (!order.isMap()) return std::nullopt;
    const QString id = records::textForm(order.toMap().value(CommandeKeys::id)).value_or(QString());
    if (id.isEmpty()) return std::nullopt;
    try {
        return Commande::fromJson(id, order.toMap());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool isRemboursementForBoutique(const QString& boutiqueId) {
    const auto session = sessionOf(boutiqueId);
    return session && session->value(LocalKeys::EditingCommande::remboursement) == docdb::Value(true);
}

void clear() {
    if (const auto key = storeKey()) platform::KeyValueStore::instance().remove(*key);
}

}  // namespace EditingCommandeSession

namespace CommandeEditGuard {

std::optional<QString> normalizeClientId(const docdb::Value& value) {
    std::optional<QString> id;
    if (value.isString()) id = value.toString().trimmed();
    else if (value.isMap()) id = records::textForm(value.toMap().value(CommandeKeys::id)).value_or(QString()).trimmed();
    if (!id || id->isEmpty()) return std::nullopt;
    return id;
}

bool isCommandeClientChanged(const std::optional<QString>& chosenId, const std::optional<docdb::Map>& orderClient) {
    const auto chosen = chosenId ? normalizeClientId(docdb::Value(*chosenId)) : std::nullopt;
    const auto stored = orderClient ? normalizeClientId(docdb::Value(*orderClient)) : std::nullopt;
    return chosen != stored;
}

}  // namespace CommandeEditGuard
