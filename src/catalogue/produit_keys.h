/*
 * Gives one spelling to the names under which a product is stored and queried, to the fallback
 * values and to the delivery types. The texts are the contract with existing records: changing a
 * literal leaves the values stored under the old one unread, while a constant itself can be
 * renamed freely. Plain names are keys of the record's own map; dotted ones are paths for queries
 * and do not work as a key of a single map.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// Stored keys of a "produits" document and the record's defaults.
namespace ProduitKeys {
// Bound to the name in Collections instead of repeating its text, so a change there is followed
// here.
inline const QString& collection = Collections::produits;
inline const QString id = QStringLiteral("id");
inline const QString nom = QStringLiteral("nom");
inline const QString suivreStock = QStringLiteral("suivre_stock");
inline const QString suivrePeremption = QStringLiteral("suivre_peremption");
inline const QString sendSms = QStringLiteral("send_sms");
inline const QString includePrice = QStringLiteral("include_price");
inline const QString prixVente = QStringLiteral("prix_vente");
inline const QString prixVenteEnLigne = QStringLiteral("prix_vente_en_ligne");
inline const QString prixAchat = QStringLiteral("prix_achat");
inline const QString categorie = QStringLiteral("categorie");
inline const QString description = QStringLiteral("description");
inline const QString image = QStringLiteral("image");
inline const QString conditionnements = QStringLiteral("conditionnements");
inline const QString codeBarres = QStringLiteral("code_barres");
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString stock = QStringLiteral("stock");
inline const QString stockDefaut = QStringLiteral("stock_defaut");
inline const QString passageCuisine = QStringLiteral("passage_cuisine");
inline const QString tva = QStringLiteral("tva");
inline const QString seuilCritique = QStringLiteral("seuil_critique");
inline const QString prixGros = QStringLiteral("prix_gros");
inline const QString seuilGros = QStringLiteral("seuil_gros");
inline const QString publieEnLigne = QStringLiteral("publie_en_ligne");
inline const QString ordreVitrine = QStringLiteral("ordre_vitrine");
inline const QString tarifAuPoids = QStringLiteral("tarif_au_poids");
inline const QString optionsVitrine = QStringLiteral("options_vitrine");
inline const QString variantesVitrine = QStringLiteral("variantes_vitrine");
// A key of its own beside "suivre_stock"; setting one does not set the other.
inline const QString suivreStockVariantesVitrine = QStringLiteral("suivre_stock_variantes_vitrine");
inline const QString imagesVitrine = QStringLiteral("images_vitrine");
inline const QString delaiLivraison = QStringLiteral("delai_livraison");
inline const QString prochainePeremption = QStringLiteral("prochaine_peremption");
inline const QString paiementTrancheActif = QStringLiteral("paiement_tranche_actif");
inline const QString acompteType = QStringLiteral("acompte_type");
inline const QString acompteValeur = QStringLiteral("acompte_valeur");
inline const QString promoVitrineActif = QStringLiteral("promo_vitrine_actif");
inline const QString prixPromoVitrine = QStringLiteral("prix_promo_vitrine");
inline const QString promoBadgeVitrine = QStringLiteral("promo_badge_vitrine");
inline const QString promoFinVitrine = QStringLiteral("promo_fin_vitrine");
inline const QString roleCadeau = QStringLiteral("role_cadeau");
// Read through ProduitLivraison::normalizeType, which turns an unknown text into "physique", so
// code behind it meets only the three LivraisonTypes.
inline const QString typeLivraison = QStringLiteral("type_livraison");
// ProduitLivraison::normalizeMode accepts "fichier", "formation" and "cle" here and gives none for
// other texts.
inline const QString modeLivraisonDigital = QStringLiteral("mode_livraison_digital");
inline const QString assetsDigitaux = QStringLiteral("assets_digitaux");
inline const QString digitalMaxDownloads = QStringLiteral("digital_max_downloads");
inline const QString digitalExpirationJours = QStringLiteral("digital_expiration_jours");
inline const QString digitalWatermark = QStringLiteral("digital_watermark");
// The same text as one of the delivery modes, but here it names a field of the record; the two
// uses must not be merged.
inline const QString formation = QStringLiteral("formation");
inline const QString cleConfig = QStringLiteral("cle_config");
inline const QString trashed = QStringLiteral("trashed");
// Query paths through the embedded category and its shop.
inline const QString categorieId = QStringLiteral("categorie.id");
inline const QString categorieBoutiqueId = QStringLiteral("categorie.boutique.id");
// Each dot steps into an embedded map: a product holding {"categorie": {"boutique": {"entreprise":
// {"id": "e1"}}}} matches "e1" on this path.
inline const QString categorieEntrepriseId = QStringLiteral("categorie.boutique.entreprise.id");
// An older struck price the publishing page removes whenever it saves a product.
inline const QString prixBarreVitrine = QStringLiteral("prix_barre_vitrine");
}  // namespace ProduitKeys

namespace ProduitDefaults {
// The placeholder picture: never fetched, the image views show the shipped default picture.
inline const QString placeholderImage = QStringLiteral("dorvik-asset://images/produits/default.jpg");
// The last part of the placeholder address above, so keep the two in step.
// ProduitImageLoader::load compares the whole address and not this part.
inline const QString placeholderMarker = QStringLiteral("default.jpg");
// This 5 and the 30 below are also written as plain numbers in the members of
// ProduitDigitalSectionState, so a change here has to be made there too.
inline constexpr int digitalMaxDownloads = 5;
inline constexpr int digitalExpirationJours = 30;
inline constexpr int maxImagesVitrine = 5;
inline constexpr int peremptionAlertDays = 30;
inline const QString uniteNom = QStringLiteral("Unité");
}  // namespace ProduitDefaults

namespace LivraisonTypes {
// The fallback of normalizeType: a record without a readable type counts as this one.
inline const QString physique = QStringLiteral("physique");
inline const QString digital = QStringLiteral("digital");
inline const QString service = QStringLiteral("service");
}  // namespace LivraisonTypes
