/*
 * Builds the full settings map to write for a shop or an enterprise from a caller's edited copy.
 * The merge functions first reduce the patch to what the caller changed, then read the stored map,
 * lay the changes over it and normalise the result through the record. Nothing is written here.
 * The fetch and merge functions are coroutines that keep the write guard by reference, so it must
 * outlive the task.
 */
#include "session/site_web_persist.h"

#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "session/entreprise.h"
#include "session/entreprise_keys.h"
#include "session/site_web_boutique.h"
#include "session/site_web_entreprise.h"

namespace SiteWebPersist {

namespace {

QCoro::Task<docdb::Map> fetchSiteWebOf(docdb::DocumentReference ref, WriteGuardService& guard, QString key, docdb::Map fallback) {
    try {
        QCoro::Task<docdb::DocumentSnapshot> reading = getDocOfflineSafe(guard, ref);
        const docdb::DocumentSnapshot doc = co_await reading;
        if (!doc.exists()) co_return fallback;
        const docdb::Value site = doc.data().value(key);
        // An existing document whose value is missing or not a map gives an empty map, not the
        // fallback: the fallback is for documents that are absent or could not be read.
        co_return site.isMap() ? site.toMap() : docdb::Map{};
    } catch (const std::exception&) {
        // Unreadable now: the caller's copy stands in, so an offline save still writes a whole map.
        co_return fallback;
    }
}

}  // namespace

docdb::Map mergeMaps(docdb::Map stored, const docdb::Map& patch) {
    for (const auto& [k, v] : patch) {
        // Only two maps are merged; a list, a null or a value of another type replaces the stored
        // one whole. Stored {a: 1, b: {x: 1, y: 2}} with patch {b: {x: 5}} gives {a: 1, b: {x: 5,
        // y: 2}}. A key cannot be removed this way, only set to null.
        if (v.isMap() && stored.value(k).isMap()) stored.insert(k, mergeMaps(stored.value(k).toMap(), v.toMap()));
        else stored.insert(k, v);
    }
    return stored;
}

docdb::Map changesOf(const docdb::Map& base, const docdb::Map& patch) {
    docdb::Map out;
    for (const auto& [k, v] : patch) {
        // The contains test makes a null for a key the base lacks count as a change. Keys the base
        // has and the patch lacks are not reported.
        if (base.contains(k) && base.value(k) == v) continue;
        if (v.isMap() && base.value(k).isMap()) {
            const docdb::Map inner = changesOf(base.value(k).toMap(), v.toMap());
            // Two maps can differ and still hold no change: base {x: 1, y: 2} with patch {x: 1}
            // gives an empty inner map, which is left out.
            if (!inner.isEmpty()) out.insert(k, inner);
        } else {
            out.insert(k, v);
        }
    }
    return out;
}

docdb::Map composeBoutiqueWrite(const std::optional<QString>& typeActivite, const docdb::Map& patch, const docdb::Map& stored) {
    const docdb::Map merged = mergeMaps(stored, patch);
    const docdb::Map normalised = SiteWebBoutique::fromJson(merged, typeActivite, false).toJson();
    // The normalised map goes on top, so its cleaned values win, while keys the record does not
    // know remain from the merged map.
    return mergeMaps(merged, normalised);
}

docdb::Map composeEntrepriseWrite(const docdb::Map& patch, const docdb::Map& stored) {
    const docdb::Map merged = mergeMaps(stored, patch);
    return mergeMaps(merged, SiteWebEntreprise::fromJson(merged).toJson());
}

QCoro::Task<docdb::Map> fetchBoutiqueRaw(docdb::Database db, WriteGuardService& guard, QString boutiqueId, docdb::Map fallback) {
    QCoro::Task<docdb::Map> fetching = fetchSiteWebOf(Boutique::find(db, boutiqueId), guard, BoutiqueKeys::siteWeb, std::move(fallback));
    co_return co_await fetching;
}

QCoro::Task<docdb::Map> fetchEntrepriseRaw(docdb::Database db, WriteGuardService& guard, QString entrepriseId, docdb::Map fallback) {
    QCoro::Task<docdb::Map> fetching =
        fetchSiteWebOf(Entreprise::find(db, entrepriseId), guard, EntrepriseKeys::siteWeb, std::move(fallback));
    co_return co_await fetching;
}

QCoro::Task<docdb::Map> mergeBoutiquePatch(docdb::Database db, WriteGuardService& guard, QString boutiqueId,
                                           std::optional<QString> typeActivite, docdb::Map fallback, docdb::Map patch) {
    // Must run before the fallback is moved from below. With fallback {titre: A, slug: s}, patch
    // {titre: B, slug: s} and a stored slug now t, the change is titre alone, so the result keeps
    // slug t.
    const docdb::Map changes = changesOf(fallback, patch);
    docdb::Map stored = fallback;
    if (!boutiqueId.isEmpty()) {
        QCoro::Task<docdb::Map> fetching = fetchBoutiqueRaw(db, guard, boutiqueId, std::move(fallback));
        stored = co_await fetching;
    }
    co_return composeBoutiqueWrite(typeActivite, changes, stored);
}

QCoro::Task<docdb::Map> mergeEntreprisePatch(docdb::Database db, WriteGuardService& guard, QString entrepriseId,
                                             docdb::Map fallback, docdb::Map patch) {
    const docdb::Map changes = changesOf(fallback, patch);
    // Copied, not moved, as the fetch still needs the fallback. Without an id this copy is the
    // base of the write.
    docdb::Map stored = fallback;
    if (!entrepriseId.isEmpty()) {
        QCoro::Task<docdb::Map> fetching = fetchEntrepriseRaw(db, guard, entrepriseId, std::move(fallback));
        stored = co_await fetching;
    }
    co_return composeEntrepriseWrite(changes, stored);
}

}  // namespace SiteWebPersist
