#pragma once

#include <QString>

// Every collection's stored name, in one table: a record's keys refer to its collection here
// (`CommandeKeys::collection`), and code of an area below the record's names it from here.
namespace Collections {
// Session and roles
inline const QString entreprises = QStringLiteral("entreprises");
inline const QString boutiques = QStringLiteral("boutiques");
inline const QString boutiquesPublic = QStringLiteral("boutiques_public");
// The outside storefront's: an enterprise's public page, and which shop or enterprise a custom
// domain serves.
inline const QString entreprisesPublic = QStringLiteral("entreprises_public");
inline const QString domainesVitrine = QStringLiteral("domaines_vitrine");
inline const QString utilisateurs = QStringLiteral("utilisateurs");
inline const QString roles = QStringLiteral("roles");
inline const QString sections = QStringLiteral("sections");
inline const QString tables = QStringLiteral("tables");
inline const QString reservations = QStringLiteral("reservations");
// The kitchen's tickets, one document per order or per course of an order.
inline const QString kitchenTickets = QStringLiteral("kitchen_tickets");
// Numbering: an enterprise's counters under it, the shared sequences at the top.
inline const QString compteurs = QStringLiteral("compteurs");
inline const QString sequences = QStringLiteral("sequences");

// Catalogue
inline const QString produits = QStringLiteral("produits");
inline const QString produitsVitrine = QStringLiteral("produits_vitrine");
inline const QString categories = QStringLiteral("categories");
inline const QString clesDigitales = QStringLiteral("cles_digitales");
inline const QString productAiJobs = QStringLiteral("product_ai_jobs");

// Orders
inline const QString commandes = QStringLiteral("commandes");
inline const QString commandesBrouillon = QStringLiteral("commandes_brouillon");
inline const QString clients = QStringLiteral("clients");
// The deposits and withdrawals of customers' prepaid accounts.
inline const QString mouvementsCompteClient = QStringLiteral("mouvements_compte_client");
inline const QString paniers = QStringLiteral("paniers");
inline const QString lignesCuisineImprimees = QStringLiteral("lignes_cuisine_imprimees");
// A shop's delivery people, and the offers of an online order's delivery made to them.
inline const QString boutiqueLivreurs = QStringLiteral("boutique_livreurs");
inline const QString livraisonOffres = QStringLiteral("livraison_offres");

// Stock
inline const QString mouvements = QStringLiteral("mouvements");
inline const QString lotsProduits = QStringLiteral("lots_produits");
inline const QString entrepots = QStringLiteral("entrepots");
inline const QString stockEmplacements = QStringLiteral("stock_emplacements");
inline const QString transfertsEmplacements = QStringLiteral("transferts_emplacements");
inline const QString inventaires = QStringLiteral("inventaires");
// A count's lines past what its own document holds, in documents of its own.
inline const QString inventaireLignes = QStringLiteral("inventaire_lignes");
// Stock sent by one shop of an enterprise to another, applied when the receiving shop confirms.
inline const QString transfertsBoutiques = QStringLiteral("transferts_boutiques");
// One mark per document whose stock went in, created once: a second device's batch is refused.
inline const QString stockApplications = QStringLiteral("stock_applications");
// Defective goods brought back on a sales order and how each was made good; never changed after.
inline const QString retoursDefectueux = QStringLiteral("retours_defectueux");

// Cash: a session's transactions are its subcollection.
inline const QString caisses = QStringLiteral("caisses");
inline const QString transactions = QStringLiteral("transactions");

// Expenses and cash entries of a shop, and its expense types.
inline const QString depenses = QStringLiteral("depenses");
inline const QString typeMouvementCash = QStringLiteral("type_mouvement_cash");

// Sale: a shop's coupons are its subcollection.
inline const QString promotionsSociales = QStringLiteral("promotions_sociales");

// Notifications
inline const QString boutiqueNotifications = QStringLiteral("boutique_notifications");
inline const QString boutiqueFcmTokens = QStringLiteral("boutique_fcm_tokens");

// Mobile money, written by the back end only.
inline const QString paiementsDjomy = QStringLiteral("paiements_djomy");

// Remote customer displays: each till's session and pairing code per shop, and the displays'
// tokens, which the back end alone holds.
inline const QString customerDisplaySessions = QStringLiteral("customer_display_sessions");
inline const QString customerDisplayCodes = QStringLiteral("customer_display_codes");
inline const QString customerDisplayTokens = QStringLiteral("customer_display_tokens");
// A shop's suppliers, its purchase orders, its direct supplier deliveries and the trail of
// what was deleted from them.
inline const QString fournisseurs = QStringLiteral("fournisseurs");
inline const QString bonsCommande = QStringLiteral("bons_commande");
inline const QString livraisonsFournisseur = QStringLiteral("livraisons_fournisseur");
inline const QString tracesFournisseur = QStringLiteral("traces_fournisseur");
// A shop's currency changes: each archive holds the old currency's orders, customers,
// expenses and cash sessions as rows of its four subcollections.
inline const QString currencyChangeArchives = QStringLiteral("currency_change_archives");
// A shop's trucks, their income and expense operations, and the shop's own categories.
inline const QString camions = QStringLiteral("camions");
inline const QString camionOperations = QStringLiteral("camion_operations");
inline const QString camionSettings = QStringLiteral("camion_settings");
// Human resources of an enterprise: employees, their contracts, time entries, absences, leave,
// bonuses, payslips, the payroll settings and the trail of HR changes.
inline const QString employes = QStringLiteral("employes");
inline const QString contratsEmployes = QStringLiteral("contrats_employes");
inline const QString pointages = QStringLiteral("pointages");
inline const QString absences = QStringLiteral("absences");
inline const QString conges = QStringLiteral("conges");
inline const QString primes = QStringLiteral("primes");
inline const QString rhAuditEvents = QStringLiteral("rh_audit_events");
inline const QString bulletins = QStringLiteral("bulletins");
inline const QString rhComplianceConfig = QStringLiteral("rh_compliance_config");
// The company's biometric time clocks, and their push secrets, which only the back end reads.
inline const QString pointageDevices = QStringLiteral("pointage_devices");
inline const QString pointageDeviceSecrets = QStringLiteral("pointage_device_secrets");
// Each punch a terminal pushed and the back end filed, so that a batch sent again counts once.
inline const QString pointageDevicePunches = QStringLiteral("pointage_device_punches");
// A shop's real estate: its properties, the people around them, the leases, their due dates
// and payments, and the trail of its business actions.
inline const QString biensImmobiliers = QStringLiteral("biens_immobiliers");
inline const QString acteursImmobiliers = QStringLiteral("acteurs_immobiliers");
inline const QString contratsLocation = QStringLiteral("contrats_location");
inline const QString transactionsImmobilieres = QStringLiteral("transactions_immobilieres");
inline const QString immoAuditEvents = QStringLiteral("immo_audit_events");
// A shop's social and Meta settings, the share, view and click events of its storefront and
// its counts of them.
inline const QString socialCommerce = QStringLiteral("social_commerce");
inline const QString metaFacebookOauthSessions = QStringLiteral("meta_facebook_oauth_sessions");
inline const QString metaFacebookUserTokens = QStringLiteral("meta_facebook_user_tokens");
inline const QString analyticsVitrineEvents = QStringLiteral("analytics_vitrine_events");
inline const QString analyticsVitrineSummary = QStringLiteral("analytics_vitrine_summary");
// The log of the SMS campaigns sent from the social hub, one document per campaign.
inline const QString socialCampaigns = QStringLiteral("social_campaigns");
}  // namespace Collections
