/*
 * Converts a direct supplier delivery between its stored map and the value the operations work
 * with. Reading refuses a record whose identifying fields are unusable, but treats the currency
 * fields and the reception place as optional. The paid and remaining amounts come from the payment
 * entries, so what toJson writes can differ from the amounts that were stored. Active payments and
 * active receipts are filtered on demand by one shared helper.
 */
#include "suppliers/livraison_fournisseur.h"

#include "foundation/record_fields.h"
#include "suppliers/fournisseur_paiement_utils.h"
#include "suppliers/livraison_fournisseur_keys.h"
#include "suppliers/strict_fields.h"

#include <algorithm>

namespace LFK = LivraisonFournisseurKeys;

LivraisonFournisseur LivraisonFournisseur::fromJson(const QString& id, const docdb::Map& map) {
    LivraisonFournisseur l;
    l.id = id;
    l.numero = records::requiredText(map, LFK::numero);
    l.date = StrictFields::requiredDate(map, LFK::date);
    l.dateOnly = StrictFields::requiredInt(map, LFK::dateOnly);
    l.lignes = StrictFields::arrayOrEmpty(map, LFK::lignes);
    l.fournisseur = StrictFields::requiredMap(map, LFK::fournisseur);
    l.boutique = StrictFields::requiredMap(map, LFK::boutique);
    l.utilisateur = StrictFields::requiredMap(map, LFK::utilisateur);
    l.note = records::optionalText(map, LFK::note);
    l.total = records::intOr(map, LFK::total, 0);
    l.paiements = StrictFields::arrayOrEmpty(map, LFK::paiements);
    l.montantPaye = FournisseurPaiementUtils::calculerMontantPaye(l.paiements);
    // Needs total and montantPaye set first. A total of 5000 with 6000 paid gives 0, not -1000, so
    // an overpayment shows in montantPaye alone.
    l.montantRestant = std::max<qint64>(l.total - l.montantPaye, 0);
    l.recus = StrictFields::arrayOrEmpty(map, LFK::recus);
    // Absent or null reads as false, and a later deletion then takes no stock back.
    const docdb::Value applied = map.value(LFK::stockApplied);
    if (!applied.isNull() && !applied.isBool()) throw records::RecordError(records::ErrorKeys::invalidField, LFK::stockApplied);
    l.stockApplied = applied.isBool() && applied.toBool();
    l.supprime = records::isExactlyTrue(map, LFK::supprime);
    l.devise = records::optionalText(map, LFK::devise);
    // A value that is not a number leaves the field unset instead of failing the whole record.
    if (const docdb::Value v = map.value(LFK::montantDevise); v.isNumber()) l.montantDevise = records::wholeNumber(v);
    if (const docdb::Value v = map.value(LFK::taux); v.isNumber()) l.taux = v.toDouble();
    // Stays unset when the value is not a map; queueLivraisonStock then works on the shop floor.
    if (const docdb::Value place = map.value(LFK::receptionEmplacement); place.isMap())
        l.receptionEmplacement = EmplacementStock::fromJson(place.toMap());
    return l;
}

docdb::Map LivraisonFournisseur::toJson() const {
    docdb::Map m;
    m.insert(LFK::numero, numero);
    m.insert(LFK::date, docdb::Value(date));
    m.insert(LFK::dateOnly, dateOnly);
    m.insert(LFK::lignes, docdb::Value(lignes));
    m.insert(LFK::fournisseur, docdb::Value(fournisseur));
    m.insert(LFK::boutique, docdb::Value(boutique));
    m.insert(LFK::utilisateur, docdb::Value(utilisateur));
    m.insert(LFK::note, records::nullable(note));
    m.insert(LFK::total, total);
    m.insert(LFK::paiements, docdb::Value(paiements));
    m.insert(LFK::montantPaye, montantPaye);
    m.insert(LFK::montantRestant, montantRestant);
    m.insert(LFK::recus, docdb::Value(recus));
    m.insert(LFK::stockApplied, stockApplied);
    m.insert(LFK::supprime, supprime);
    // Unlike the note, whose key is written even when it is unset, these keys are left out, so
    // reading the map back gives unset fields again.
    if (devise) m.insert(LFK::devise, *devise);
    if (montantDevise) m.insert(LFK::montantDevise, *montantDevise);
    if (taux) m.insert(LFK::taux, *taux);
    if (receptionEmplacement) m.insert(LFK::receptionEmplacement, docdb::Value(receptionEmplacement->toJson()));
    return m;
}

docdb::Array LivraisonFournisseur::paiementsActifs() const { return FournisseurPaiementUtils::actifs(paiements); }
docdb::Array LivraisonFournisseur::recusActifs() const { return FournisseurPaiementUtils::actifs(recus); }
