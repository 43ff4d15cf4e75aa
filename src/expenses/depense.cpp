/*
 * Reads an expense from its document map and answers what it does to the till and who may change
 * it. fromJson throws a RecordError at the first field it cannot accept; tryFromJson turns that
 * into an empty result, and readable uses it to leave such documents out of a list. Editing and
 * cancelling share one rule and differ only in the right they ask for.
 */
#include "expenses/depense.h"

#include "expenses/depense_keys.h"
#include "expenses/depense_window.h"
#include "expenses/type_mouvement_cash_keys.h"
#include "foundation/record_fields.h"
#include "roles/user_action.h"
#include "session/session_user.h"
#include "session/utilisateur.h"

namespace DK = DepenseKeys;
using docdb::Map;
using docdb::Value;

namespace {

[[noreturn]] void missing(const QString& key) { throw records::RecordError(records::ErrorKeys::missingField, key); }
[[noreturn]] void invalid(const QString& key) { throw records::RecordError(records::ErrorKeys::invalidField, key); }

// A key holding an explicit null is treated like a missing key.
const Value* present(const Map& map, const QString& key) {
    const Value* v = map.find(key);
    return v && !v->isNull() ? v : nullptr;
}

const Value& required(const Map& map, const QString& key) {
    const Value* v = present(map, key);
    if (!v) missing(key);
    return *v;
}

// A missing list gives nullopt while an empty one stays an empty array, so callers can tell them
// apart. One item that is not a map rejects the whole list.
std::optional<docdb::Array> mapList(const Map& map, const QString& key) {
    const Value* v = present(map, key);
    if (!v) return std::nullopt;
    if (!v->isArray()) invalid(key);
    for (const Value& item : v->toArray())
        if (!item.isMap()) invalid(key);
    return v->toArray();
}

TypeMouvementCash typeCopy(const Map& copy) {
    // The copy names its type by its own "id": a text, as the type's document id.
    const Value* id = present(copy, TypeMouvementCashKeys::id);
    if (!id) missing(DK::typeMouvementCash + QStringLiteral(".id"));
    if (!id->isString()) invalid(DK::typeMouvementCash + QStringLiteral(".id"));
    return TypeMouvementCash::fromJson(id->toString(), copy);
}

bool mayChange(const Depense& d, const Utilisateur& user, const RolePermissions& roles, const QDateTime& now, UserAction right) {
    // A cancelled entry is closed to everyone, owners included, so this test comes before the
    // rights.
    if (d.annulee) return false;
    if (user.isOwnerAdmin() || user.can(right, roles)) return true;
    // caissierId() is empty when the entry names no cashier; without the isEmpty test a user with
    // an empty id would pass as the author of such an entry.
    if (user.id.isEmpty() || d.caissierId() != user.id) return false;
    return DepenseWindow::ownEntryOpen(d.createdAt, d.dateDepense, now);
}

}  // namespace

Depense Depense::fromJson(const QString& id, const Map& map) {
    Depense d;
    d.id = id;
    d.numeroDepense = records::textOr(map, DK::numeroDepense, QString());
    const Value& montant = required(map, DK::montant);
    // Amounts are whole numbers: a stored 12.5 is refused, not rounded.
    if (!montant.isInt()) invalid(DK::montant);
    d.montant = montant.toInt();
    d.description = records::textOr(map, DK::description, QString());
    const Value& date = required(map, DK::dateDepense);
    if (!date.isTimestamp()) invalid(DK::dateDepense);
    d.dateDepense = date.toDateTime();
    d.createdAt = DepenseWindow::createdAtOf(map);
    d.caissier = records::optionalMap(map, DK::caissier).value_or(Map());
    if (const auto type = records::optionalMap(map, DK::typeMouvementCash)) d.typeMouvementCash = typeCopy(*type);
    // An entry without a source counts as a till entry, and so enters cashEffect().
    d.source = records::textOr(map, DK::source, DK::Sources::caisse);
    d.categories = mapList(map, DK::categories);
    d.produits = mapList(map, DK::produits);
    d.categoriesDisplay = mapList(map, DK::categoriesDisplay);
    d.produitsDisplay = mapList(map, DK::produitsDisplay);
    d.justificatifUrl = records::optionalText(map, DK::justificatifUrl);
    d.annulee = records::isExactlyTrue(map, DK::annulee);
    d.nomBeneficiaire = records::optionalText(map, DK::nomBeneficiaire);
    // The payer's name fills in only when no beneficiary is recorded; if both are present the
    // beneficiary wins.
    if (!d.nomBeneficiaire) d.nomBeneficiaire = records::optionalText(map, DK::nomPayeur);
    d.moyenPaiement = records::optionalText(map, DK::moyenPaiement);
    d.noCheque = records::optionalText(map, DK::noCheque);

    // Read for their kinds only: the day key of every range, the shop of every query.
    if (!required(map, DK::dateOnly).isInt()) invalid(DK::dateOnly);
    if (!required(map, DK::boutique).isMap()) invalid(DK::boutique);
    // The search terms may be missing or null, but when present they must be an array.
    if (const Value* terms = present(map, DK::searchTerme); terms && !terms->isArray()) invalid(DK::searchTerme);
    return d;
}

// Only a RecordError becomes nullopt; other exceptions still reach the caller.
std::optional<Depense> Depense::tryFromJson(const QString& id, const Map& map) {
    try {
        return fromJson(id, map);
    } catch (const records::RecordError&) {
        return std::nullopt;
    }
}

// Keeps the order of docs but may return fewer entries, so positions in the two lists need not
// match.
std::vector<Depense> Depense::readable(const std::vector<docdb::DocumentSnapshot>& docs) {
    std::vector<Depense> out;
    out.reserve(docs.size());
    for (const auto& doc : docs)
        if (auto d = tryFromJson(doc.id(), doc.data())) out.push_back(std::move(*d));
    return out;
}

// Signed change of the till: an amount of 500 gives 500 for an entry and -500 otherwise, and 0
// when the source is not the till.
qint64 Depense::cashEffect() const {
    if (source != DK::Sources::caisse) return 0;
    return isEntree() ? montant : -montant;
}

QString Depense::caissierId() const { return records::textForm(caissier.value(DK::id)).value_or(QString()); }

// Needs the current role permissions and the time as arguments, as the answer for a cashier's own
// entry changes once its window has passed.
bool Depense::mayEdit(const Utilisateur& user, const RolePermissions& roles, const QDateTime& now) const {
    return mayChange(*this, user, roles, now, UserAction::modifierDepense);
}

bool Depense::mayCancel(const Utilisateur& user, const RolePermissions& roles, const QDateTime& now) const {
    return mayChange(*this, user, roles, now, UserAction::annulerDepense);
}
