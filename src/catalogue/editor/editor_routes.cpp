/*
 * Converts the product editor's arguments to a route map and back. argsFor and parse must agree on
 * the keys, so a field added to one needs its counterpart in the other.
 */
#include "catalogue/editor/editor_routes.h"

#include "foundation/record_fields.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcRoutes, "dorvik.catalogue.editor.routes")
}

namespace EditorRoutes {

using namespace CatalogueRoutes;

docdb::Map argsFor(const ProduitEditorArgs& a) {
    docdb::Map m = editorArgs(a.boutique, a.produit, a.fromCategorie);
    if (a.categorieId) m.insert(argCategorieId, *a.categorieId);
    return m;
}

// The shop is required and its absence gives none without a warning. A missing product is accepted
// and leaves the field unset, while an exception thrown during reading is logged and gives none.
std::optional<ProduitEditorArgs> parse(const docdb::Map& args) {
    try {
        ProduitEditorArgs a;
        const docdb::Value shop = args.value(argBoutique);
        if (!shop.isMap()) return std::nullopt;
        a.boutique = Boutique::fromJson(records::textOr(shop.toMap(), QStringLiteral("id"), QString()), shop.toMap());
        // The product's id travels beside its map, under its own argument, and is read from args.
        if (const docdb::Value p = args.value(argProduit); p.isMap())
            a.produit = Produit::fromJson(records::textOr(args, argProduitId, QString()), p.toMap());
        a.fromCategorie = records::boolOr(args, argFromCategorie, false);
        a.categorieId = records::optionalText(args, argCategorieId);
        return a;
    } catch (const std::exception& e) {
        qCWarning(lcRoutes) << "editor opened with unreadable arguments:" << e.what();
    }
    return std::nullopt;
}

}  // namespace EditorRoutes
