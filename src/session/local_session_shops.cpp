/*
 * Keeps the device's copy of the shops a signed-in user works with: the stored list, the
 * favourite, and the shop embedded in the user's record. Downloads rewrite the list as JSON texts,
 * and the readers decode it and narrow it for a shop-bound user. Local edits are written to
 * whichever of the three copies hold the shop. Live listeners keep their registrations in the
 * process-wide State and answer a snapshot by starting a background refresh. A shop download
 * remembers State's generation before it waits, so a sign-out in the meantime stops it from
 * writing.
 */
#include "session/local_session.h"

#include "docdb/json.h"
#include "foundation/device_helpers.h"
#include "foundation/local_keys.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"
#include "roles/role_permission_service.h"
#include "session/boutique_keys.h"
#include "session/entreprise.h"
#include "session/local_session_state.h"
#include "session/session_services.h"
#include "session/session_user.h"

#include <QDebug>

namespace LocalSession {

using namespace detail;
namespace UK = UtilisateurKeys;

namespace {
QString jsonText(const docdb::Map& map) { return QString::fromUtf8(docdb::json::write(docdb::Value(map))); }

// Undoes jsonText. A non-text value, a parse error or JSON that is not a map gives nothing, so the
// caller can pass over a damaged entry instead of comparing an id it does not have.
std::optional<docdb::Map> decodeMap(const docdb::Value& v) {
    if (!v.isString()) return std::nullopt;
    QString error;
    const docdb::Value decoded = docdb::json::read(v.toString().toUtf8(), &error);
    if (!error.isEmpty() || !decoded.isMap()) return std::nullopt;
    return decoded.toMap();
}

// For maps read from the store, where no document snapshot supplies the id: it comes from the map
// itself.
Boutique shopFrom(docdb::Map map) { return Boutique::fromJson(textOf(map.value(BoutiqueKeys::id)), map); }
}  // namespace

// ---- Shop list --------------------------------------------------------------------------------------

QCoro::Task<void> saveBoutiqueToLocal(const SessionServices& session) {
    platform::KeyValueStore& store = session.store;
    const auto user = sessionUser(store);
    if (!user) co_return;
    // Taken before the first await; a different number afterwards means that a sign-out happened
    // while the request was running.
    const quint64 generation = state().generation;
    docdb::Array list;
    const bool network = hasNetworkConnectivity();
    if (user->isShopBound()) {
        // A shop-bound user gets a list of exactly one shop, whatever else the enterprise owns.
        Boutique own = shopFrom(user->boutique);
        // His record's copy of the shop is the one written with the record; the shop's document
        // says what the shop is now (its type, its switches). Unreadable: the copy stands.
        if (!own.id.isEmpty()) {
            try {
                const docdb::DocumentSnapshot doc =
                    co_await Boutique::find(session.db, own.id).get(network ? docdb::Source::Default : docdb::Source::Cache);
                // A document that does not exist leaves the record's copy in place, as an
                // unreadable one does.
                if (doc.exists()) own = Boutique::fromJson(doc.id(), doc.data());
            } catch (const std::exception& e) {
                qWarning() << "session: the shop of a staff account is unreadable:" << e.what();
            }
            // Checked after the try block, so that it covers the failed read as well as the
            // successful one.
            if (generation != state().generation) co_return;
        }
        list.emplace_back(jsonText(own.toJson()));
    } else {
        // Offline, a list already stored is kept, because the cache may hold fewer shops than it
        // does. With no list stored, the cached query below is still better than nothing.
        if (!network && store.hasData(LocalKeys::boutiques)) co_return;
        const QString entrepriseId = sessionEntrepriseId(*user);
        // The enterprise's shops, as Boutique::get asks them.
        const docdb::Query query = session.db
                                       .collection(BoutiqueKeys::collection)
                                       .whereEqualTo(records::entrepriseIdPath, entrepriseId);
        const docdb::QuerySnapshot snap = co_await query.get(network ? docdb::Source::Default : docdb::Source::Cache);
        if (generation != state().generation) co_return;
        // Read after the await, so a favourite chosen while the query was running is the one
        // compared.
        const std::optional<Boutique> favourite = getFavorisStore(store);
        for (const docdb::DocumentSnapshot& doc : snap.docs()) {
            docdb::Map data = doc.data();
            const Boutique shop = Boutique::fromJson(doc.id(), data);
            list.emplace_back(jsonText(shop.toJson()));
            // The favourite is a separate full copy and would go stale if only the list were
            // renewed. A favourite that is not among the results stays as it was.
            if (favourite && favourite->id == shop.id) store.write(LocalKeys::favoris, shop.toJson());
        }
    }
    // Replaces the whole list, so shops no longer returned disappear from it. If the enterprise
    // query throws, this line is not reached and the previous list remains.
    store.write(LocalKeys::boutiques, list);
}

// An unopened store or a missing list gives an empty result. Entries are accepted both as JSON
// texts, the form written here, and as plain maps.
std::vector<Boutique> getLocalBoutiques(platform::KeyValueStore& store) {
    std::vector<Boutique> shops;
    if (!store.isOpen() || !store.hasData(LocalKeys::boutiques)) return shops;
    for (const docdb::Value& element : store.read(LocalKeys::boutiques).toArray()) {
        docdb::Value decoded = element.isString() ? docdb::json::read(element.toString().toUtf8()) : element;
        docdb::Map map = decoded.toMap();
        // The default currency is added to the returned shop only; the stored entry is not
        // changed.
        if (!map.contains(BoutiqueKeys::devise)) map.insert(BoutiqueKeys::devise, QStringLiteral("GNF"));
        shops.push_back(shopFrom(map));
    }
    const auto user = sessionUser(store);
    if (user && user->isShopBound()) {
        const QString own = textOf(user->boutique.value(BoutiqueKeys::id));
        // Narrows at reading time too, since the stored list may hold more than his shop: with A,
        // B and C stored and B his own, only B is returned.
        std::erase_if(shops, [&](const Boutique& b) { return b.id != own; });
    }
    return shops;
}

// Looks in the favourite first, then the list, then the shop embedded in the user's record, which
// can still answer when the list is absent or lacks the shop.
std::optional<Boutique> getLocalBoutiqueById(platform::KeyValueStore& store, const QString& id) {
    if (auto favourite = getFavorisStore(store); favourite && favourite->id == id) return favourite;
    for (Boutique& b : getLocalBoutiques(store))
        if (b.id == id) return b;
    try {
        if (const auto user = sessionUser(store); user && textOf(user->boutique.value(BoutiqueKeys::id)) == id)
            return shopFrom(user->boutique);
    } catch (const std::exception& e) {
        qWarning() << "session: the user's own shop is unreadable:" << e.what();
    }
    return std::nullopt;
}

void setFavorisStore(platform::KeyValueStore& store, const Boutique& shop, bool on) {
    // There is one favourite slot. Turning it off clears the slot whichever shop it held; the shop
    // argument is not looked at then.
    if (on) store.write(LocalKeys::favoris, shop.toJson());
    else store.remove(LocalKeys::favoris);
}

std::optional<Boutique> getFavorisStore(platform::KeyValueStore& store) {
    if (!store.isOpen() || !store.hasData(LocalKeys::favoris)) return std::nullopt;
    return shopFrom(store.read(LocalKeys::favoris).toMap());
}

// Lays the patch over the shop as passed in and stores the result in each local copy of that shop.
// Nothing is sent to the server from here.
Boutique applyLocalBoutiqueUpdate(platform::KeyValueStore& store, const Boutique& shop, const docdb::Map& patch) {
    docdb::Map merged = shop.toJson();
    for (const auto& [k, v] : patch) merged.insert(k, v);
    const Boutique updated = Boutique::fromJson(shop.id, merged);
    const QString text = jsonText(updated.toJson());

    if (auto favourite = getFavorisStore(store); favourite && favourite->id == shop.id) setFavorisStore(store, updated, true);

    // Without a stored list none is started: a list holding just this shop would make
    // saveBoutiqueToLocal, when offline, keep it as if it were complete.
    if (store.hasData(LocalKeys::boutiques)) {
        docdb::Array list = store.read(LocalKeys::boutiques).toArray();
        bool replaced = false;
        for (docdb::Value& element : list) {
            const auto map = decodeMap(element);
            // Entries that cannot be decoded are stepped over and written back unchanged.
            if (!map || textOf(map->value(BoutiqueKeys::id)) != shop.id) continue;
            element = text;
            replaced = true;
            break;
        }
        // A shop the list did not know is added at its end.
        if (!replaced) list.emplace_back(text);
        store.write(LocalKeys::boutiques, list);
    }

    // The user's record must follow, because getLocalBoutiqueById falls back to it and
    // saveBoutiqueToLocal starts from it for a shop-bound user.
    if (auto user = sessionUser(store); user && textOf(user->boutique.value(BoutiqueKeys::id)) == shop.id) {
        user->boutique = updated.toJson();
        setSessionUser(store, *user);
    }
    return updated;
}

// ---- Live listeners ---------------------------------------------------------------------------------

void listenUserUpdate(const SessionServices& session) {
    State& s = state();
    // An active user listener ends the call here, so calling again neither doubles the listener
    // nor repeats the role sync and the migration below.
    if (!signedIn(session) || !hasUser(session) || s.user.isActive()) return;
    const auto user = sessionUser(session.store);
    if (!user || user->id.isEmpty()) return;
    // The callback keeps the address of session, which must therefore outlive the registration.
    s.user = Utilisateur::find(session.db, user->id)
                 .addSnapshotListener(
                     [on = &session](const docdb::DocumentSnapshot&) {
                         // Asked again at each snapshot, since one may still arrive after the
                         // sign-out.
                         if (signedIn(*on)) runInBackground(updateUserLocalData(*on, false));
                     },
                     [](const docdb::Error&) {});
    listenEntrepriseModuleUpdates(session);
    syncRolePermissions(session);
    runMigration(session.store);
}

void listenEntrepriseModuleUpdates(const SessionServices& session) {
    State& s = state();
    if (!signedIn(session) || !hasUser(session)) return;
    // Unlike the user listener, this one is replaced at each call that gets past the check above.
    // The old one goes before the id is known, so a user without an enterprise is left with no
    // listener on the previous one.
    s.entreprise.remove();
    s.entreprise = {};
    const auto user = sessionUser(session.store);
    const QString id = user ? sessionEntrepriseId(*user) : QString();
    if (id.isEmpty()) return;
    s.entreprise = session.db.collection(EntrepriseKeys::collection)
                       .doc(id)
                       .addSnapshotListener(
                           [on = &session](const docdb::DocumentSnapshot& snap) {
                               // A snapshot with pending writes shows this device's own change
                               // before the server has confirmed it; the refresh waits for a
                               // confirmed one.
                               if (signedIn(*on) && snap.exists() && !snap.metadata().hasPendingWrites)
                                   runInBackground(updateUserLocalData(*on, true));
                           },
                           [](const docdb::Error&) {});
}

void listenStoreUpdate(const SessionServices& session, const Boutique& shop) {
    State& s = state();
    // One listener per shop id: a second call for the same shop does nothing.
    if (!signedIn(session) || !hasUser(session) || shop.id.isEmpty() || s.shops.count(shop.id)) return;
    s.shops[shop.id] = session.db.collection(BoutiqueKeys::collection)
                           .doc(shop.id)
                           .addSnapshotListener(
                               [on = &session](const docdb::DocumentSnapshot&) {
                                   // Whichever shop changed, the whole list is loaded again.
                                   if (signedIn(*on)) runInBackground(saveBoutiqueToLocal(*on));
                               },
                               [](const docdb::Error&) {});
}

void syncRolePermissions(const SessionServices& session) {
    if (!signedIn(session) || !hasUser(session)) return;
    const std::optional<Utilisateur> user = sessionUser(session.store);
    if (!user) return;
    const QString id = sessionEntrepriseId(*user);
    if (id.isEmpty()) return;
    docdb::Map entreprise;
    // Takes the fullest enterprise at hand: the user's own map, else the one inside his shop, else
    // a map with nothing but the id.
    if (user->entreprise) entreprise = *user->entreprise;
    else if (user->boutique.value(UK::entreprise).isMap()) entreprise = user->boutique.value(UK::entreprise).toMap();
    else entreprise.insert(UK::id, id);
    runInBackground(session.roles.initialize(entreprise, id));
}

ListenerCounts listenerCounts() {
    const State& s = state();
    // The shops are counted by their entries in the map, without asking whether each registration
    // is still active.
    return ListenerCounts{s.user.isActive(), s.entreprise.isActive(), int(s.shops.size())};
}

}  // namespace LocalSession
