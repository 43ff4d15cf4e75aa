#include "backend/access_rights.h"

#include "expenses/depense_keys.h"
#include "session/utilisateur.h"

namespace backend::access {

namespace K = DepenseKeys;

namespace {

[[noreturn]] void denied(const QString& what) { throw docdb::Error(docdb::Code::PermissionDenied, what); }

constexpr qint64 kOwnEntryWindowSecs = 24 * 3600;

bool cancelled(const docdb::Map& d) {
    const docdb::Value v = d.value(K::annulee);
    return v.isBool() && v.toBool();
}

bool isOwnerAdmin(const Rights& rights) {
    const docdb::Value role = rights.record.value(UtilisateurKeys::role);
    return rights.hasEveryRight() || (role.isString() && role.toString() == RoleNames::administrateur);
}

}  // namespace

// The expense screens' rule, checked again here so that a till cannot rewrite another's money
// record: an entry is added by any till of the shop and never deleted (the owner's archive
// aside); a cancelled one stays as it is; another's, or one's own past its first day, is
// changed only with the right to edit or cancel entries.
void checkDepense(const Rights& rights, const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after,
                  const QDateTime& now) {
    if (!before) return;
    if (isOwnerAdmin(rights)) return;
    if (!after) denied(QStringLiteral("Expenses are cancelled, never deleted"));
    if (cancelled(*before)) denied(QStringLiteral("A cancelled expense cannot be changed"));
    const bool cancelling = cancelled(*after);
    if (rights.may(cancelling ? UserAction::annulerDepense : UserAction::modifierDepense)) return;
    const docdb::Value* author = before->findPath(K::caissierId);
    const docdb::Value at = before->value(K::dateDepense);
    const bool own = author && author->isString() && author->toString() == rights.uid;
    if (own && at.isTimestamp() && at.toTimestamp().seconds > now.toSecsSinceEpoch() - kOwnEntryWindowSecs) return;
    denied(QStringLiteral("Your role does not allow changing this expense"));
}

}  // namespace backend::access
