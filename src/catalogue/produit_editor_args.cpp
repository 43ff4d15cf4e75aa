/*
 * Turns the product editor's opening arguments into a plain route map and back. Shop and product
 * travel in their JSON form, so the editor rebuilds them without a read from the database, and
 * both directions must keep using the same keys.
 */
#include "catalogue/produit_editor_args.h"

#include "foundation/record_fields.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcEditorArgs, "dorvik.catalogue.editor.routes")
}

using namespace CatalogueRoutes;

docdb::Map ProduitEditorArgs::toMap() const {
    docdb::Map m{{argBoutique, boutique.toJson()}, {argFromCategorie, fromCategorie}};
    if (produit) {
        m.insert(argProduitId, produit->id);
        m.insert(argProduit, produit->toJson());
    }
    if (categorieId) m.insert(argCategorieId, *categorieId);
    return m;
}

std::optional<ProduitEditorArgs> ProduitEditorArgs::fromMap(const docdb::Map& args) {
    try {
        ProduitEditorArgs a;
        const docdb::Value shop = args.value(argBoutique);
        // Only the shop is required. A missing product map leaves produit empty, which isNew()
        // reports as a new product.
        if (!shop.isMap()) return std::nullopt;
        a.boutique = Boutique::fromJson(records::textOr(shop.toMap(), QStringLiteral("id"), QString()), shop.toMap());
        // The product's id comes from its own key beside the map, whereas the shop's is read
        // inside its map.
        if (const docdb::Value p = args.value(argProduit); p.isMap())
            a.produit = Produit::fromJson(records::textOr(args, argProduitId, QString()), p.toMap());
        a.fromCategorie = records::boolOr(args, argFromCategorie, false);
        a.categorieId = records::optionalText(args, argCategorieId);
        return a;
    } catch (const std::exception& e) {
        qCWarning(lcEditorArgs) << "editor opened with unreadable arguments:" << e.what();
    }
    return std::nullopt;
}
