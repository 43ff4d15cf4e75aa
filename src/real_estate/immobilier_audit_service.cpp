/*
 * Builds one audit event from the shop, the session user and the caller's action and target, then
 * hands it to a guarded add on the audit collection. The enterprise id and the user are checked
 * first, so an event leaves here only when both are known, and the optional payload joins the map
 * last.
 */
#include "real_estate/immobilier_audit_service.h"

#include "foundation/offline_safe.h"
#include "real_estate/immo_audit_event_keys.h"
#include "session/boutique.h"
#include "session/session_user_source.h"

#include <QDebug>

void ImmobilierAuditService::log(const QString& action, const Boutique& shop, const QString& targetId,
                                 const QString& targetType, const std::optional<docdb::Map>& payload) const {
    namespace K = ImmoAuditEventKeys;
    try {
        const docdb::Value entreprise = shop.entreprise.value(QStringLiteral("id"));
        // An id stored as anything but a string counts as missing, so the event is skipped rather
        // than filed under a converted value.
        const QString entrepriseId = entreprise.isString() ? entreprise.toString() : QString();
        if (entrepriseId.isEmpty()) return;
        const std::optional<Utilisateur> user = s_.session.user();
        if (!user || user->id.isEmpty()) return;
        docdb::Map event{{K::entrepriseId, entrepriseId}, {K::boutiqueId, shop.id},     {K::actorId, user->id},
                         {K::action, action},             {K::targetType, targetType}, {K::targetId, targetId},
                         {K::createdAt, docdb::FieldValue::serverTimestamp()}};
        if (payload) event.insert(K::payload, *payload);
        guardedAdd(s_.guard, s_.db.collection(K::collection), event);
    } catch (const std::exception& e) {
        // The action it follows has happened: losing its trace must not undo it.
        qWarning() << "real-estate audit event not written:" << e.what();
    }
}
