/*
 * Builds a return from its stored map, replacing what cannot be read with a default instead of
 * refusing the document. The id comes from the caller, not from the map.
 */
#include "suppliers/retour_defectueux.h"

#include "foundation/record_fields.h"
#include "suppliers/retour_defectueux_keys.h"

namespace K = RetourDefectueuxKeys;

RetourDefectueux RetourDefectueux::fromJson(const QString& id, const docdb::Map& map) {
    RetourDefectueux r;
    r.id = id;
    r.produitId = records::textForm(map.value(K::produitId)).value_or(QString());
    r.produitNom = records::textForm(map.value(K::produitNom)).value_or(QString());
    r.quantite = records::wholeNumber(map.value(K::quantite));
    r.montant = records::wholeNumber(map.value(K::montant));
    // Only two texts are tested; "echange", a missing value or an unknown one all keep the
    // struct's default, echange.
    const QString c = records::textForm(map.value(K::compensation)).value_or(QString());
    if (c == QLatin1String("avoir")) r.compensation = CompensationRetourDefectueux::avoir;
    else if (c == QLatin1String("remboursement")) r.compensation = CompensationRetourDefectueux::remboursement;
    const docdb::Value d = map.value(K::date);
    // Any other kind leaves the date invalid, so callers check isValid() before using it.
    if (d.isTimestamp()) r.date = d.toDateTime();
    return r;
}
