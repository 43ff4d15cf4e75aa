#include "catalogue/catalogue_module.h"

#include "catalogue/catalogue_indexes.h"
#include "catalogue/produit_vitrine_keys.h"
#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "module/writer_groups.h"
#include "platform/file_storage.h"

Module catalogueModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    namespace W = WriterGroups;
    const Writers none = Writers::noDevice();
    // A product's stock as sales, movements and defective returns (its after-sales stock) write it.
    const QStringList stockFields = {QStringLiteral("stock"), QStringLiteral("stock_defaut"), QStringLiteral("prochaine_peremption"),
                                     QStringLiteral("updated_at")};
    // The product assistant's jobs: each user's own; the back end creates and works them, the
    // device marks one applied and deletes it.
    CollectionAccess jobs{.path = Collections::productAiJobs, .scope = S::Owner, .field = QStringLiteral("uid")};
    jobs.createdByServer = true;
    jobs.protectedFields = {QStringLiteral("status"), QStringLiteral("request"), QStringLiteral("result"),
                            QStringLiteral("error"), QStringLiteral("createdAt"), QStringLiteral("createdProduitId")};
    return Module{
        .name = QStringLiteral("catalogue"),
        .indexes = catalogueIndexes(),
        .collections =
            {
                // The product and category editors' rights; a sale moves a product's stock, a
                // storefront manager publishes a product. Removing a category removes its products.
                {.access = {.path = Collections::produits, .scope = S::Boutique, .field = QStringLiteral("categorie.boutique.id")},
                 .rights = WriteRights{{A::ajouterModifierDesProduits}, {A::ajouterModifierDesProduits},
                                       {A::supprimerDesProduits, A::supprimerCategorie},
                                       {{stockFields, W::movesStock()},
                                        {{QStringLiteral("publie_en_ligne")}, {A::gererSiteVitrine, A::ajouterModifierDesProduits}}}}},
                // A digital product's keys: imported by the editor, handed out by a sale.
                {.access = {.path = Collections::produits + QStringLiteral("/*/") + Collections::clesDigitales, .scope = S::Parent},
                 .rights = WriteRights{{A::ajouterModifierDesProduits}, {A::ajouterModifierDesProduits, A::vendreDesProduits},
                                       {A::ajouterModifierDesProduits}, {}}},
                {.access = {.path = Collections::categories, .scope = S::Boutique, .field = records::boutiqueIdPath},
                 .rights = WriteRights{{A::ajouterModifierCategorie}, {A::ajouterModifierCategorie}, {A::supprimerCategorie}, {}}},
                // The storefront's copy of a product follows its product and category; the outside
                // storefront reads every shop's.
                {.access = {.path = Collections::produitsVitrine,
                            .scope = S::Boutique,
                            .field = ProduitVitrineKeys::boutiqueId,
                            .publicReads = true,
                            .publishedFields = ProduitVitrineKeys::published},
                 .rights = WriteRights{W::followsProducts(), W::followsProducts(),
                                       {A::supprimerDesProduits, A::supprimerCategorie, A::ajouterModifierDesProduits,
                                        A::gererSiteVitrine},
                                       {}}},
                {.access = jobs, .rights = WriteRights{none, {}, {}, {}}},
            },
        .storage =
            {
                {QStringLiteral("images/produits/"), StorageFolder::Scope::Document, Collections::produits},
                {QStringLiteral("images/categories/"), StorageFolder::Scope::Document, Collections::categories},
                // A digital product's files, under its enterprise's folder.
                {platform::kPrivateStoragePrefix, StorageFolder::Scope::Entreprise, QString()},
            },
    };
}
