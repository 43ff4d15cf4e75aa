/*
 * Spells out in one place the field names, query paths and fixed values of order documents, so
 * that writers, readers and queries agree. The constants cover fields of the document, dotted
 * paths into its embedded copies, keys found inside each element of "lignes", and values such as
 * the discount sources. Changing a string here changes what the code looks up and writes, but
 * renames nothing in documents already stored. Some storefront fields are not here:
 * preserveStorefrontFields writes their names out itself.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>

// The stored names of an order document in "commandes", in one place.
namespace CommandeKeys {
// Refers to the shared collection name instead of copying it, so both stay the same string.
inline const QString& collection = Collections::commandes;

inline const QString ordre = QStringLiteral("ordre");
// Also read inside embedded copies: canDeleteOrEdit requires it in the shop's copy, and
// repartirRemise compares it with the wanted product on each line.
inline const QString id = QStringLiteral("id");
// Not unique within a shop, which is why getByCommandNumber has to choose among several results.
// The search terms are built from it at creation.
inline const QString numeroCommande = QStringLiteral("numero_commande");
inline const QString montantTotal = QStringLiteral("montant_total");
inline const QString montantPayer = QStringLiteral("montant_payer");
// One amount for the whole order; repartirRemiseParLigne works out each line's part when asked.
inline const QString reduction = QStringLiteral("reduction");
// The credit filter keeps orders where this is above zero, so one at exactly 0 is left out.
inline const QString credit = QStringLiteral("credit");
inline const QString pourboire = QStringLiteral("pourboire");
inline const QString montantRembourseSav = QStringLiteral("montant_rembourse_sav");
// The moment of the order. The list is both bounded and sorted by it, and canDeleteOrEdit measures
// the order's age from it.
inline const QString dateCommande = QStringLiteral("date_commande");
// The day as a key from Dates::dayKey, compared by the trash and by the cashier's day, while the
// main list bounds "date_commande".
inline const QString dateOnly = QStringLiteral("date_only");
inline const QString lignes = QStringLiteral("lignes");
inline const QString paiements = QStringLiteral("paiements");
// Queried with an array-contains test, so it must stay a flat list of the values the method filter
// compares.
inline const QString methodes = QStringLiteral("methodes");
inline const QString client = QStringLiteral("client");
// An embedded copy. In updatePatch the writer's copy replaces it on a storefront order unless the
// patch brings its own.
inline const QString caissier = QStringLiteral("caissier");
inline const QString boutique = QStringLiteral("boutique");
inline const QString table = QStringLiteral("table");
// The table's copy: its name, and its area's copy (read with SectionKeys).
inline const QString tableNom = QStringLiteral("nom");
inline const QString tableSection = QStringLiteral("section");
inline const QString serveur = QStringLiteral("serveur");
// Splits the lists in two: the trash and the main list are asked for one value, except when open
// restaurant orders are included. canDeleteOrEdit sets no delay when it is true.
inline const QString proFormat = QStringLiteral("pro_format");
inline const QString restaurant = QStringLiteral("restaurant");
// A flat list beside "lignes", matched by array-contains, because the product filter cannot search
// inside the line maps.
inline const QString produits = QStringLiteral("produits");
inline const QString montantTva = QStringLiteral("montant_tva");
inline const QString montantTtc = QStringLiteral("montant_ttc");
inline const QString montantHt = QStringLiteral("montant_ht");
inline const QString freeForm = QStringLiteral("free_form");
// A rent invoice's: where it comes from, kept out of the till, and its real-estate links.
inline const QString origine = QStringLiteral("origine");
inline const QString exclureCaisse = QStringLiteral("exclure_caisse");
inline const QString transactionImmobiliereId = QStringLiteral("transaction_immobiliere_id");
inline const QString transactionImmobiliereReference = QStringLiteral("transaction_immobiliere_reference");
inline const QString contratLocationId = QStringLiteral("contrat_location_id");
inline const QString origineImmobilier = QStringLiteral("immobilier");
inline const QString rappel = QStringLiteral("rappel");
inline const QString dateRappel = QStringLiteral("date_rappel");
inline const QString paysProvenance = QStringLiteral("pays_provenance");
inline const QString paysDestination = QStringLiteral("pays_destination");
inline const QString referenceSuivi = QStringLiteral("reference_suivi");
inline const QString statutExpedition = QStringLiteral("statut_expedition");
inline const QString smsExpeditionStatut = QStringLiteral("sms_expedition_statut");
inline const QString statutPressing = QStringLiteral("statut_pressing");
inline const QString smsPressingStatut = QStringLiteral("sms_pressing_statut");
inline const QString dateRecuperationPrevue = QStringLiteral("date_recuperation_prevue");
inline const QString statutFulfillment = QStringLiteral("statut_fulfillment");
inline const QString smsFulfillmentStatut = QStringLiteral("sms_fulfillment_statut");
inline const QString storefrontTrackingToken = QStringLiteral("storefront_tracking_token");
inline const QString storefrontTrackingUrl = QStringLiteral("storefront_tracking_url");
inline const QString storefrontTrackingShortUrl = QStringLiteral("storefront_tracking_short_url");
inline const QString paymentStatus = QStringLiteral("payment_status");
// Set to true on the order, and on its customer's copy when there is one, by
// preserveStorefrontFields.
inline const QString vitrine = QStringLiteral("vitrine");
// On a storefront order the first non-empty stored value is kept through replacements.
inline const QString source = QStringLiteral("source");
inline const QString poidsTotalKg = QStringLiteral("poids_total_kg");
inline const QString status = QStringLiteral("status");
inline const QString reductionSource = QStringLiteral("reduction_source");
// The list of terms the text search matches; the typed text is put in lower case before the
// comparison.
inline const QString searchTerme = QStringLiteral("search_terme");
inline const QString commandeEnGros = QStringLiteral("commande_en_gros");
inline const QString economieGros = QStringLiteral("economie_gros");
inline const QString suivreLivraison = QStringLiteral("suivre_livraison");
inline const QString dateLivraison = QStringLiteral("date_livraison");
inline const QString livreurId = QStringLiteral("livreur_id");
inline const QString livreurNom = QStringLiteral("livreur_nom");
inline const QString livreurTelephone = QStringLiteral("livreur_telephone");
inline const QString livraisonEnAttenteLivreur = QStringLiteral("livraison_en_attente_livreur");
// Written by the assignment and the offer to all, read by the outside storefront.
inline const QString livreurCourseToken = QStringLiteral("livreur_course_token");
inline const QString livreurAssigneAt = QStringLiteral("livreur_assigne_at");
inline const QString livraisonDispatchAt = QStringLiteral("livraison_dispatch_at");
// False is written at creation when the caller gave nothing, since the main list selects on that
// value and the trash on true.
inline const QString trashed = QStringLiteral("trashed");
// Query paths through the embedded shop, cashier and customer.
inline const QString boutiqueId = QStringLiteral("boutique.id");
// For queries: it matches the id inside the embedded cashier, so no separate lookup of the user is
// needed.
inline const QString caissierId = QStringLiteral("caissier.id");
inline const QString clientId = QStringLiteral("client.id");

// Read, never written by the record.
inline const QString affecterStock = QStringLiteral("affecter_stock");
inline const QString historique = QStringLiteral("historique");
// Kept on the document by other writers.
inline const QString benefice = QStringLiteral("benefice");
// Recomputed with "benefice" by updatePatch, which overwrites what the caller's patch held for
// either.
inline const QString margeCaissier = QStringLiteral("marge_caissier");
// The signed-in user at creation, distinct from the cashier; with nobody signed in, create leaves
// the caller's value as it is.
inline const QString utilisateur = QStringLiteral("utilisateur");
inline const QString currencyArchiveId = QStringLiteral("currency_archive_id");
inline const QString tva = QStringLiteral("tva");
// A restaurant order paid later keeps the time it was first taken.
inline const QString dateCommandeOrigine = QStringLiteral("date_commande_origine");
inline const QString couponId = QStringLiteral("coupon_id");
inline const QString couponCode = QStringLiteral("coupon_code");

// Line keys.
inline const QString produit = QStringLiteral("produit");
inline const QString quantite = QStringLiteral("quantite");
inline const QString conditionnement = QStringLiteral("conditionnement");
inline const QString prixAchat = QStringLiteral("prix_achat");
inline const QString nom = QStringLiteral("nom");
inline const QString quantiteRetournee = QStringLiteral("quantite_retournee");
inline const QString quantiteEntierementPayee = QStringLiteral("quantite_entierement_payee");
inline const QString entierementPaye = QStringLiteral("entierement_paye");
inline const QString commission = QStringLiteral("commission");
inline const QString poidsKg = QStringLiteral("poids_kg");
inline const QString commentaire = QStringLiteral("commentaire");

// "reduction_source" values.
inline const QString sourceRemise = QStringLiteral("remise");
inline const QString sourceCoupon = QStringLiteral("coupon");
inline const QString sourceBonAchat = QStringLiteral("bon_achat");
inline const QString sourcePrixModifie = QStringLiteral("prix_modifie");
// Also the last fallback for the "source" field in preserveStorefrontFields.
inline const QString sourceStorefront = QStringLiteral("storefront");
}  // namespace CommandeKeys

namespace CommandeDefaults {
inline const QString missingShop = QStringLiteral("boutique manquante pour computeDenormalizedStats");
}  // namespace CommandeDefaults
