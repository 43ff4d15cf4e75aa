/*
 * Pairs an employee's stored map with its document id and derives the parts that other HR records
 * keep. The instance's company lookup goes through the static one, so a wrapped copy and a raw
 * embedded map answer alike.
 */
#include "hr/employer_copy.h"

#include "foundation/record_fields.h"
#include "hr/employer.h"
#include "hr/employer_keys.h"

namespace EmployerCopyFields = EmployerKeys;

namespace {

// An empty map reads as missing, which is what lets the company lookup move on to the shop.
std::optional<docdb::Map> employerCopyMapAt(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (!v.isMap() || v.toMap().isEmpty()) return std::nullopt;
    return v.toMap();
}

std::optional<QString> employerCopyIdOf(const std::optional<docdb::Map>& map) {
    if (!map) return std::nullopt;
    return records::textForm(map->value(EmployerCopyFields::id));
}

}  // namespace

std::optional<QString> EmployerCopy::entrepriseIdOf(const docdb::Map& employer) {
    // A non-empty own map settles the answer even when it has no id; the shop is not tried then.
    if (const auto own = employerCopyMapAt(employer, EmployerCopyFields::entreprise)) return employerCopyIdOf(own);
    if (const auto shop = employerCopyMapAt(employer, EmployerCopyFields::boutique)) return employerCopyIdOf(employerCopyMapAt(*shop, EmployerCopyFields::entreprise));
    return std::nullopt;
}

EmployerCopy EmployerCopy::of(const Employer& employer) { return EmployerCopy{employer.id, employer.toJson()}; }

std::optional<QString> EmployerCopy::entrepriseId() const { return entrepriseIdOf(data); }

std::optional<QString> EmployerCopy::boutiqueId() const { return employerCopyIdOf(employerCopyMapAt(data, EmployerCopyFields::boutique)); }

docdb::Map EmployerCopy::embedded() const {
    docdb::Map m = data;
    // The struct's id replaces whatever "id" the map holds.
    m.insert(EmployerCopyFields::id, id);
    return m;
}

docdb::Map EmployerCopy::shortCopy() const {
    return docdb::Map{{EmployerCopyFields::id, id},
                      {EmployerCopyFields::nom, data.value(EmployerCopyFields::nom)},
                      {EmployerCopyFields::photo, data.value(EmployerCopyFields::photo)},
                      {EmployerCopyFields::poste, data.value(EmployerCopyFields::poste)}};
}
