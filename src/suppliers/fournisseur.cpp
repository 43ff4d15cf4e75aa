/*
 * Converts a supplier between its stored map and the typed record, and keeps the search terms in
 * step with the name, phone and e-mail they are built from. Creation and update share searchTerms,
 * so both index a supplier alike.
 */
#include "suppliers/fournisseur.h"

#include "foundation/phone_number.h"
#include "foundation/record_fields.h"
#include "foundation/search_terms.h"
#include "suppliers/fournisseur_keys.h"

namespace FK = FournisseurKeys;

Fournisseur Fournisseur::fromJson(const QString& id, const docdb::Map& map) {
    Fournisseur f;
    f.id = id;
    f.nom = records::requiredText(map, FK::nom);
    f.telephone = records::optionalText(map, FK::telephone);
    f.email = records::optionalText(map, FK::email);
    f.adresse = records::optionalText(map, FK::adresse);
    const std::optional<docdb::Map> shop = records::optionalMap(map, FK::boutique);
    // The shop is what supplier queries filter on, so a record without one is refused here and not
    // read with an empty map.
    if (!shop) throw records::RecordError(records::ErrorKeys::missingField, FK::boutique);
    f.boutique = *shop;
    return f;
}

docdb::Map Fournisseur::toJson() const {
    docdb::Map m;
    m.insert(FK::id, id);
    m.insert(FK::nom, nom);
    m.insert(FK::telephone, records::nullable(telephone));
    m.insert(FK::email, records::nullable(email));
    m.insert(FK::adresse, records::nullable(adresse));
    m.insert(FK::boutique, docdb::Value(boutique));
    return m;
}

QStringList Fournisseur::searchTerms(const QString& nom, const std::optional<QString>& telephone, const std::optional<QString>& email) {
    // The phone is stored international; its national digits are searched as well.
    const QString phone = telephone ? PhoneNumbers::searchText(*telephone) : QString();
    // One text with spaces between the parts, so the last word of the name and the phone stay
    // separate words.
    return SearchTerms::setSearchParam(nom + QLatin1Char(' ') + phone + QLatin1Char(' ') + email.value_or(QString()));
}

docdb::Map Fournisseur::updateFields(docdb::Map fields) const {
    const auto given = [&](const QString& key) -> std::optional<QString> {
        const docdb::Value v = fields.value(key);
        if (v.isNull()) return std::nullopt;
        return records::textForm(v);
    };
    const std::optional<QString> n = given(FK::nom), t = given(FK::telephone), e = given(FK::email);
    if (!n && !t && !e) return fields;
    // One array covers all three fields, so a change to one rebuilds the whole. If just the phone
    // is given, the terms come from the record's name, the new phone and the record's e-mail.
    docdb::Array terms;
    for (const QString& term : searchTerms(n.value_or(nom), t ? t : telephone, e ? e : email)) terms.push_back(docdb::Value(term));
    fields.insert(FK::searchTerme, docdb::Value(std::move(terms)));
    return fields;
}
