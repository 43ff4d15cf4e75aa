#include "hr/employer_copy.h"

#include "foundation/record_fields.h"
#include "hr/employer_copy_keys.h"

namespace ECK = EmployerCopyKeys;

namespace {

std::optional<docdb::Map> employerCopyMapAt(const docdb::Map& map, const QString& key) {
    const docdb::Value v = map.value(key);
    if (!v.isMap() || v.toMap().isEmpty()) return std::nullopt;
    return v.toMap();
}

std::optional<QString> employerCopyIdOf(const std::optional<docdb::Map>& map) {
    if (!map) return std::nullopt;
    return records::textForm(map->value(ECK::id));
}

}  // namespace

std::optional<QString> EmployerCopy::entrepriseIdOf(const docdb::Map& employer) {
    if (const auto own = employerCopyMapAt(employer, ECK::entreprise)) return employerCopyIdOf(own);
    if (const auto shop = employerCopyMapAt(employer, ECK::boutique)) return employerCopyIdOf(employerCopyMapAt(*shop, ECK::entreprise));
    return std::nullopt;
}

std::optional<QString> EmployerCopy::entrepriseId() const { return entrepriseIdOf(data); }

std::optional<QString> EmployerCopy::boutiqueId() const { return employerCopyIdOf(employerCopyMapAt(data, ECK::boutique)); }

docdb::Map EmployerCopy::embedded() const {
    docdb::Map m = data;
    m.insert(ECK::id, id);
    return m;
}

docdb::Map EmployerCopy::shortCopy() const {
    return docdb::Map{{ECK::id, id},
                      {ECK::nom, data.value(ECK::nom)},
                      {ECK::photo, data.value(ECK::photo)},
                      {ECK::poste, data.value(ECK::poste)}};
}
