#include "session/utilisateur.h"

#include "session/boutique.h"
#include "foundation/record_fields.h"

namespace K = UtilisateurKeys;

Utilisateur Utilisateur::fromJson(const QString& id, const docdb::Map& map) {
    docdb::Map copy = map;
    return fromJson(id, copy);
}

Utilisateur Utilisateur::fromJson(const QString& id, docdb::Map& map) {
    using namespace records;
    if (const docdb::Value* c = map.find(K::commission); c && c->isInt())
        map.insert(K::commission, double(c->toInt()));

    Utilisateur u;
    u.id = id;
    u.nom = requiredText(map, K::nom);
    u.telephone = optionalText(map, K::telephone);
    u.email = optionalText(map, K::email);
    u.role = optionalText(map, K::role);
    u.code = textOr(map, K::code, QString());
    u.isRoot = boolOr(map, K::isRoot, false);
    // A shop map copied from a raw document may hold the shop's secrets: never keep them.
    u.boutique = Boutique::embeddedCopy(optionalMap(map, K::boutique).value_or(docdb::Map()));
    u.entreprise = optionalMap(map, K::entreprise);
    u.signupDate = textOr(map, K::signupDate, UtilisateurDefaults::signupDate);
    u.lastNotificationDate = optionalText(map, K::lastNotificationDate);
    u.viewType = textOr(map, K::viewType, UtilisateurDefaults::viewTable);
    u.viewTypeCommande = textOr(map, K::viewTypeCommande, UtilisateurDefaults::viewTable);
    u.viewTypeInventaire = textOr(map, K::viewTypeInventaire, UtilisateurDefaults::viewTable);
    u.viewTypeBonCommande = textOr(map, K::viewTypeBonCommande, UtilisateurDefaults::viewGrid);
    u.viewTypeProduit = textOr(map, K::viewTypeProduit, UtilisateurDefaults::viewTable);
    const docdb::Value commission = map.value(K::commission);
    if (!commission.isNull() && !commission.isDouble()) throw RecordError(ErrorKeys::invalidField, K::commission);
    u.commission = commission.toDouble();
    u.status = boolOr(map, K::status, true);
    u.employerId = optionalText(map, K::employerId);
    u.notificationPrefs = OrderNotificationPrefs::fromJson(map.value(K::notificationPrefs));
    return u;
}

docdb::Map Utilisateur::toJson(bool withExtratData) const {
    using records::nullable;
    docdb::Map m;
    m.insert(K::id, id);
    m.insert(K::nom, nom);
    m.insert(K::telephone, nullable(telephone));
    m.insert(K::code, code);
    m.insert(K::isRoot, isRoot);
    m.insert(K::email, nullable(email));
    m.insert(K::boutique, withExtratData ? docdb::Value(boutique) : docdb::Value());
    m.insert(K::entreprise, (withExtratData && entreprise) ? docdb::Value(*entreprise) : docdb::Value());
    m.insert(K::role, nullable(role));
    m.insert(K::signupDate, signupDate);
    m.insert(K::lastNotificationDate, nullable(lastNotificationDate));
    m.insert(K::viewType, viewType);
    m.insert(K::viewTypeCommande, viewTypeCommande);
    m.insert(K::viewTypeInventaire, viewTypeInventaire);
    m.insert(K::viewTypeBonCommande, viewTypeBonCommande);
    m.insert(K::viewTypeProduit, viewTypeProduit);
    m.insert(K::commission, commission);
    m.insert(K::status, status);
    m.insert(K::employerId, nullable(employerId));
    m.insert(K::notificationPrefs, notificationPrefs.toJson());
    return m;
}
