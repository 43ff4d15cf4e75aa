/*
 * Fixes the exact spelling under which shop fields are stored, so that readers, writers and
 * queries agree on it. Changing a text here cuts the code off from documents and embedded copies
 * already saved under the old one. The keys listed by secrets() are the ones the embedded form
 * leaves out. The public storefront document has its own key set in BoutiquePublicKeys, where some
 * texts are the same but the value may be worked out differently.
 */
#pragma once

#include "foundation/collections.h"

#include <QString>
#include <QStringList>

// Key names of the shop document and its embedded copies, and the record's defaults.
namespace BoutiqueKeys {
// A reference to the shared constant, so the collection's name is held in one place.
inline const QString& collection = Collections::boutiques;
inline const QString& publicCollection = Collections::boutiquesPublic;
// Also the key of the id inside the enterprise map, which Boutique::get() reads for its filter. A
// shop's own id is passed to fromJson() separately, from the document reference.
inline const QString id = QStringLiteral("id");
// Required: fromJson() throws without it. Code that writes it must also rewrite "search_terme", as
// create() and update() do.
inline const QString nom = QStringLiteral("nom");
inline const QString email = QStringLiteral("email");
inline const QString telephone = QStringLiteral("telephone");
inline const QString adresse = QStringLiteral("adresse");
// May be absent; a stored text that is not a number makes fromJson() throw, and the same holds for
// the longitude.
inline const QString latitude = QStringLiteral("latitude");
inline const QString longitude = QStringLiteral("longitude");
inline const QString logo = QStringLiteral("logo");
// The one shop switch whose member starts as true; the others start as false.
inline const QString caisse = QStringLiteral("caisse");
// Required by fromJson(). It holds a map rather than a bare id, and queries reach the id inside it
// by a path.
inline const QString entreprise = QStringLiteral("entreprise");
inline const QString delais = QStringLiteral("delais");
inline const QString senderName = QStringLiteral("sender_name");
// One of the secrets(): an embedded copy lacks it, so smsTokenSet() then answers from a marker
// instead.
inline const QString token = QStringLiteral("token");
// Not one of the secrets(), so embedded copies carry it, but the public storefront document must
// not.
inline const QString sid = QStringLiteral("sid");
inline const QString modeleMessageAchat = QStringLiteral("modele_message_achat");
inline const QString modeleMessageExpedition = QStringLiteral("modele_message_expedition");
inline const QString modeleMessagePret = QStringLiteral("modele_message_pret");
inline const QString autoSms = QStringLiteral("auto_sms");
inline const QString whatsappApiUrl = QStringLiteral("whatsapp_api_url");
inline const QString whatsappApiKey = QStringLiteral("whatsapp_api_key");
inline const QString whatsappPhoneNumberId = QStringLiteral("whatsapp_phone_number_id");
inline const QString modeleMessageWhatsapp = QStringLiteral("modele_message_whatsapp");
inline const QString autoWhatsapp = QStringLiteral("auto_whatsapp");
inline const QString tauxEuro = QStringLiteral("taux_euro");
inline const QString tauxUs = QStringLiteral("taux_us");
inline const QString banque = QStringLiteral("banque");
inline const QString rib = QStringLiteral("rib");
inline const QString sections = QStringLiteral("sections");
// Holds the label text, not the enum value. BoutiqueTypes::fromLabel() matches it exactly, so a
// difference in case or accent names no type.
inline const QString typeActivite = QStringLiteral("type_activite");
inline const QString piedFacture = QStringLiteral("pied_facture");
// When absent, fromJson() on a mutable map writes the default into the caller's map as well.
inline const QString devise = QStringLiteral("devise");
inline const QString deviseFournisseur = QStringLiteral("devise_fournisseur");
inline const QString tauxDevises = QStringLiteral("taux_devises");
inline const QString commission = QStringLiteral("commission");
inline const QString tva = QStringLiteral("tva");
inline const QString titreGerant = QStringLiteral("titre_gerant");
inline const QString nomGerant = QStringLiteral("nom_gerant");
inline const QString signature = QStringLiteral("signature");
inline const QString signatureCommercial = QStringLiteral("signature_commercial");
inline const QString titreCommercial = QStringLiteral("titre_commercial");
inline const QString transactionStartDate = QStringLiteral("transaction_start_date");
inline const QString salleGym = QStringLiteral("salle_gym");
inline const QString immo = QStringLiteral("immo");
inline const QString factureLibre = QStringLiteral("facture_libre");
inline const QString codeMarchand = QStringLiteral("code_marchand");
// The shop's own switch, which djomyConfigured() combines with the credentials. The public
// document uses the same text for something else: there it tells whether the storefront's online
// payment is ready.
inline const QString djomyActif = QStringLiteral("djomy_actif");
inline const QString djomyVitrineActif = QStringLiteral("djomy_vitrine_actif");
inline const QString djomyClientId = QStringLiteral("djomy_client_id");
inline const QString djomyClientSecret = QStringLiteral("djomy_client_secret");
// Lets an embedded copy tell that a secret exists without holding it.
inline const QString djomyClientSecretSet = QStringLiteral("djomy_client_secret_set");
// Set by the shared server in place of the SMS account's "token" it keeps.
inline const QString tokenSet = QStringLiteral("token_set");
inline const QString djomyCarteActif = QStringLiteral("djomy_carte_actif");
inline const QString smallPrice = QStringLiteral("small_price");
inline const QString suivreLivraison = QStringLiteral("suivre_livraison");
inline const QString commandeBrouillon = QStringLiteral("commande_brouillon");
inline const QString beneficeSurCredit = QStringLiteral("benefice_sur_credit");
inline const QString compteClient = QStringLiteral("compte_client");
inline const QString suivrePeremption = QStringLiteral("suivre_peremption");
// The whole settings map stays out of the public document, which gets single fields from it; every
// sync removes this key there.
inline const QString siteWeb = QStringLiteral("site_web");
inline const QString type = QStringLiteral("type");
inline const QString sectionBoutique = QStringLiteral("boutique");  // a section's shop copy
// Derived from the name, so it goes stale if a write changes "nom" alone.
inline const QString searchTerme = QStringLiteral("search_terme");
// Set once the shop's orders carry their profit figures (see CommandesMigration); while its
// walk is under way, a map holding where it stopped and what it counted so far, which a till
// that knows only true reads as "not done" and walks again from the first order.
inline const QString commandeStatsDenormMigration = QStringLiteral("commande_stats_denorm_migration");
inline const QString commandeStatsDenormMigrationAt = QStringLiteral("commande_stats_denorm_migration_at");

// The shop's service secrets: kept in its own document only, never in an embedded copy.
inline QStringList secrets() { return {djomyClientSecret, token, whatsappApiKey}; }
}  // namespace BoutiqueKeys

namespace BoutiqueDefaults {
inline const QString devise = QStringLiteral("GNF");
inline constexpr qint64 delais = 2400;
// BoutiqueSignataire::titreImprime() compares the trimmed stored title with this exact text: " Le
// Gerant " prints as "Le Gérant", while "Directeur" prints unchanged. With another spelling here,
// records holding the old default would print without the accent.
inline const QString titreGerant = QStringLiteral("Le Gerant");
inline const QString titreCommercial = QStringLiteral("Service commercial");
inline constexpr qint64 transactionStartDate = 20250320;
inline const QString typeActiviteNouvelle = QStringLiteral("Commerce générale");
}  // namespace BoutiqueDefaults
