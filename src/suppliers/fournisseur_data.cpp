/*
 * Creates, changes, removes and lists the suppliers of a shop, asking for the user's right before
 * each write. Creation adds what the caller does not supply, the search terms and a zero balance,
 * so that the supplier can be found and later reads need no full count. Removal first has the
 * account service count the linked documents and stops if there are any.
 */
#include "suppliers/fournisseur_data.h"

#include "foundation/offline_safe.h"
#include "suppliers/fournisseur_compte_service.h"
#include "suppliers/fournisseur_document.h"
#include "suppliers/fournisseur_keys.h"
#include "suppliers/fournisseur_solde.h"
#include "suppliers/supplier_error.h"

namespace DFK = FournisseurKeys;

docdb::DocumentReference FournisseurData::create(docdb::Map map) const {
    FournisseurDocument::allowed(s_.session, UserAction::creerFournisseur);
    // A value that is missing or not a string gives no search text; the map itself is stored as
    // the caller gave it.
    const auto text = [&](const QString& key) -> std::optional<QString> {
        const docdb::Value v = map.value(key);
        return v.isString() ? std::optional(v.toString()) : std::nullopt;
    };
    docdb::Array terms;
    for (const QString& t : Fournisseur::searchTerms(text(DFK::nom).value_or(QString()), text(DFK::telephone), text(DFK::email)))
        terms.push_back(docdb::Value(t));
    map.insert(DFK::searchTerme, docdb::Value(std::move(terms)));
    // Nothing to count yet: its balance is kept from the start.
    for (const auto& [key, value] : FournisseurSoldeTenu::counted(FournisseurSolde{})) map.insert(key, value);
    return guardedAdd(s_.guard, s_.db.collection(DFK::collection), map);
}

void FournisseurData::update(const Fournisseur& fournisseur, const docdb::Map& fields) const {
    FournisseurDocument::allowed(s_.session, UserAction::modifierFournisseur);
    guardedUpdate(s_.guard, s_.db.collection(DFK::collection).doc(fournisseur.id), fournisseur.updateFields(fields));
}

QCoro::Task<void> FournisseurData::remove(const Fournisseur& fournisseur) const {
    FournisseurDocument::allowed(s_.session, UserAction::supprimerFournisseur);
    // A local of this coroutine, so it stays alive while its count is waited for.
    const FournisseurCompteService compte(s_);
    auto counting = compte.compterDonneesLiees(FournisseurDocument::idOf(fournisseur.boutique), fournisseur.id);
    const FournisseurDonneesLiees liees = co_await counting;
    if (liees.any())
        throw SupplierError(SupplierErrors::cannotDeleteHasData,
                            {{QStringLiteral("name"), fournisseur.nom}, {QStringLiteral("details"), liees.details()}});
    guardedDelete(s_.guard, s_.db.collection(DFK::collection).doc(fournisseur.id));
}

docdb::Query FournisseurData::paginate(const QString& boutiqueId, const std::optional<QString>& terme) const {
    docdb::Query q = s_.db.collection(DFK::collection).whereEqualTo(DFK::boutiqueId, boutiqueId);
    // The filter matches a whole array element, so a typed beginning finds a supplier because the
    // prefixes are stored: "DUP" is looked up as "dup". An empty term lists the whole shop.
    if (terme && !terme->isEmpty()) q = q.whereArrayContains(DFK::searchTerme, terme->toLower());
    return q.orderBy(DFK::nom);
}
