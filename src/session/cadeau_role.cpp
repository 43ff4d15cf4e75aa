/*
 * Narrows a stored value to a known gift role; one without a text form also ends as the empty
 * text.
 */
#include "session/cadeau_role.h"

#include "foundation/record_fields.h"

QString CadeauRole::parse(const docdb::Value& value) {
    const QString t = records::textForm(value).value_or(QString()).trimmed();
    if (t == base || t == composant || t == emballage) return t;
    return {};
}
