/*
 * Reads the shop's warehouses once, then turns each choice into a location sent through reported,
 * followed by changed for the display. Two members make up the choice: toEntrepot_ says floor or
 * warehouse, and selectedId_ remembers which warehouse. The warehouse itself is looked up by id
 * when needed, and until load has filled the list only the shop floor can be chosen.
 */
#include "suppliers/reception_destination_picker_state.h"

#include "session/session_user_source.h"

#include <QPointer>

#include <algorithm>

ReceptionDestinationPickerState::ReceptionDestinationPickerState(docdb::Database db, const SessionUserSource& session,
                                                                 Boutique shop, QObject* parent)
    : QObject(parent), db_(std::move(db)), session_(session), shop_(std::move(shop)) {}

QCoro::Task<void> ReceptionDestinationPickerState::load() {
    if (started_) co_return;
    // Set before the await, so a second call made while the read is running returns at once.
    started_ = true;
    std::vector<Entrepot> found;
    if (const std::optional<Utilisateur> user = session_.user()) {
        QPointer<ReceptionDestinationPickerState> self(this);
        auto fetching = Entrepot::fetchForBoutique(*user, shop_.id, db_);
        found = co_await fetching;
        // The state may be destroyed during the read; no member may be touched after that.
        if (!self) co_return;
    }
    std::erase_if(found, [](const Entrepot& e) { return !e.actif; });
    entrepots_ = std::move(found);
    loading_ = false;
    if (toEntrepot_ && !entrepots_.empty()) {
        if (!selected()) selectedId_ = entrepots_.front().id;
        reportSelected();
    }
    emit changed();
}

const Entrepot* ReceptionDestinationPickerState::selected() const {
    // The pointer returned points into entrepots_, so it must not be kept across a load that
    // replaces the list.
    const auto it = std::find_if(entrepots_.begin(), entrepots_.end(), [&](const Entrepot& e) { return e.id == selectedId_; });
    return it == entrepots_.end() ? nullptr : &*it;
}

EmplacementStock ReceptionDestinationPickerState::current() const {
    const Entrepot* e = toEntrepot_ ? selected() : nullptr;
    return e ? EmplacementStock::entrepot(e->id, e->nom) : EmplacementStock::rayon();
}

void ReceptionDestinationPickerState::reportSelected() {
    if (const Entrepot* e = selected()) emit reported(EmplacementStock::entrepot(e->id, e->nom));
}

void ReceptionDestinationPickerState::chooseRayon() {
    // selectedId_ is left alone: after warehouse B, then the floor, chooseEntrepot comes back to
    // B, not to the first in the list.
    toEntrepot_ = false;
    emit reported(EmplacementStock::rayon());
    emit changed();
}

void ReceptionDestinationPickerState::chooseEntrepot() {
    if (entrepots_.empty()) return;
    toEntrepot_ = true;
    if (!selected()) selectedId_ = entrepots_.front().id;
    reportSelected();
    emit changed();
}

void ReceptionDestinationPickerState::chooseWarehouse(const QString& id) {
    if (id.isEmpty()) return;
    const auto it = std::find_if(entrepots_.begin(), entrepots_.end(), [&](const Entrepot& e) { return e.id == id; });
    if (it == entrepots_.end()) return;
    toEntrepot_ = true;
    selectedId_ = id;
    reportSelected();
    emit changed();
}
