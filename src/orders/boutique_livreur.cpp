/*
 * Keeps a shop's delivery people: converts them to and from stored maps, lists them and writes
 * them through the write guard. Create, update and remove each check the user's right before
 * touching the database, and create and update also refuse a phone that normalizeLivreurTelephone
 * rejects. The search terms are derived from name and phone, so whatever changes either one must
 * store them again.
 */
#include "orders/boutique_livreur.h"

#include "errors/error.h"
#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "orders/boutique_livreur_keys.h"

#include <algorithm>

using docdb::Map;
using docdb::Value;
namespace LK = BoutiqueLivreurKeys;

namespace {
QString livreurText(const Map& m, const QString& key) {
    return records::textForm(m.value(key)).value_or(QString());
}

// Being noreturn, it lets callers dereference the optional phone right after the refusal branch.
[[noreturn]] void livreurRefuse(const char* key) {
    throw dorvik::Error(QString::fromLatin1(dorvik::Code::InvalidArgument), QString::fromLatin1(key), QString::fromLatin1(key));
}

void livreurCheckRights(const std::optional<Utilisateur>& user, const RolePermissions& roles) {
    if (!BoutiqueLivreur::mayWrite(user, roles))
        throw dorvik::Error(QString::fromLatin1(dorvik::Code::PermissionDenied), QStringLiteral("access_denied"),
                            QStringLiteral("access_denied"));
}
}  // namespace

// Gives the nine-digit form starting with 6, or none. Separators and the plus sign are dropped
// first: "+224 621 00 00 00" becomes 224621000000, its prefix "224" is accepted, and 621000000
// remains. "0621000000" gives the same result, while eight digits, another prefix or another first
// digit give none.
std::optional<QString> normalizeLivreurTelephone(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    if (digits.size() < 8) return std::nullopt;
    if (digits.size() > 9) {
        // The prefix is a view into digits, so it has to be compared before digits is replaced
        // below.
        const QStringView prefix = QStringView(digits).left(digits.size() - 9);
        if (prefix != u"0" && prefix != u"224" && prefix != u"00224") return std::nullopt;
        digits = digits.right(9);
    }
    if (digits.size() != 9 || digits.front() != QLatin1Char('6')) return std::nullopt;
    return digits;
}

BoutiqueLivreur BoutiqueLivreur::fromJson(const QString& id, const Map& map) {
    BoutiqueLivreur l;
    l.id = id;
    l.nom = livreurText(map, LK::nom);
    l.telephone = livreurText(map, LK::telephone);
    l.boutiqueId = livreurText(map, LK::boutiqueId);
    l.entrepriseId = livreurText(map, LK::entrepriseId);
    const Value actif = map.value(LK::actif);
    // Only a stored boolean false makes someone inactive; a missing, null or non-boolean value
    // reads as active.
    l.actif = !(actif.isBool() && !actif.toBool());
    return l;
}

// The space keeps the last word of the name and the phone from merging into one term.
docdb::Array BoutiqueLivreur::searchTerme(const QString& nom, const QString& telephone) {
    docdb::Array out;
    for (const QString& t : SearchTerms::setSearchParam(nom + QLatin1Char(' ') + telephone)) out.push_back(Value(t));
    return out;
}

// The id is left out because it names the document. The phone is only trimmed, not normalized, and
// no creation time is included.
Map BoutiqueLivreur::toJson() const {
    return Map{{LK::nom, nom.trimmed()},
               {LK::telephone, telephone.trimmed()},
               {LK::boutiqueId, boutiqueId},
               {LK::entrepriseId, entrepriseId},
               {LK::actif, actif},
               {LK::searchTerme, searchTerme(nom, telephone)},
               {LK::updatedAt, docdb::FieldValue::serverTimestamp()}};
}

// Unlike activeOf, this includes inactive people and leaves the sorting to the query.
docdb::Query BoutiqueLivreur::paginate(const docdb::Database& db, const QString& boutiqueId) {
    return db.collection(LK::collection).whereEqualTo(LK::boutiqueId, boutiqueId).orderBy(LK::nom);
}

QCoro::Task<std::vector<BoutiqueLivreur>> BoutiqueLivreur::activeOf(docdb::Database db, QString boutiqueId) {
    // By the shop alone, then by name here: a person stored without "actif" is active too.
    const docdb::QuerySnapshot snap = co_await db.collection(LK::collection).whereEqualTo(LK::boutiqueId, boutiqueId).get();
    std::vector<BoutiqueLivreur> out;
    for (const docdb::DocumentSnapshot& d : snap.docs()) {
        BoutiqueLivreur l = fromJson(d.id(), d.data());
        if (l.actif) out.push_back(std::move(l));
    }
    // The sort follows the user's locale, and being stable it leaves people with equal names in
    // the order the query returned them.
    std::stable_sort(out.begin(), out.end(), [](const BoutiqueLivreur& a, const BoutiqueLivreur& b) {
        return QString::localeAwareCompare(a.nom, b.nom) < 0;
    });
    co_return out;
}

// No user means no right.
bool BoutiqueLivreur::mayWrite(const std::optional<Utilisateur>& user, const RolePermissions& roles) {
    return user && user->can(UserAction::gererSiteVitrine, roles);
}

// Both checks throw before guardedAdd, so a refused call writes nothing. A new person starts
// active, and a company without an id is stored as an empty string.
docdb::DocumentReference BoutiqueLivreur::create(docdb::Database db, WriteGuardService& guard, const std::optional<Utilisateur>& user,
                                                 const RolePermissions& roles, const Boutique& shop, const QString& nom,
                                                 const QString& telephone) {
    livreurCheckRights(user, roles);
    const std::optional<QString> phone = normalizeLivreurTelephone(telephone);
    if (!phone) livreurRefuse("invalid_phone");
    const Map data{{LK::nom, nom.trimmed()},
                   {LK::telephone, *phone},
                   {LK::boutiqueId, shop.id},
                   {LK::entrepriseId, records::textForm(shop.entreprise.value(QStringLiteral("id"))).value_or(QString())},
                   {LK::actif, true},
                   {LK::searchTerme, searchTerme(nom, telephone)},
                   {LK::createdAt, docdb::FieldValue::serverTimestamp()},
                   {LK::updatedAt, docdb::FieldValue::serverTimestamp()}};
    return guardedAdd(guard, db.collection(LK::collection), data);
}

// Writes only the patch, plus what is derived from it; this object's own fields stay as they were,
// so a caller needing the new values must read them again.
void BoutiqueLivreur::update(docdb::Database db, WriteGuardService& guard, const std::optional<Utilisateur>& user,
                             const RolePermissions& roles, Map patch) const {
    livreurCheckRights(user, roles);
    if (patch.contains(LK::telephone)) {
        const Value v = patch.value(LK::telephone);
        const std::optional<QString> phone = normalizeLivreurTelephone(records::textForm(v).value_or(QString()));
        if (!phone) livreurRefuse("invalid_phone");
        patch.insert(LK::telephone, *phone);
    }
    // Runs after the phone has been normalized in the patch, so the terms match the stored number.
    // The half missing from the patch comes from this object: patching only the name to "Awa"
    // pairs it with the telephone held here, which should therefore be current.
    if (patch.contains(LK::nom) || patch.contains(LK::telephone)) {
        const QString n = patch.contains(LK::nom) ? records::textForm(patch.value(LK::nom)).value_or(QString()) : nom;
        const QString t = patch.contains(LK::telephone) ? patch.value(LK::telephone).toString() : telephone;
        patch.insert(LK::searchTerme, searchTerme(n, t));
    }
    patch.insert(LK::updatedAt, docdb::FieldValue::serverTimestamp());
    guardedUpdate(guard, db.collection(LK::collection).doc(id), patch);
}

// Deletes the document itself. To keep the person but drop them from activeOf, update "actif" to
// false instead.
void BoutiqueLivreur::remove(docdb::Database db, WriteGuardService& guard, const std::optional<Utilisateur>& user,
                             const RolePermissions& roles) const {
    livreurCheckRights(user, roles);
    guardedDelete(guard, db.collection(LK::collection).doc(id));
}
