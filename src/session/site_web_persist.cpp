#include "session/site_web_persist.h"

#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "session/site_web_boutique.h"

namespace SiteWebPersist {

docdb::Map mergeMaps(docdb::Map stored, const docdb::Map& patch) {
    for (const auto& [k, v] : patch) {
        if (v.isMap() && stored.value(k).isMap()) stored.insert(k, mergeMaps(stored.value(k).toMap(), v.toMap()));
        else stored.insert(k, v);
    }
    return stored;
}

QCoro::Task<docdb::Map> mergeBoutiquePatch(docdb::Database db, WriteGuardService& guard, QString boutiqueId, std::optional<QString> typeActivite, docdb::Map fallback,
                                           docdb::Map patch) {
    docdb::Map stored = fallback;
    if (!boutiqueId.isEmpty()) {
        try {
            QCoro::Task<docdb::DocumentSnapshot> reading = getDocOfflineSafe(guard, Boutique::find(db, boutiqueId));
            const docdb::DocumentSnapshot doc = co_await reading;
            if (doc.exists()) {
                const docdb::Value site = doc.data().value(BoutiqueKeys::siteWeb);
                stored = site.isMap() ? site.toMap() : docdb::Map{};
            }
        } catch (const std::exception&) {
            // Unreadable now: the shop's own copy stands in.
        }
    }
    const docdb::Map merged = mergeMaps(std::move(stored), patch);
    const docdb::Map normalised = SiteWebBoutique::fromJson(merged, typeActivite, false).toJson();
    co_return mergeMaps(merged, normalised);
}

}  // namespace SiteWebPersist
