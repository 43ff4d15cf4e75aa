/*
 * Turns a stored map into an Utilisateur and back. Reading goes through the record helpers, which
 * settle field by field whether a value is required, optional or replaced by a default. The const
 * overload works on a copy, while the other may rewrite the commission in the map it is given.
 * toJson() writes the same set of keys on each call, whatever its flag says.
 */
#include "session/utilisateur.h"

#include "session/boutique.h"
#include "foundation/record_fields.h"

namespace UK = UtilisateurKeys;

Utilisateur Utilisateur::fromJson(const QString& id, const docdb::Map& map) {
    docdb::Map copy = map;
    // copy is not const, so this picks the overload below rather than calling itself, and the
    // caller's map stays untouched.
    return fromJson(id, copy);
}

Utilisateur Utilisateur::fromJson(const QString& id, docdb::Map& map) {
    using namespace records;
    // A whole-number commission is stored back into the caller's map as a double, so 5 becomes 5.0
    // and passes the isDouble() check further down.
    if (const docdb::Value* c = map.find(UK::commission); c && c->isInt())
        map.insert(UK::commission, double(c->toInt()));

    Utilisateur u;
    // The id comes from the argument; one inside the map is not read.
    u.id = id;
    u.nom = requiredText(map, UK::nom);
    u.telephone = optionalText(map, UK::telephone);
    u.email = optionalText(map, UK::email);
    u.role = optionalText(map, UK::role);
    u.code = textOr(map, UK::code, QString());
    u.isRoot = boolOr(map, UK::isRoot, false);
    // A shop map copied from a raw document may hold the shop's secrets: never keep them.
    u.boutique = Boutique::embeddedCopy(optionalMap(map, UK::boutique).value_or(docdb::Map()));
    u.entreprise = optionalMap(map, UK::entreprise);
    u.signupDate = textOr(map, UK::signupDate, UtilisateurDefaults::signupDate);
    u.lastNotificationDate = optionalText(map, UK::lastNotificationDate);
    u.viewType = textOr(map, UK::viewType, UtilisateurDefaults::viewTable);
    u.viewTypeCommande = textOr(map, UK::viewTypeCommande, UtilisateurDefaults::viewTable);
    u.viewTypeInventaire = textOr(map, UK::viewTypeInventaire, UtilisateurDefaults::viewTable);
    // The one view that falls back to the grid; the other four fall back to the table.
    u.viewTypeBonCommande = textOr(map, UK::viewTypeBonCommande, UtilisateurDefaults::viewGrid);
    u.viewTypeProduit = textOr(map, UK::viewTypeProduit, UtilisateurDefaults::viewTable);
    const docdb::Value commission = map.value(UK::commission);
    // Null passes, but a text such as "5" throws with the field's name, and the partly filled u is
    // dropped.
    if (!commission.isNull() && !commission.isDouble()) throw RecordError(ErrorKeys::invalidField, UK::commission);
    u.commission = commission.toDouble();
    u.status = boolOr(map, UK::status, true);
    u.employerId = optionalText(map, UK::employerId);
    u.notificationPrefs = OrderNotificationPrefs::fromJson(map.value(UK::notificationPrefs));
    return u;
}

docdb::Map Utilisateur::toJson(bool withExtratData) const {
    using records::nullable;
    docdb::Map m;
    m.insert(UK::id, id);
    m.insert(UK::nom, nom);
    m.insert(UK::telephone, nullable(telephone));
    m.insert(UK::code, code);
    m.insert(UK::isRoot, isRoot);
    m.insert(UK::email, nullable(email));
    // Without withExtratData the key is still written, holding a default Value instead of the
    // shop.
    m.insert(UK::boutique, withExtratData ? docdb::Value(boutique) : docdb::Value());
    m.insert(UK::entreprise, (withExtratData && entreprise) ? docdb::Value(*entreprise) : docdb::Value());
    m.insert(UK::role, nullable(role));
    m.insert(UK::signupDate, signupDate);
    m.insert(UK::lastNotificationDate, nullable(lastNotificationDate));
    m.insert(UK::viewType, viewType);
    m.insert(UK::viewTypeCommande, viewTypeCommande);
    m.insert(UK::viewTypeInventaire, viewTypeInventaire);
    m.insert(UK::viewTypeBonCommande, viewTypeBonCommande);
    m.insert(UK::viewTypeProduit, viewTypeProduit);
    m.insert(UK::commission, commission);
    m.insert(UK::status, status);
    m.insert(UK::employerId, nullable(employerId));
    m.insert(UK::notificationPrefs, notificationPrefs.toJson());
    return m;
}
