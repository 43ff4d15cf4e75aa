/*
 * Counts units, occupied units and occupied rent for each building of a shop, and keeps the
 * figures live. watchByImmeuble listens to the shop's unit query and hands each snapshot to
 * aggregateFromDocs, which starts again from nothing, so no count carries over between snapshots.
 */
#include "real_estate/immobilier_occupancy_service.h"

#include "real_estate/bien_immobilier.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/immo_fields.h"
#include "session/boutique.h"

#include <algorithm>

namespace IosBK = BienImmobilierKeys;

ImmeubleOccupancyMap ImmobilierOccupancyService::aggregateFromDocs(const std::vector<docdb::DocumentSnapshot>& docs) {
    ImmeubleOccupancyMap out;
    const QString occupe = BienLabels::statut(StatutBien::occupe);
    for (const docdb::DocumentSnapshot& doc : docs) {
        const docdb::Map data = doc.data();
        const docdb::Value immeuble = data.value(IosBK::immeuble);
        // A unit without a building, or whose building has no id, enters no count.
        if (!immeuble.isMap()) continue;
        const QString id = ImmoFields::idOf(immeuble.toMap());
        if (id.isEmpty()) continue;
        auto at = std::find_if(out.begin(), out.end(), [&id](const ImmeubleOccupancy& o) { return o.immeubleId == id; });
        if (at == out.end()) at = out.insert(out.end(), ImmeubleOccupancy{id});
        ++at->unitCount;
        const docdb::Value statut = data.value(IosBK::statut);
        if (statut.isString() && statut.toString() == occupe) {
            ++at->occupiedCount;
            // Only occupied units add rent, and a missing rent counts as 0: three units, two of
            // them occupied, one at 50000 and one without a rent, give 3, 2 and 50000.
            at->occupiedRent += ImmoFields::optionalInt(data, IosBK::loyerBase).value_or(0);
        }
    }
    return out;
}

ImmoLiveSource<ImmeubleOccupancyMap> ImmobilierOccupancyService::watchByImmeuble(const Boutique& shop) const {
    const docdb::Query units = BienImmobilier::getAppartementsByBoutique(db_, shop);
    return ImmoLiveSource<ImmeubleOccupancyMap>(
        [units](ImmoLiveSource<ImmeubleOccupancyMap>::OnValue onValue, ImmoLiveSource<ImmeubleOccupancyMap>::OnError onError) {
            auto registration = std::make_shared<docdb::ListenerRegistration>(units.addSnapshotListener(
                [onValue, onError](const docdb::QuerySnapshot& snap) {
                    ImmeubleOccupancyMap map;
                    // A failed aggregation goes to onError and returns, so no partial map reaches
                    // onValue. The onValue call stays outside the try, so its own exceptions are
                    // not reported as aggregation errors.
                    try {
                        map = aggregateFromDocs(snap.docs());
                    } catch (...) {
                        onError(std::current_exception());
                        return;
                    }
                    onValue(map);
                },
                [onError](const docdb::Error& e) { onError(std::make_exception_ptr(e)); }));
            return ImmoSubscription([registration] { registration->remove(); });
        });
}
