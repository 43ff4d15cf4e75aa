/*
 * Decides which drawer features are on and which mode the labels follow. Module switches come from
 * two enterprise copies, the user's own and the shop's: liveShop first refreshes the shop from the
 * local store, resolvedEntrepriseMap merges the copies, and the session-based module tests read
 * one key of the result. contextBoutique supplies a shop when the screen has none. Nothing is
 * cached here, so each call sees the session and store as they are at that moment.
 */
#include "shell/drawer_menu_config.h"

#include "foundation/local_keys.h"
#include "foundation/record_fields.h"
#include "platform/key_value_store.h"
#include "session/boutique_keys.h"
#include "session/entreprise.h"
#include "session/local_session.h"
#include "session/session_services.h"
#include "shell/shell_session.h"

#include <exception>

namespace DrawerMenuConfig {

namespace {
namespace EK = EntrepriseKeys;

// The switches the shop's enterprise copy decides, in the order they are laid over.
const QStringList& moduleKeys() { return EK::moduleSwitches; }

// An id without a text form becomes empty, which contextBoutique takes as no shop.
QString idText(const docdb::Map& map) { return records::textForm(map.value(BoutiqueKeys::id)).value_or(QString()); }

// A missing map counts as switched off.
bool switchOf(const std::optional<docdb::Map>& map, const QString& key) {
    return map && records::parseSwitch(map->value(key));
}

// The shop as the session's local copies hold it now: a screen keeps the copy it was opened
// with, while those copies follow the shop's document and the switches of its enterprise.
std::optional<Boutique> liveShop(const SessionServices* session, const std::optional<Boutique>& shop) {
    // Without an id or a session there is nothing to look up, so the given value goes back
    // unchanged, nullopt included.
    if (!shop || shop->id.isEmpty() || !session) return shop;
    try {
        platform::KeyValueStore& kv = session->store;
        if (kv.isOpen())
            if (auto live = LocalSession::getLocalBoutiqueById(kv, shop->id)) return live;
    } catch (const std::exception&) {
        // An unreadable local copy: the screen's own stands.
    }
    return shop;
}

bool resolvedSwitch(const SessionServices* session, const std::optional<Boutique>& shop, const QString& key) {
    return switchOf(resolvedEntrepriseMap(session, shop), key);
}
}  // namespace

std::optional<docdb::Map> resolvedEntrepriseMap(const SessionServices* session, const std::optional<Boutique>& given) {
    const auto user = ShellSession::user(session);
    const std::optional<Boutique> shop = liveShop(session, given);
    docdb::Map result;
    // The user's copy is the base; the shop's copy is laid over it below.
    if (user && user->entreprise && !user->entreprise->isEmpty()) result = *user->entreprise;

    std::optional<docdb::Map> copy;
    // A given shop settles the source even when it has no enterprise copy. The user's embedded
    // shop may be a different one, so its switches are not borrowed.
    if (shop) copy = shop->entreprise;
    else if (user && user->boutique.value(BoutiqueKeys::entreprise).isMap()) copy = user->boutique.value(BoutiqueKeys::entreprise).toMap();

    if (copy && !copy->isEmpty()) {
        // Identity only fills gaps: an id or name already in the user's copy stays.
        for (const QString& key : {EK::id, EK::nom})
            if (result.value(key).isNull() && copy->find(key)) result.insert(key, copy->value(key));
        // Modules go the other way and overwrite. If the user's copy has a module on and the
        // shop's has it off, the result is off; if the shop's copy lacks the key, the user's value
        // stays.
        for (const QString& key : moduleKeys())
            if (copy->find(key)) result.insert(key, copy->value(key));  // a null decides too
    }
    // Callers get either no map or one with content, so they need no separate test for an empty
    // one.
    if (result.isEmpty()) return std::nullopt;
    return result;
}

bool isRhModuleEnabled(const SessionServices* session, const std::optional<Boutique>& shop) { return resolvedSwitch(session, shop, EK::moduleRh); }
bool isCamionsModuleEnabled(const SessionServices* session, const std::optional<Boutique>& shop) { return resolvedSwitch(session, shop, EK::moduleCamions); }
bool isReseauModuleEnabled(const SessionServices* session, const std::optional<Boutique>& shop) { return resolvedSwitch(session, shop, EK::moduleReseau); }
bool isProductAiModuleEnabled(const SessionServices* session, const std::optional<Boutique>& shop) { return resolvedSwitch(session, shop, EK::moduleProductAi); }

bool isImmoModuleEnabled(const SessionServices* session, const std::optional<Boutique>& given) {
    // Two consents are needed: the enterprise's switch and the shop's own flag. With the switch on
    // and the shop's flag off the module is off; with no shop the switch decides alone.
    if (!resolvedSwitch(session, given, EK::moduleImmo)) return false;
    const std::optional<Boutique> shop = liveShop(session, given);
    return !shop || shop->immo;
}

// The tests that take a map read just that map, with no merge and no session, so their answer can
// differ from the session-based ones for the same enterprise.
bool entrepriseModuleRhEnabledFor(const std::optional<docdb::Map>& e) { return switchOf(e, EK::moduleRh); }
bool entrepriseModuleImmoEnabledFor(const std::optional<docdb::Map>& e) { return switchOf(e, EK::moduleImmo); }
bool entrepriseModuleReseauEnabledFor(const std::optional<docdb::Map>& e) { return switchOf(e, EK::moduleReseau); }
bool entrepriseModuleCamionsEnabledFor(const std::optional<docdb::Map>& e) { return switchOf(e, EK::moduleCamions); }
bool entrepriseModuleProductAiEnabledFor(const std::optional<docdb::Map>& e) { return switchOf(e, EK::moduleProductAi); }
bool entrepriseModuleVitrineEnabledFor(const docdb::Map& e) { return records::parseSwitch(e.value(EK::moduleVitrine)); }

bool isPreparationMode(const SessionServices* session) {
    const auto user = ShellSession::user(session);
    // Read from the user's own enterprise copy and not from the merged map, so changing shop does
    // not change the mode.
    return user && switchOf(user->entreprise, EK::modePreparation);
}

MenuMode menuMode(const SessionServices* session) {
    return MenuMode{isPreparationMode(session), ShellSession::restaurantContext(session)};
}

// Tries three sources in order: the given shop, the shop embedded in the user, then the last one
// kept in the local store. The two lookups have separate try blocks, so an embedded shop that
// cannot be parsed still leaves the stored one its turn.
std::optional<Boutique> contextBoutique(const SessionServices* session, const std::optional<Boutique>& override) {
    if (override) return override;
    try {
        if (const auto user = ShellSession::user(session)) {
            docdb::Map copy = user->boutique;
            const QString id = idText(copy);
            if (!id.isEmpty()) {
                // Gaps are filled on a local copy, so the session user is not altered. An embedded
                // shop holding only an id thus reaches fromJson with an empty name, an enterprise
                // with empty texts and the default currency.
                if (copy.value(BoutiqueKeys::nom).isNull()) copy.insert(BoutiqueKeys::nom, QString());
                if (copy.value(BoutiqueKeys::entreprise).isNull()) copy.insert(BoutiqueKeys::entreprise, docdb::Map{{EK::id, QString()}, {EK::nom, QString()}});
                if (copy.value(BoutiqueKeys::devise).isNull()) copy.insert(BoutiqueKeys::devise, BoutiqueDefaults::devise);
                return Boutique::fromJson(id, copy);
            }
        }
    } catch (const std::exception&) {
    }
    try {
        if (!session) return std::nullopt;
        platform::KeyValueStore& kv = session->store;
        if (!kv.isOpen() || !kv.hasData(LocalKeys::lastCaisse)) return std::nullopt;
        const docdb::Value last = kv.read(LocalKeys::lastCaisse);
        if (!last.isMap()) return std::nullopt;
        docdb::Map copy = last.toMap();
        const QString id = idText(copy);
        if (id.isEmpty()) return std::nullopt;
        // Parsed as stored, without the fillers used above; a record that fails to parse means no
        // context shop.
        return Boutique::fromJson(id, copy);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool isFeatureEnabled(const SessionServices* session, DrawerMenuFeature feature, const std::optional<Boutique>& shop) {
    using F = DrawerMenuFeature;
    // A feature with no case of its own is on by default, so one that depends on a switch or a
    // right needs a case here.
    switch (feature) {
    case F::logout: return true;
    case F::companies: {
        const auto user = ShellSession::user(session);
        return user && user->isRoot;
    }
    case F::globalConfig:
    case F::djomyPaymentsMonitor: return false;
    case F::dashboard:
    case F::myAccount: return true;
    case F::customerDisplay: return false;
    case F::kitchenDisplay: return menuMode(session).restaurant;
    case F::hrModule: return isRhModuleEnabled(session, shop);
    case F::immoModule: return isImmoModuleEnabled(session, shop);
    case F::camionsModule: return isCamionsModuleEnabled(session, shop);
    case F::reseauModule: return isReseauModuleEnabled(session, shop);
    case F::boutiqueDjomy: {
        // Payment settings belong to a shop, so this case looks for a context shop when none is
        // given, and is off if there is none. The module cases can still answer from the user's
        // enterprise.
        const std::optional<Boutique> b = shop ? shop : contextBoutique(session);
        if (!b) return false;
        // Either flag is enough, the shop's own or that of its web site.
        return b->djomyActif || b->siteWeb.djomyActif;
    }
    default: return true;
    }
}

}  // namespace DrawerMenuConfig
