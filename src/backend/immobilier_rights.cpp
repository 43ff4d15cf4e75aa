/*
 * Judges writes to properties, leases and transactions in two stages. checkImmobilier takes one
 * write: the module's table decides first, and its refusal is lifted only for a consulting user
 * whose change has exactly the shape of a derived state. checkImmobilierSweepBatch then looks at
 * the whole batch, because a vacated property can only be tied to its lease's expiry there. Both
 * stages use the same shape tests and the time in rights.at, so they agree on what has expired.
 */
#include "backend/immobilier_rights.h"

#include "docdb/listeners.h"
#include "errors/error.h"
#include "real_estate/bien_immobilier.h"
#include "real_estate/bien_immobilier_keys.h"
#include "real_estate/contrat_location.h"
#include "real_estate/contrat_location_keys.h"
#include "real_estate/transaction_immobiliere.h"
#include "real_estate/transaction_immobiliere_keys.h"

#include <QSet>

namespace backend::access {

namespace {

namespace ImBK = BienImmobilierKeys;
namespace ImCK = ContratLocationKeys;
namespace ImTK = TransactionImmobiliereKeys;

bool immoConsults(const Rights& rights) {
    return rights.mayAny({UserAction::consulterBiensImmobiliers, UserAction::consulterActeurs, UserAction::consulterContrats,
                          UserAction::consulterTransactionsImmobilieres, UserAction::consulterDocumentsImmobiliers,
                          UserAction::gererBiensImmobiliers, UserAction::gererActeurs, UserAction::gererContrats});
}

// A missing document, a missing field and a value that is not a string all give the empty text,
// which callers compare like any other.
QString immoText(const std::optional<docdb::Map>& d, const QString& key) {
    const docdb::Value v = d ? d->value(key) : docdb::Value();
    return v.isString() ? v.toString() : QString();
}

// Strictly before: a date equal to now has not passed yet. A missing date, or one that is not a
// timestamp, never has.
bool immoBefore(const std::optional<docdb::Map>& d, const QString& key, const QDateTime& now) {
    const docdb::Value v = d ? d->value(key) : docdb::Value();
    return v.isTimestamp() && v.toDateTime() < now;
}

// False for a creation, a removal and a write that changes nothing, so once this is true callers
// may dereference both documents.
bool immoOnlyChanged(const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after, const QSet<QString>& allowed) {
    if (!before || !after) return false;
    const QStringList changed = changedFields(&*before, &*after);
    if (changed.isEmpty()) return false;
    for (const QString& f : changed)
        if (!allowed.contains(f)) return false;
    return true;
}

// The end date is read from the document before the write. As the status is the only field allowed
// to change, a user cannot move the date and expire the lease in one write.
bool leaseExpiry(const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after, const QDateTime& now) {
    return immoOnlyChanged(before, after, {ImCK::statut}) && immoText(before, ImCK::statut) == ContratLabels::statut(StatutContrat::actif) &&
           immoText(after, ImCK::statut) == ContratLabels::statut(StatutContrat::expire) && immoBefore(before, ImCK::dateFin, now);
}

bool dueDateLate(const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after, const QDateTime& now) {
    return immoOnlyChanged(before, after, {ImTK::statut}) &&
           immoText(before, ImTK::statut) == TransactionLabels::statut(StatutTransaction::enAttente) &&
           immoText(after, ImTK::statut) == TransactionLabels::statut(StatutTransaction::enRetard) &&
           immoBefore(before, ImTK::datePrevue, now);
}

// Changing either field is enough, provided the result is vacant with no tenant. The dereference
// of after relies on immoOnlyChanged having been tested first.
bool propertyVacated(const std::optional<docdb::Map>& before, const std::optional<docdb::Map>& after) {
    return immoOnlyChanged(before, after, {ImBK::statut, ImBK::locataireActuel}) &&
           immoText(after, ImBK::statut) == BienLabels::statut(StatutBien::vacant) && after->value(ImBK::locataireActuel).isNull();
}

// Whether the table alone lets the user make this change of a property.
bool tableAllows(const Rights& rights, const docdb::Write& write, const std::optional<docdb::Map>& before,
                 const std::optional<docdb::Map>& after, const Reader& read) {
    try {
        checkTableRights(rights, write, ImBK::collection, before, after, read);
        return true;
    } catch (const dorvik::Error&) {
        return false;
    }
}

}  // namespace

void checkImmobilier(const Rights& rights, const docdb::Write& write, const QString& path, const std::optional<docdb::Map>& before,
                     const std::optional<docdb::Map>& after, const Reader& read) {
    try {
        checkTableRights(rights, write, path, before, after, read);
        return;
    } catch (const dorvik::Error&) {
        // The bare throw passes on the table's own refusal, so the user gets its reason and not
        // one about derived states.
        if (!immoConsults(rights)) throw;
        // Each shape counts only in its own collection. The property case is let through here
        // without looking for a lease; checkImmobilierSweepBatch makes that link.
        const bool sweep = (path == ImCK::collection && leaseExpiry(before, after, rights.at)) ||
                           (path == ImTK::collection && dueDateLate(before, after, rights.at)) ||
                           (path == ImBK::collection && propertyVacated(before, after));
        if (!sweep) throw;
    }
}

// Expired leases are gathered in a first pass, so the order of lease and property within the batch
// does not matter.
void checkImmobilierSweepBatch(const Rights& rights, const std::vector<docdb::ChangedDocument>& changes) {
    QSet<QString> expired;
    for (const auto& c : changes)
        if (c.collection == ImCK::collection && leaseExpiry(c.before, c.after, rights.at)) {
            const docdb::Value bien = c.after->value(ImCK::bien);
            // The lease holds its property as a map with an "id". Without a string there, the
            // lease vouches for no property.
            const docdb::Value id = bien.isMap() ? bien.toMap().value(QStringLiteral("id")) : docdb::Value();
            if (id.isString()) expired.insert(id.toString());
        }
    for (const auto& c : changes) {
        if (c.collection != ImBK::collection || !propertyVacated(c.before, c.after)) continue;
        docdb::Write write;
        write.path = c.path;
        // A user whom the table lets edit the property needs no expiry beside it; the rule binds
        // those who got through as consulting users.
        if (tableAllows(rights, write, c.before, c.after, {})) continue;
        // The last segment of the path is the document's id, to be matched with the ids the leases
        // gave: "a/b/xyz" gives "xyz".
        const QString id = c.path.section(QLatin1Char('/'), -1);
        if (!expired.contains(id))
            denied(QStringLiteral("A property is vacated with its lease's expiry: %1").arg(c.path));
    }
}

}  // namespace backend::access
