#include "session/storefront_public_sync.h"

#include "foundation/offline_safe.h"
#include "session/boutique.h"

namespace K = BoutiqueKeys;

QStringList StorefrontPublicSync::triggerKeys() {
    return {K::siteWeb,          K::nom,           K::telephone,       K::adresse,
            K::latitude,         K::longitude,     K::devise,          K::djomyActif,
            K::djomyVitrineActif, K::djomyCarteActif, K::djomyClientId, K::djomyClientSecret,
            K::suivreLivraison,  K::sid,           K::token,           K::senderName};
}

QStringList StorefrontPublicSync::publicKeys() {
    return {K::id,         K::nom,        K::telephone,       K::adresse,         K::latitude,
            K::longitude,  K::devise,     K::djomyActif,      K::djomyVitrineActif, K::djomyCarteActif,
            K::suivreLivraison, K::siteWeb};
}

bool StorefrontPublicSync::touchesPublicCopy(const docdb::Map& patch) {
    for (const QString& k : triggerKeys())
        if (patch.contains(k)) return true;
    return false;
}

QCoro::Task<void> StorefrontPublicSync::applyBoutiquePatch(Boutique shop, docdb::Map patch) {
    if (!touchesPublicCopy(patch)) co_return;
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(Boutique::find(shop.id));
    docdb::Map merged = snap.exists() ? snap.data() : shop.toJson();
    for (const QString& k : triggerKeys()) {
        const docdb::Value* v = patch.find(k);
        if (!v) continue;
        if (k == K::siteWeb && v->isMap()) {
            docdb::Map site = merged.value(K::siteWeb).toMap();
            for (const auto& [sk, sv] : v->toMap()) site.insert(sk, sv);
            merged.insert(K::siteWeb, site);
        } else {
            merged.insert(k, *v);
        }
    }
    const docdb::Map embedded = Boutique::fromJson(shop.id, merged).toJson();
    docdb::Map publicDoc;
    for (const QString& k : publicKeys())
        if (embedded.contains(k)) publicDoc.insert(k, embedded.value(k));
    guardedSet(docdb::Database::instance().collection(K::publicCollection).doc(shop.id), publicDoc);
}

QCoro::Task<void> StorefrontPublicSync::remove(QString boutiqueId) {
    guardedDelete(docdb::Database::instance().collection(K::publicCollection).doc(boutiqueId));
    co_return;
}
