/*
 * Converts a rent transaction between its stored map and its typed form, and builds the queries
 * that list transactions. TransactionLabels holds the French labels that stand for the enums in
 * the database: toJson writes them, fromJson parses them back and the status filter compares with
 * them, so the three depend on the same strings. The reading is tolerant: an absent field or an
 * unknown label gets a default, and nothing here reports it.
 */
#include "real_estate/transaction_immobiliere.h"

#include "foundation/record_fields.h"
#include "real_estate/immo_fields.h"
#include "real_estate/transaction_immobiliere_keys.h"
#include "session/boutique.h"

namespace {
namespace TK = TransactionImmobiliereKeys;

std::optional<QString> transactionTextOf(const docdb::Value& v) { return records::textForm(v); }
}  // namespace

namespace TransactionLabels {

// These labels are stored. After a change of spelling or accent, parseType would no longer
// recognise the records already written and would read them as loyer.
QString type(TypeTransaction t) {
    switch (t) {
    case TypeTransaction::loyer: return QStringLiteral("Loyer");
    case TypeTransaction::charges: return QStringLiteral("Charges");
    case TypeTransaction::caution: return QStringLiteral("Caution");
    case TypeTransaction::penalite: return QStringLiteral("Pénalité");
    case TypeTransaction::remboursement: return QStringLiteral("Remboursement");
    case TypeTransaction::frais: return QStringLiteral("Frais");
    }
    // Reached only by a value outside the enumerators, for instance one cast from a number; the
    // default is the same as parseType's.
    return QStringLiteral("Loyer");
}

// The label is also the value that status queries compare with, so a changed one would make them
// miss the stored transactions.
QString statut(StatutTransaction s) {
    switch (s) {
    case StatutTransaction::paye: return QStringLiteral("Payé");
    case StatutTransaction::enAttente: return QStringLiteral("En Attente");
    case StatutTransaction::enRetard: return QStringLiteral("En Retard");
    case StatutTransaction::annule: return QStringLiteral("Annulé");
    }
    return QStringLiteral("En Attente");
}

// Searches by the output of type(), so the two directions cannot drift apart; a new enumerator
// must also be added to this list or it will read back as loyer. The match is exact: "caution" in
// lower case gives loyer.
TypeTransaction parseType(const QString& label) {
    for (TypeTransaction t : {TypeTransaction::loyer, TypeTransaction::charges, TypeTransaction::caution, TypeTransaction::penalite,
                              TypeTransaction::remboursement, TypeTransaction::frais})
        if (label == type(t)) return t;
    return TypeTransaction::loyer;
}

// An unknown status becomes enAttente, never paye, so a damaged label does not make a payment look
// settled.
StatutTransaction parseStatut(const QString& label) {
    for (StatutTransaction s : {StatutTransaction::paye, StatutTransaction::enAttente, StatutTransaction::enRetard, StatutTransaction::annule})
        if (label == statut(s)) return s;
    return StatutTransaction::enAttente;
}

}  // namespace TransactionLabels

// The id comes from the argument, not from the map's own id field.
TransactionImmobiliere TransactionImmobiliere::fromJson(const QString& id, const docdb::Map& map, const QDateTime& now) {
    TransactionImmobiliere t;
    t.id = id;
    t.reference = records::textOr(map, TK::reference, QString());
    t.contrat = ImmoFields::mapOr(map, TK::contrat);
    t.bien = ImmoFields::mapOr(map, TK::bien);
    t.locataire = ImmoFields::mapOr(map, TK::locataire);
    t.type = TransactionLabels::parseType(records::textOr(map, TK::type, QStringLiteral("Loyer")));
    t.montant = records::intOr(map, TK::montant, 0);
    // With no due date the transaction is due now, so estEnRetard asked with the same now answers
    // false.
    t.datePrevue = records::optionalTimestamp(map, TK::datePrevue).value_or(now);
    t.datePaiement = records::optionalTimestamp(map, TK::datePaiement);
    t.statut = TransactionLabels::parseStatut(records::textOr(map, TK::statut, QStringLiteral("En Attente")));
    t.modePaiement = records::optionalText(map, TK::modePaiement);
    t.remarques = records::optionalText(map, TK::remarques);
    t.boutique = ImmoFields::mapOr(map, TK::boutique);
    t.dateCreation = records::optionalTimestamp(map, TK::dateCreation).value_or(now);
    t.numeroEcheance = ImmoFields::lenientInt(map.value(TK::numeroEcheance));
    t.periodiciteMois = ImmoFields::lenientInt(map.value(TK::periodiciteMois));
    t.periodeDebut = records::optionalTimestamp(map, TK::periodeDebut);
    t.periodeFin = records::optionalTimestamp(map, TK::periodeFin);
    t.montantLoyer = ImmoFields::lenientInt(map.value(TK::montantLoyer));
    t.montantCharges = ImmoFields::lenientInt(map.value(TK::montantCharges));
    t.commandeId = transactionTextOf(map.value(TK::commandeId));
    t.numeroCommande = transactionTextOf(map.value(TK::numeroCommande));
    return t;
}

// datePaiement, modePaiement and remarques are written as null when unset, so their keys are
// always present; the optional fields further down are left out altogether.
docdb::Map TransactionImmobiliere::toJson() const {
    docdb::Map m{
        {TK::id, id},
        {TK::reference, reference},
        {TK::contrat, contrat},
        {TK::bien, bien},
        {TK::locataire, locataire},
        {TK::type, TransactionLabels::type(type)},
        {TK::montant, montant},
        {TK::datePrevue, datePrevue},
        {TK::datePaiement, datePaiement ? docdb::Value(*datePaiement) : docdb::Value()},
        {TK::statut, statutLabel()},
        {TK::modePaiement, modePaiement ? docdb::Value(*modePaiement) : docdb::Value()},
        {TK::remarques, remarques ? docdb::Value(*remarques) : docdb::Value()},
        {TK::boutique, boutique},
        {TK::dateCreation, dateCreation},
    };
    // The test is for presence, not for zero: a numeroEcheance of 0 is still written, and an
    // absent one adds no key.
    if (numeroEcheance) m.insert(TK::numeroEcheance, *numeroEcheance);
    if (periodiciteMois) m.insert(TK::periodiciteMois, *periodiciteMois);
    if (periodeDebut) m.insert(TK::periodeDebut, *periodeDebut);
    if (periodeFin) m.insert(TK::periodeFin, *periodeFin);
    if (montantLoyer) m.insert(TK::montantLoyer, *montantLoyer);
    if (montantCharges) m.insert(TK::montantCharges, *montantCharges);
    if (commandeId) m.insert(TK::commandeId, *commandeId);
    if (numeroCommande) m.insert(TK::numeroCommande, *numeroCommande);
    return m;
}

// For display only: toJson stores the plain label of the type. A rent of 1000 with charges of 200
// shows "Loyer + charges", and one with charges of 0 or none shows "Loyer".
QString TransactionImmobiliere::typeLabel() const {
    if (type == TypeTransaction::loyer && montantCharges.value_or(0) > 0) return QStringLiteral("Loyer + charges");
    return TransactionLabels::type(type);
}

// True for a pending transaction whose due date has passed but whose status has not caught up; one
// already marked enRetard gives false. A due date equal to now is not late yet.
bool TransactionImmobiliere::estEnRetard(const QDateTime& now) const {
    return statut == StatutTransaction::enAttente && datePrevue < now;
}

// Taken from the embedded lease, as the transaction keeps no separate member for it.
QString TransactionImmobiliere::contratId() const { return ImmoFields::idOf(contrat); }

// Newest due date first. Without a status the filter is left out and every transaction of the shop
// matches, cancelled ones included.
docdb::Query TransactionImmobiliere::getByBoutique(docdb::Database db, const Boutique& shop, std::optional<StatutTransaction> statut) {
    docdb::Query q = db.collection(TK::collection).whereEqualTo(TK::boutiqueId, shop.id);
    if (statut) q = q.whereEqualTo(TK::statut, TransactionLabels::statut(*statut));
    return q.orderBy(TK::datePrevue, true);
}

// The shop is matched as well as the lease, so a lease id from another shop finds nothing.
docdb::Query TransactionImmobiliere::getByContrat(docdb::Database db, const Boutique& shop, const QString& contratId) {
    return db.collection(TK::collection)
        .whereEqualTo(TK::boutiqueId, shop.id)
        .whereEqualTo(TK::contratId, contratId)
        .orderBy(TK::datePrevue, true);
}
