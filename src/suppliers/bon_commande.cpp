/*
 * Converts a purchase order between its stored map and a typed value. Reading is strict: the first
 * required field that does not pass throws, so a caller gets either a whole order or none. Writing
 * puts the same keys back, with the status going through statutCode in one direction and
 * statutFromCode in the other. The id is not part of the map; fromJson takes it from its caller.
 */
#include "suppliers/bon_commande.h"

#include "foundation/record_fields.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/strict_fields.h"

namespace BCK = BonCommandeKeys;

namespace {
[[noreturn]] void fail(const QString& errorKey, const QString& field) { throw records::RecordError(errorKey, field); }
}  // namespace

QString BonCommande::statutCode(StatutBonCommande statut) {
    switch (statut) {
    case StatutBonCommande::enAttente: return QStringLiteral("enAttente");
    case StatutBonCommande::valide: return QStringLiteral("valide");
    case StatutBonCommande::recu: return QStringLiteral("recu");
    case StatutBonCommande::annule: return QStringLiteral("annule");
    }
    // Reached only by a value outside the enum; there is no default case above, which lets a
    // compiler warn when a status is added and not handled.
    return {};
}

// Compares with statutCode, so the spelling lives in one place and the match is case sensitive:
// "valide" is found, the label "Valide" is not. A new status must also join this list, or toJson
// would write a code that fromJson refuses.
std::optional<StatutBonCommande> BonCommande::statutFromCode(const QString& code) {
    for (StatutBonCommande s : {StatutBonCommande::enAttente, StatutBonCommande::valide, StatutBonCommande::recu, StatutBonCommande::annule})
        if (code == statutCode(s)) return s;
    return std::nullopt;
}

QString BonCommande::statutLabel(StatutBonCommande statut) {
    switch (statut) {
    case StatutBonCommande::enAttente: return QStringLiteral("En attente");
    case StatutBonCommande::valide: return QStringLiteral("Valide");
    case StatutBonCommande::recu: return QStringLiteral("Recu");
    case StatutBonCommande::annule: return QStringLiteral("Annule");
    }
    return {};
}

BonCommande BonCommande::fromJson(const QString& id, const docdb::Map& map) {
    BonCommande b;
    b.id = id;
    b.numero = records::requiredText(map, BCK::numero);
    b.date = StrictFields::requiredDate(map, BCK::date);
    b.dateReception = StrictFields::optionalDate(map, BCK::dateReception);
    b.dateOnly = StrictFields::requiredInt(map, BCK::dateOnly);
    const std::optional<StatutBonCommande> statut = statutFromCode(records::requiredText(map, BCK::statut));
    // Text that is present but names no status is refused rather than read as a default, and the
    // dereference below relies on this.
    if (!statut) fail(records::ErrorKeys::invalidField, BCK::statut);
    b.statut = *statut;
    b.lignes = StrictFields::requiredArray(map, BCK::lignes);
    b.fournisseur = StrictFields::requiredMap(map, BCK::fournisseur);
    b.boutique = StrictFields::requiredMap(map, BCK::boutique);
    b.utilisateur = StrictFields::requiredMap(map, BCK::utilisateur);
    b.note = records::optionalText(map, BCK::note);
    b.total = StrictFields::requiredInt(map, BCK::total);
    b.paiements = StrictFields::arrayOrEmpty(map, BCK::paiements);
    b.montantPaye = records::intOr(map, BCK::montantPaye, 0);
    // Uses b.total as its fallback, so the total must be read first. An order with a total of
    // 50000 and no remaining amount stored reads as 50000 still to pay.
    b.montantRestant = records::intOr(map, BCK::montantRestant, b.total);
    // Anything but a stored true, a missing key included, reads as not applied.
    b.stockApplied = records::isExactlyTrue(map, BCK::stockApplied);
    return b;
}

docdb::Map BonCommande::toJson() const {
    docdb::Map m;
    m.insert(BCK::numero, numero);
    m.insert(BCK::date, docdb::Value(date));
    // The key is written even without a reception date, with a null value.
    m.insert(BCK::dateReception, dateReception ? docdb::Value(*dateReception) : docdb::Value());
    m.insert(BCK::dateOnly, dateOnly);
    m.insert(BCK::statut, statutCode(statut));
    m.insert(BCK::lignes, docdb::Value(lignes));
    m.insert(BCK::fournisseur, docdb::Value(fournisseur));
    m.insert(BCK::boutique, docdb::Value(boutique));
    m.insert(BCK::utilisateur, docdb::Value(utilisateur));
    m.insert(BCK::note, records::nullable(note));
    m.insert(BCK::total, total);
    m.insert(BCK::paiements, docdb::Value(paiements));
    m.insert(BCK::montantPaye, montantPaye);
    m.insert(BCK::montantRestant, montantRestant);
    m.insert(BCK::stockApplied, stockApplied);
    return m;
}
