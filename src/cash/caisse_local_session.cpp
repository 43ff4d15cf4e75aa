/*
 * Mirrors the open cash session in the till's local store, so that whether a sale may go ahead is
 * answered without reading the database. One method writes the mirror, another drops it, and the
 * rest answer from it. haveOpenCashRegister is the gate: the mirrored id counts only for today,
 * the signed-in user and the asked shop, and both the sale check and the rebuilding of a Caisse
 * pass through it.
 */
#include "cash/caisse.h"

#include "clock/clock.h"
#include "foundation/local_keys.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

using docdb::Map;
using docdb::Value;

namespace {

// Empty text stands for nobody signed in, also when the device has no user function.
QString signedInUserId(const CashDevice& device) {
    const auto user = device.user ? device.user() : std::nullopt;
    return user ? user->id : QString();
}

// The mirror's shop: its own key, else the id of the shop copy kept beside it.
QString mirroredShopId(const CaisseStore& store) {
    const Value id = store.read(LocalKeys::caisseBoutiqueId);
    if (!id.isNull()) return id.toString();
    const Value last = store.read(LocalKeys::lastCaisse);
    return last.isMap() ? last.toMap().value(QStringLiteral("id")).toString() : QString();
}

// Null and empty text mean nothing is stored; a number counts as a value, even 0.
bool holdsValue(const Value& v) { return !v.isNull() && !(v.isString() && v.toString().isEmpty()); }

}  // namespace

void Caisse::updateLocalStorage(const CashDevice& device, const QString& id, qint64 day, const Boutique& shop,
                                std::optional<qint64> initialAmount, std::optional<QString> openedAt) {
    CaisseStore& store = *device.store;
    store.write(LocalKeys::caisse, id);
    store.write(LocalKeys::caisseDate, day);
    store.write(LocalKeys::caisseBoutiqueId, shop.id);
    store.write(LocalKeys::lastCaisse, shop.toJson());
    store.write(LocalKeys::caisseUser, signedInUserId(device));
    // An absent amount or opening time leaves the stored one as it was.
    if (initialAmount) store.write(LocalKeys::caisseInitial, *initialAmount);
    if (openedAt) store.write(LocalKeys::caisseOpenedAt, *openedAt);
}

void Caisse::clearLocalSession(const CashDevice& device) {
    // This list must name each key updateLocalStorage writes: the two optional ones are not
    // rewritten every time, so one left here could pass into the next session.
    for (const QString& key : {LocalKeys::caisse, LocalKeys::caisseDate, LocalKeys::caisseBoutiqueId,
                               LocalKeys::lastCaisse, LocalKeys::caisseUser, LocalKeys::caisseInitial,
                               LocalKeys::caisseOpenedAt})
        device.store->remove(key);
}

bool Caisse::haveOpenCashRegister(const QString& shopId, const CashDevice& device) {
    const CaisseStore& store = *device.store;
    if (!holdsValue(store.read(LocalKeys::caisse))) return false;
    const Value day = store.read(LocalKeys::caisseDate);
    if (!day.isNumber() || day.toInt() != todayDateInt(device.clock)) return false;
    // With nobody signed in the answer is no, even if the mirrored user is empty too.
    const QString userId = signedInUserId(device);
    if (userId.isEmpty() || store.read(LocalKeys::caisseUser).toString() != userId) return false;
    return !shopId.isEmpty() && mirroredShopId(store) == shopId;
}

// Looks at the id alone, so a mirror from another day, user or shop also counts here.
bool Caisse::hasOpenSession(const CashDevice& device) { return holdsValue(device.store->read(LocalKeys::caisse)); }

bool Caisse::assertOpenForSale(const Boutique& shop, const CashDevice& device) {
    // A shop whose caisse flag is off sells without a session.
    if (!shop.caisse) return true;
    return haveOpenCashRegister(shop.id, device);
}

std::optional<Caisse> Caisse::caisseFromLocalStorage(const Boutique& shop, const CashDevice& device) {
    if (!haveOpenCashRegister(shop.id, device)) return std::nullopt;
    const CaisseStore& store = *device.store;
    Caisse c;
    c.id = store.read(LocalKeys::caisse).toString();
    const Value day = store.read(LocalKeys::caisseDate);
    c.dateOnly = day.isNumber() ? day.toInt() : todayDateInt(device.clock);
    const Value opened = store.read(LocalKeys::caisseOpenedAt);
    c.openedAt = opened.isString() ? opened.toString() : QString();
    const Value initial = store.read(LocalKeys::caisseInitial);
    // The amount may be stored as an integer or as text: " 5000 " gives 5000, and text that is no
    // number gives 0.
    if (initial.isInt()) {
        c.initialAmount = initial.toInt();
    } else if (initial.isString()) {
        bool ok = false;
        const qint64 parsed = initial.toString().trimmed().toLongLong(&ok);
        c.initialAmount = ok ? parsed : 0;
    }
    const auto user = device.user ? device.user() : std::nullopt;
    if (user) c.utilisateur = user->toJson(false);
    return c;
}
