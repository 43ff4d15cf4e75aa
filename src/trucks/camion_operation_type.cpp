/*
 * Defines the built-in categories of each kind and converts a kind to and from its stored text.
 * Each table is built once, on first use, and its codes are copied into the list that callers
 * receive. Labels are looked up by prefix and code, so a table's label key has to spell exactly
 * that pair. A table's order is the order offered, and its first entry is the one a new form
 * starts with.
 */
#include "trucks/camion_operation_type.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"

#include <vector>

namespace {

struct TruckBuiltInCategory {
    QString code;
    QString labelKey;  // the prefix of its kind and the code, named so the key check finds it
};

const std::vector<TruckBuiltInCategory>& truckDepenseCategories() {
    static const std::vector<TruckBuiltInCategory> table = {
        {QStringLiteral("carburant"), trKey("camion_depense_cat_carburant")},
        {QStringLiteral("entretien"), trKey("camion_depense_cat_entretien")},
        {QStringLiteral("pieces"), trKey("camion_depense_cat_pieces")},
        {QStringLiteral("assurance"), trKey("camion_depense_cat_assurance")},
        {QStringLiteral("peage"), trKey("camion_depense_cat_peage")},
        {QStringLiteral("salaire"), trKey("camion_depense_cat_salaire")},
        {QStringLiteral("amende"), trKey("camion_depense_cat_amende")},
        {CamionOperationTypes::autre, trKey("camion_depense_cat_autre")},
    };
    return table;
}

const std::vector<TruckBuiltInCategory>& truckRecetteCategories() {
    static const std::vector<TruckBuiltInCategory> table = {
        {QStringLiteral("transport"), trKey("camion_recette_cat_transport")},
        {QStringLiteral("location"), trKey("camion_recette_cat_location")},
        {QStringLiteral("livraison"), trKey("camion_recette_cat_livraison")},
        {CamionOperationTypes::autre, trKey("camion_recette_cat_autre")},
    };
    return table;
}

QStringList truckCodesOf(const std::vector<TruckBuiltInCategory>& table) {
    QStringList out;
    for (const TruckBuiltInCategory& c : table) out << c.code;
    return out;
}

}  // namespace

namespace CamionOperationTypes {

QString storedText(CamionOperationType type) {
    return type == CamionOperationType::recette ? QStringLiteral("recette") : QStringLiteral("depense");
}

CamionOperationType fromFirestore(const docdb::Value& value) {
    // A value without a text form gives an empty optional, which equals no string and so falls to
    // depense. "Recette" does too, since the comparison minds case.
    return records::textForm(value) == QStringLiteral("recette") ? CamionOperationType::recette : CamionOperationType::depense;
}

const QStringList& builtInCategories(CamionOperationType type) {
    // Static, so the returned reference stays valid after the call; a caller that needs a
    // different list works on a copy, as categoriesWithCustom does.
    static const QStringList depense = truckCodesOf(truckDepenseCategories());
    static const QStringList recette = truckCodesOf(truckRecetteCategories());
    return type == CamionOperationType::recette ? recette : depense;
}

QString categoryKeyPrefix(CamionOperationType type) {
    return type == CamionOperationType::recette ? QStringLiteral("camion_recette_cat_") : QStringLiteral("camion_depense_cat_");
}

}  // namespace CamionOperationTypes
