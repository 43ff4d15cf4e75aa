/*
 * Packs a shop and an optional warehouse into route arguments and reads them back, giving none
 * when an argument is absent or not a map.
 */
#include "stock/entrepot_routes.h"

#include "foundation/record_fields.h"

namespace EntrepotRoutes {

docdb::Map args(const Boutique& shop, const std::optional<Entrepot>& entrepot) {
    docdb::Map out{{boutiqueArg, shop.toJson()}};
    // Without a warehouse the key is left out entirely, which entrepotOf reads as none.
    if (entrepot) out.insert(entrepotArg, entrepot->toJson());
    return out;
}

std::optional<Boutique> shopOf(const docdb::Map& args) {
    const docdb::Value v = args.value(boutiqueArg);
    if (!v.isMap()) return std::nullopt;
    try {
        const docdb::Map m = v.toMap();
        return Boutique::fromJson(records::textForm(m.value(QStringLiteral("id"))).value_or(QString()), m);
    } catch (const std::exception&) {
        // A shop map that cannot be parsed counts as no shop, so the caller handles one case only.
        return std::nullopt;
    }
}

std::optional<Entrepot> entrepotOf(const docdb::Map& args) {
    const docdb::Value v = args.value(entrepotArg);
    if (!v.isMap()) return std::nullopt;
    const docdb::Map m = v.toMap();
    return Entrepot::fromJson(records::textForm(m.value(QStringLiteral("id"))).value_or(QString()), m);
}

}  // namespace EntrepotRoutes
