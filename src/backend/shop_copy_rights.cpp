#include "backend/access_rights.h"

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "session/boutique_keys.h"
#include "session/entreprise.h"

namespace backend::access {

namespace {

bool same(const docdb::Value* a, const docdb::Value& b) { return a && a->type() == b.type() && *a == b; }

}  // namespace

// A till copies the enterprise into its shops as the record reads it (Entreprise::toJson); an
// older one may have copied the stored fields as they are. Either way every field the copy
// holds is the enterprise document's, and the copy reads as the document reads.
bool followsEntreprise(const Rights& rights, const docdb::Map& shopAfter, const Reader& read) {
    const docdb::Value* copy = shopAfter.find(BoutiqueKeys::entreprise);
    if (!read || !copy || !copy->isMap() || rights.entrepriseId.isEmpty()) return false;
    const std::optional<docdb::Map> stored = read(Collections::entreprises + QLatin1Char('/') + rights.entrepriseId);
    if (!stored) return false;
    const docdb::Map& held = copy->toMap();
    try {
        const docdb::Map record = Entreprise::fromJson(rights.entrepriseId, *stored).toJson();
        if (!(Entreprise::fromJson(rights.entrepriseId, held).toJson() == record)) return false;
        for (const auto& [key, value] : held)
            if (!same(record.find(key), value) && !same(stored->find(key), value)) return false;
    } catch (const records::RecordError&) {
        return false;  // an enterprise without its name is copied by no till
    }
    return true;
}

}  // namespace backend::access
