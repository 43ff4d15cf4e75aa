/*
 * Turns a stored operation into an object and back, and works out which categories a form offers
 * and how they are labelled. Reading fills each gap with a default instead of failing, so an
 * incomplete document still gives a row. Writing puts the truck, shop and enterprise in nested
 * maps, whereas reading also accepts their flat ids.
 */
#include "trucks/camion_operation.h"

#include "foundation/app_translations.h"
#include "foundation/record_fields.h"
#include "trucks/camion.h"
#include "trucks/camion_operation_keys.h"

namespace COK = CamionOperationKeys;

namespace {

// The text of map.outer.id when outer is a map, else of the flat key; empty without either.
QString camionOperationIdOf(const docdb::Map& map, const QString& outer, const QString& flat) {
    const docdb::Value v = map.value(outer);
    // The map wins outright: when it lacks an id the result is empty, and the flat key is not
    // tried.
    if (v.isMap()) return records::textForm(v.toMap().value(COK::id)).value_or(QString());
    return records::textForm(map.value(flat)).value_or(QString());
}

}  // namespace

CamionOperation CamionOperation::fromJson(const QString& id, const docdb::Map& map, const QDateTime& now) {
    CamionOperation o;
    o.id = id;
    o.type = CamionOperationTypes::fromFirestore(map.value(COK::type));
    o.categorie = records::textForm(map.value(COK::categorie)).value_or(CamionOperationTypes::autre);
    o.montant = records::wholeNumber(map.value(COK::montant));
    o.date = Camion::readDate(map.value(COK::date)).value_or(now);
    o.camionId = camionOperationIdOf(map, COK::camion, COK::camionIdFlat);
    const docdb::Value camion = map.value(COK::camion);
    // The plate has no flat form, so it stays empty unless the nested map holds it.
    if (camion.isMap()) o.immatriculation = records::textForm(camion.toMap().value(COK::immatriculation)).value_or(QString());
    o.boutiqueId = camionOperationIdOf(map, COK::boutique, COK::boutiqueIdFlat);
    o.entrepriseId = camionOperationIdOf(map, COK::entreprise, COK::entrepriseIdFlat);
    o.note = records::textForm(map.value(COK::note));
    const docdb::Value user = map.value(COK::utilisateur);
    if (user.isMap()) o.utilisateur = user.toMap();
    return o;
}

docdb::Map CamionOperation::toJson() const {
    docdb::Map m;
    m.insert(COK::type, CamionOperationTypes::storedText(type));
    m.insert(COK::categorie, categorie);
    m.insert(COK::montant, montant);
    m.insert(COK::date, docdb::Value(date));
    m.insert(COK::camion, docdb::Map{{COK::id, camionId}, {COK::immatriculation, immatriculation}});
    m.insert(COK::boutique, docdb::Map{{COK::id, boutiqueId}});
    m.insert(COK::entreprise, docdb::Map{{COK::id, entrepriseId}});
    const QString trimmedNote = note.value_or(QString()).trimmed();
    if (!trimmedNote.isEmpty()) m.insert(COK::note, trimmedNote);
    if (utilisateur) m.insert(COK::utilisateur, *utilisateur);
    // A marker the server replaces with its own time, so created_at does not depend on the
    // device's clock as date may.
    m.insert(COK::createdAt, docdb::FieldValue::serverTimestamp());
    return m;
}

QString CamionOperation::labelForCategory(const QString& categorie, CamionOperationType type) {
    const QString key = CamionOperationTypes::categoryKeyPrefix(type) + categorie;
    const QString label = AppTranslations::tr(key);
    // tr gives back the key when it has no translation: a custom "Lavage" asks for
    // "camion_depense_cat_Lavage", gets that same text and is shown as typed.
    return label == key ? categorie : label;
}

QStringList CamionOperation::categoriesWithCustom(const QStringList& custom, CamionOperationType type) {
    QStringList out = CamionOperationTypes::builtInCategories(type);
    out.removeAll(CamionOperationTypes::autre);
    for (const QString& entry : custom) {
        const QString t = entry.trimmed();
        // Testing the lower case too drops "Carburant" while the built-in "carburant" is listed;
        // "Lavage" is kept with its capital.
        if (t.isEmpty() || out.contains(t) || out.contains(t.toLower())) continue;
        out << t;
    }
    out << CamionOperationTypes::autre;
    return out;
}
