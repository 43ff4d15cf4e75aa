/*
 * Turns a truck's state into its stored text and its label key, and reads a stored value back into
 * a state. Reading goes through storedText() for each entry of `all`, so writing and reading
 * cannot drift apart. Whatever matches no entry ends as actif.
 */
#include "trucks/camion_statut.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"

namespace CamionStatuts {

QString storedText(CamionStatut statut) {
    switch (statut) {
    case CamionStatut::actif: return QStringLiteral("actif");
    case CamionStatut::enPanne: return QStringLiteral("en_panne");
    case CamionStatut::maintenance: return QStringLiteral("maintenance");
    case CamionStatut::horsService: return QStringLiteral("hors_service");
    case CamionStatut::vendu: return QStringLiteral("vendu");
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return QStringLiteral("actif");
}

QString labelKey(CamionStatut statut) {
    switch (statut) {
    case CamionStatut::actif: return trKey("camion_status_actif");
    case CamionStatut::enPanne: return trKey("camion_status_en_panne");
    case CamionStatut::maintenance: return trKey("camion_status_maintenance");
    case CamionStatut::horsService: return trKey("camion_status_hors_service");
    case CamionStatut::vendu: return trKey("camion_status_vendu");
    }
    return trKey("camion_status_actif");
}

CamionStatut fromFirestore(const docdb::Value& value) {
    // A value without a text form becomes an empty text, which equals no stored text and so falls
    // through to actif.
    const QString text = records::textForm(value).value_or(QString());
    for (const CamionStatut s : all)
        if (text == storedText(s)) return s;
    return CamionStatut::actif;
}

}  // namespace CamionStatuts
