/*
 * Holds the collection name and the field names of a product's public storefront copy as shared
 * constants, then gathers the field names in one list, published. The list is filled from the
 * constants declared above it, and inline variables are initialised in their order of declaration,
 * so a key has to stay above the list that copies it. A new key is not part of the list until it
 * is also named there; the collection name is no field and stays out of it.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>
#include <QStringList>

// The stored names of a product's public storefront document ("produits_vitrine/<product id>"),
// which the outside storefront reads.
namespace ProduitVitrineKeys {
// A reference to the shared constant, not a second text, so the two cannot drift apart.
inline const QString& collection = Collections::produitsVitrine;

// These texts are the names in stored documents: changing one makes documents already written
// unreadable under that field, while renaming the C++ constant changes nothing stored.
inline const QString produitId = QStringLiteral("produit_id");
inline const QString boutiqueId = QStringLiteral("boutique_id");
inline const QString entrepriseId = QStringLiteral("entreprise_id");
inline const QString nom = QStringLiteral("nom");
inline const QString prixVente = QStringLiteral("prix_vente");
inline const QString description = QStringLiteral("description");
inline const QString image = QStringLiteral("image");
inline const QString includePrice = QStringLiteral("include_price");
inline const QString suivreStock = QStringLiteral("suivre_stock");
// The same stored name as ProduitVarianteVitrineKeys::stock, but at the level of the product; the
// other one sits inside a variant.
inline const QString stock = QStringLiteral("stock");
inline const QString ordreVitrine = QStringLiteral("ordre_vitrine");
inline const QString categorieId = QStringLiteral("categorie_id");
inline const QString categorieNom = QStringLiteral("categorie_nom");
inline const QString categorieImage = QStringLiteral("categorie_image");
inline const QString optionsVitrine = QStringLiteral("options_vitrine");
inline const QString variantesVitrine = QStringLiteral("variantes_vitrine");
inline const QString suivreStockVariantesVitrine = QStringLiteral("suivre_stock_variantes_vitrine");
inline const QString imagesVitrine = QStringLiteral("images_vitrine");
inline const QString delaiLivraison = QStringLiteral("delai_livraison");
inline const QString paiementTrancheActif = QStringLiteral("paiement_tranche_actif");
inline const QString acompteType = QStringLiteral("acompte_type");
inline const QString acompteValeur = QStringLiteral("acompte_valeur");
inline const QString promoVitrineActif = QStringLiteral("promo_vitrine_actif");
inline const QString prixBarreVitrine = QStringLiteral("prix_barre_vitrine");
inline const QString promoBadgeVitrine = QStringLiteral("promo_badge_vitrine");
inline const QString promoFinVitrine = QStringLiteral("promo_fin_vitrine");
inline const QString roleCadeau = QStringLiteral("role_cadeau");
inline const QString typeLivraison = QStringLiteral("type_livraison");
inline const QString modeLivraisonDigital = QStringLiteral("mode_livraison_digital");
inline const QString digitalAssetCount = QStringLiteral("digital_asset_count");
inline const QString digitalFormatLabel = QStringLiteral("digital_format_label");
// Last of the fields; one added after it must still come before the list below.
inline const QString updatedAt = QStringLiteral("updated_at");

// Every field the sync and the stock mirror write; the purchase price is never one.
inline const QStringList published = {produitId, boutiqueId, entrepriseId, nom, prixVente, description, image, includePrice,
                                      suivreStock, stock, ordreVitrine, categorieId, categorieNom, categorieImage, optionsVitrine,
                                      variantesVitrine, suivreStockVariantesVitrine, imagesVitrine, delaiLivraison,
                                      paiementTrancheActif, acompteType, acompteValeur, promoVitrineActif, prixBarreVitrine,
                                      promoBadgeVitrine, promoFinVitrine, roleCadeau, typeLivraison, modeLivraisonDigital,
                                      digitalAssetCount, digitalFormatLabel, updatedAt};
}  // namespace ProduitVitrineKeys
