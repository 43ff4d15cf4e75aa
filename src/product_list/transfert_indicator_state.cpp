/*
 * Counts a shop's pending transfers from several live queries. Each listener writes the ids it
 * sees into its own slot of ids_ and signals a change, and count merges the slots.
 */
#include "product_list/transfert_indicator_state.h"

#include "stock/transfert_boutique.h"

#include <QPointer>

TransfertIndicatorState::TransfertIndicatorState(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId,
                                                 QObject* parent)
    : QObject(parent) {
    if (entrepriseId.isEmpty()) return;  // no enterprise, no transfer of it
    const std::vector<docdb::Query> queries = TransfertBoutique::getEnAttente(db, boutiqueId, entrepriseId);
    // Sized before the first listener is added, as each one writes to its slot by index.
    ids_.resize(queries.size());
    QPointer<TransfertIndicatorState> self(this);
    for (size_t i = 0; i < queries.size(); ++i) {
        const auto set = [self, i](QSet<QString> ids) {
            // An answer with the same ids is dropped, so changed is emitted only for a real
            // difference.
            if (!self || self->ids_[i] == ids) return;
            self->ids_[i] = std::move(ids);
            emit self->changed();
        };
        listeners_.push_back(queries[i].addSnapshotListener(
            [set](const docdb::QuerySnapshot& snap) {
                QSet<QString> ids;
                for (const auto& doc : snap.docs()) ids.insert(doc.id());
                set(std::move(ids));
            },
            [set](const docdb::Error&) { set({}); }));
    }
}

TransfertIndicatorState::~TransfertIndicatorState() {
    for (auto& l : listeners_) l.remove();
}

int TransfertIndicatorState::count() const {
    // A transfer found by two queries counts once: {a, b} and {b, c} give 3.
    QSet<QString> all;
    for (const auto& s : ids_) all.unite(s);
    return int(all.size());
}
