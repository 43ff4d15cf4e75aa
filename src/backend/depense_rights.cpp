#include "backend/access_rights.h"

#include "expenses/depense_keys.h"
#include "expenses/depense_window.h"
#include "session/utilisateur.h"

namespace backend::access {

namespace DK = DepenseKeys;

namespace {

// What stays of an entry once written: who recorded it, its day and the server's time of it.
const QStringList kFixed = {DK::caissier, DK::dateDepense, DK::dateOnly, DK::createdAt};

bool cancelled(const docdb::Map& d) {
    const docdb::Value v = d.value(DK::annulee);
    return v.isBool() && v.toBool();
}

bool isOwnerAdmin(const Rights& rights) {
    const docdb::Value role = rights.record.value(UtilisateurKeys::role);
    return rights.hasEveryRight() || (role.isString() && role.toString() == RoleNames::administrateur);
}

bool isAuthor(const Rights& rights, const docdb::Map& d) {
    const docdb::Value* author = d.findPath(DK::caissierId);
    return !rights.uid.isEmpty() && author && author->isString() && author->toString() == rights.uid;
}

QDateTime timeAt(const docdb::Map& d, const QString& key) {
    const docdb::Value v = d.value(key);
    return v.isTimestamp() ? v.toDateTime() : QDateTime();
}

bool sameAt(const docdb::Map& before, const docdb::Map& after, const QString& key) {
    const docdb::Value* b = before.find(key);
    const docdb::Value* a = after.find(key);
    if (!b || !a) return !b && !a;
    return b->type() == a->type() && *b == *a;
}

// The write itself names the server's timestamp: the stored time is then the commit's own.
bool stampedByServer(const docdb::Write& write) {
    const docdb::Value* v = write.data.find(DK::createdAt);
    return v && v->isTransform() && v->toTransform().kind == docdb::Transform::Kind::ServerTimestamp;
}

// A new entry, as the expense screens record it: with their right, in the author's own name,
// dated at its recording.
void checkRecorded(const Rights& rights, const docdb::Write& write, const docdb::Map& after, const QDateTime& now) {
    if (!rights.may(UserAction::voirDepenses)) denied(QStringLiteral("Your role does not allow recording expenses"));
    if (!isAuthor(rights, after)) denied(QStringLiteral("An expense is recorded in its author's own name"));
    const QDateTime date = timeAt(after, DK::dateDepense);
    const docdb::Value day = after.value(DK::dateOnly);
    if (!DepenseWindow::datedNow(date, now) || !day.isInt() || !DepenseWindow::dayOf(day.toInt(), date))
        denied(QStringLiteral("An expense is dated at its recording"));
    // An older till writes no time of its own (its entry is then read from its date).
    if (after.contains(DK::createdAt) && !stampedByServer(write))
        denied(QStringLiteral("An expense's recording time is the server's"));
}

}  // namespace

// The expense screens' rule, checked again here so that a till cannot rewrite another's money
// record: an entry is recorded with the screens' right, in one's own name and dated now; it is
// never deleted (the owner's archive aside); its author, day and recording time stay; a
// cancelled one stays as it is; another's, or one's own past its first day on the server, is
// changed only with the right to edit or cancel entries.
void checkDepense(const Rights& rights, const docdb::Write& write, const std::optional<docdb::Map>& before,
                  const std::optional<docdb::Map>& after, const QDateTime& now) {
    if (isOwnerAdmin(rights)) return;
    if (!before) {
        if (after) checkRecorded(rights, write, *after, now);
        return;
    }
    if (!after) denied(QStringLiteral("Expenses are cancelled, never deleted"));
    if (cancelled(*before)) denied(QStringLiteral("A cancelled expense cannot be changed"));
    for (const QString& key : kFixed)
        if (!sameAt(*before, *after, key)) denied(QStringLiteral("The field %1 of an expense stays as recorded").arg(key));
    const bool cancelling = cancelled(*after);
    if (rights.may(cancelling ? UserAction::annulerDepense : UserAction::modifierDepense)) return;
    if (isAuthor(rights, *before) &&
        DepenseWindow::ownEntryOpen(DepenseWindow::createdAtOf(*before), timeAt(*before, DK::dateDepense), now))
        return;
    denied(QStringLiteral("Your role does not allow changing this expense"));
}

}  // namespace backend::access
