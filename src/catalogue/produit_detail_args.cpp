/*
 * Converts the product detail screen's arguments to a route map and back, turning unusable input
 * into an empty result and a logged warning instead of an exception.
 */
#include "catalogue/produit_detail_args.h"

#include "foundation/record_fields.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcDetailArgs, "dorvik.catalogue.produit_detail")

QString idOf(const docdb::Map& m) { return records::textForm(m.value(QStringLiteral("id"))).value_or(QString()); }
}  // namespace

docdb::Map ProduitDetailArgs::toMap() const {
    return {{CatalogueRoutes::argProduit, produit.toJson()}, {CatalogueRoutes::argBoutique, boutique.toJson()}};
}

std::optional<ProduitDetailArgs> ProduitDetailArgs::fromMap(const docdb::Map& args) {
    const docdb::Map p = args.value(CatalogueRoutes::argProduit).toMap();
    const docdb::Map b = args.value(CatalogueRoutes::argBoutique).toMap();
    try {
        // Thrown inside the try so that a missing id takes the same path as a fromJson that
        // throws: the warning, then none.
        if (idOf(p).isEmpty() || idOf(b).isEmpty()) throw std::invalid_argument("a product and a shop with their ids");
        return ProduitDetailArgs{Produit::fromJson(idOf(p), p), Boutique::fromJson(idOf(b), b)};
    } catch (const std::exception& e) {
        qCWarning(lcDetailArgs) << "detail route without a readable product or shop:" << e.what();
        return std::nullopt;
    }
}
