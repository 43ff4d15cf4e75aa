#pragma once

#include "orders/commande.h"

#include <QString>

#include <optional>

class SessionUserSource;
namespace platform {
class Clock;
class KeyValueStore;
}  // namespace platform

// The order being edited on the selling screen, kept in the local store under
// "editing_commande_" + the signed-in user's id so that the edit survives a restart. One per
// user, whatever the shop; a new one replaces the old. Without a signed-in user nothing is
// kept and nothing is found.
class EditingCommandeSession {
public:
    // The clock dates a remembered order stored without its date.
    EditingCommandeSession(platform::KeyValueStore& store, const SessionUserSource& session, const platform::Clock& clock)
        : store_(&store), session_(&session), clock_(&clock) {}

    // Nothing when the order's id is empty.
    void save(const QString& boutiqueId, const Commande& commande, bool remboursement) const;
    // The remembered order when it belongs to that shop and reads; none otherwise.
    std::optional<Commande> loadForBoutique(const QString& boutiqueId) const;
    bool isRemboursementForBoutique(const QString& boutiqueId) const;
    void clear() const;

private:
    std::optional<QString> storeKey() const;
    std::optional<docdb::Map> sessionOf(const QString& boutiqueId) const;

    platform::KeyValueStore* store_;
    const SessionUserSource* session_;
    const platform::Clock* clock_;
};

// Whether an edited order's customer was changed at checkout.
namespace CommandeEditGuard {

// A text trimmed, a map's "id" trimmed; none when blank or of another kind.
std::optional<QString> normalizeClientId(const docdb::Value& value);
bool isCommandeClientChanged(const std::optional<QString>& chosenId, const std::optional<docdb::Map>& orderClient);

}  // namespace CommandeEditGuard
