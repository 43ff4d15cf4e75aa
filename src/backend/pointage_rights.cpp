/*
 * Decides whether a write to a time entry may go through, from the caller's rights and the entry's
 * content before and after the write. Managers pass at once; a self clock-in is tested for
 * ownership, then validation, then each time field. Refusals go through denied(), which must not
 * return, since later lines rely on what earlier ones tested.
 */
#include "backend/pointage_rights.h"

#include "hr/pointage_keys.h"
#include "session/utilisateur_keys.h"

namespace backend::access {

namespace {

namespace PointageRightsKeys = PointageKeys;

bool pointageIsValidated(const std::optional<docdb::Map>& d) {
    if (!d) return false;
    const docdb::Value v = d->value(PointageRightsKeys::valide);
    return v.isBool() && v.toBool();
}

bool pointageIsOwn(const std::optional<docdb::Map>& d, const QString& own) {
    // No earlier entry means a creation, so ownership then rests on the state after the write.
    if (!d) return true;
    const docdb::Value v = d->value(PointageRightsKeys::employerId);
    return v.isString() && v.toString() == own;
}

// A time the entry gets is the server's: the write names the server's timestamp for it.
bool pointageTimeIsServers(const docdb::Write& write, const std::optional<docdb::Map>& before, const docdb::Map& after,
                           const QString& key) {
    const docdb::Value now = after.value(key);
    if (now.isNull()) return true;
    // The type is compared as well, so an equal value under another type still counts as a change.
    if (before && before->value(key) == now && before->value(key).type() == now.type()) return true;
    const docdb::Value* v = write.data.find(key);
    return v && v->isTransform() && v->toTransform().kind == docdb::Transform::Kind::ServerTimestamp;
}

}  // namespace

void checkPointage(const Rights& rights, const docdb::Write& write, const std::optional<docdb::Map>& before,
                   const std::optional<docdb::Map>& after) {
    if (rights.may(UserAction::gererPointages)) return;
    if (!rights.may(UserAction::pointerSelf)) denied(QStringLiteral("Your role does not allow recording time entries"));
    if (!after) denied(QStringLiteral("Time entries are deleted by who manages them"));
    const docdb::Value mine = rights.record.value(UtilisateurKeys::employerId);
    const QString own = mine.isString() ? mine.toString() : QString();
    if (own.isEmpty()) denied(QStringLiteral("A self clock-in needs one's own employee file"));
    // Both states are tested: a write can neither take over a colleague's entry nor hand one's own
    // to someone else.
    if (!pointageIsOwn(before, own) || !pointageIsOwn(after, own))
        denied(QStringLiteral("A self clock-in is for one's own time entries"));
    if (pointageIsValidated(before) || pointageIsValidated(after))
        denied(QStringLiteral("A time entry is validated by who manages them"));
    for (const QString& key : {PointageRightsKeys::entree, PointageRightsKeys::sortie})
        if (!pointageTimeIsServers(write, before, *after, key))
            denied(QStringLiteral("The time %1 of a self clock-in is the server's").arg(key));
}

}  // namespace backend::access
