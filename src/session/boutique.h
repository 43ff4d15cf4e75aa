#pragma once

#include "docdb/database.h"
#include "session/boutique_keys.h"
#include "session/section.h"
#include "session/site_web_boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class Utilisateur;
class WriteGuardService;
struct SessionServices;
namespace platform {
class KeyValueStore;
}  // namespace platform

enum class BoutiqueType {
    commerceGenerale,
    restauration,
    supermarcheEpicerie,
    boutiqueVetementsMode,
    salonCoiffureEsthetique,
    pharmacieParapharmacie,
    boulangeriePatisserie,
    boucherieCharcuterie,
    cafeBar,
    hotelHebergement,
    magasinElectroniqueElectromenager,
    librairiePapeterie,
    magasinMeublesDecoration,
    stationService,
    magasinSportLoisirs,
    automobilePiecesReparation,
    pressingBlanchisserie,
    tabacPresse,
    magasinJeuxJouets,
    fleuristeJardinerie,
    boutiqueCadeaux,
    entrepriseLivraison,
    entrepriseCargo,
};

namespace BoutiqueTypes {
// The exact "type_activite" label of a type.
QString label(BoutiqueType type);
// The type whose label is exactly this text; none for any other text.
std::optional<BoutiqueType> fromLabel(const QString& label);
// What a person reads for a stored label: the type in the screen's language; a text that
// names no type is shown as stored. The stored label itself never changes.
QString shownLabel(const QString& stored);
}  // namespace BoutiqueTypes

struct BoutiqueJsonOptions {
    bool withLogo = false;
    bool withSignature = false;
    bool withCommercialSignature = false;
};

// A shop of an enterprise. Almost every other record embeds toJson() of its shop; that form
// carries none of the shop's service secrets, which live only in the shop's own document.
class Boutique {
public:
    QString id;
    QString nom;
    std::optional<QString> email;
    std::optional<QString> telephone;
    std::optional<QString> adresse;
    std::optional<double> latitude;
    std::optional<double> longitude;
    docdb::Value logo = docdb::Value(QString());
    bool caisse = true;
    docdb::Map entreprise;
    qint64 delais = BoutiqueDefaults::delais;
    std::optional<QString> senderName;
    std::optional<QString> token;
    std::optional<QString> sid;
    std::optional<QString> modeleMessageAchat;
    std::optional<QString> modeleMessageExpedition;
    std::optional<QString> modeleMessagePret;
    bool autoSms = false;
    std::optional<QString> whatsappApiUrl;
    std::optional<QString> whatsappApiKey;
    std::optional<QString> whatsappPhoneNumberId;
    std::optional<QString> modeleMessageWhatsapp;
    bool autoWhatsapp = false;
    docdb::Value tauxEuro = docdb::Value(0);
    docdb::Value tauxUs = docdb::Value(0);
    std::optional<QString> banque;
    std::optional<QString> rib;
    std::vector<Section> sections;
    std::optional<QString> typeActivite;
    std::optional<QString> piedFacture;
    QString devise = BoutiqueDefaults::devise;
    std::optional<QString> deviseFournisseur;
    std::optional<docdb::Map> tauxDevises;
    bool commission = false;
    double tva = 0.0;
    QString titreGerant = BoutiqueDefaults::titreGerant;
    std::optional<QString> nomGerant;
    std::optional<QString> signature;
    QString titreCommercial = BoutiqueDefaults::titreCommercial;
    qint64 transactionStartDate = BoutiqueDefaults::transactionStartDate;
    bool salleGym = false;
    bool immo = false;
    bool factureLibre = false;
    std::optional<QString> codeMarchand;
    bool djomyActif = false;
    std::optional<QString> djomyClientId;
    std::optional<QString> djomyClientSecret;
    bool djomyCarteActif = false;
    bool smallPrice = false;
    bool suivreLivraison = false;
    bool commandeBrouillon = false;
    bool beneficeSurCredit = false;
    bool compteClient = false;
    bool suivrePeremption = false;
    SiteWebBoutique siteWeb = SiteWebBoutique::fromJson(std::nullopt, std::nullopt, false);

    // Adds "devise" = "GNF" to the caller's map when absent, then reads every field. Throws
    // records::RecordError on a missing "nom" or "entreprise", a field of the wrong kind or a
    // coordinate text that is not a number.
    static Boutique fromJson(const QString& id, docdb::Map& map);
    static Boutique fromJson(const QString& id, const docdb::Map& map);

    // The embedded form, the one every other record, the local store and public copies use:
    // every key of the document form except the service secrets ("djomy_client_secret",
    // "token", "whatsapp_api_key"); "djomy_client_secret_set" tells whether a secret exists.
    docdb::Map toJson(const BoutiqueJsonOptions& options = {}) const;
    docdb::Map toEmbeddedJson(const BoutiqueJsonOptions& options = {}) const { return toJson(options); }
    // The full form, secrets included: only for the shop's own document in "boutiques".
    docdb::Map toDocumentJson(const BoutiqueJsonOptions& options = {}) const;
    // A shop map from anywhere (a raw document included) made safe to embed.
    static docdb::Map embeddedCopy(const docdb::Map& shopMap);

    std::optional<BoutiqueType> boutiqueType() const;
    bool isRestaurant() const;
    bool isHospitality() const;
    QString deviseFournisseurEffective() const;
    bool djomyCredentialsReady() const;
    bool djomyConfigured() const { return djomyActif && djomyCredentialsReady(); }
    bool djomyVitrineConfigured() const { return siteWeb.djomyActif && djomyCredentialsReady(); }
    // The stored storefront settings held a value of the wrong kind: siteWeb holds the defaults,
    // which nothing may publish from; the next storefront save rewrites the map.
    bool siteWebUnreadable() const { return siteWebUnreadable_; }
    // False for a shop built from an embedded copy: read the shop's own document for them.
    bool hasServiceSecrets() const { return secretsLoaded_; }
    // Whether the shop's SMS account has its token, read from the marker when it is held back.
    bool smsTokenSet() const { return secretsLoaded_ ? token && !token->trimmed().isEmpty() : smsTokenSet_; }

    // ---- Data operations (boutique_data.cpp) ----
    static docdb::DocumentReference find(const docdb::Database& db, const QString& id);
    // The shops of the session user's enterprise (the one the store holds unless given); throws
    // when there is no session user or he has no enterprise map.
    static docdb::Query get(const docdb::Database& db, platform::KeyValueStore& store);
    static docdb::Query get(const docdb::Database& db, const Utilisateur& sessionUser);
    static docdb::Query paginate(const docdb::Database& db, platform::KeyValueStore& store) { return get(db, store); }
    static docdb::Query paginate(const docdb::Database& db, const Utilisateur& sessionUser) { return get(db, sessionUser); }
    // Adds the shop to the session user's enterprise, then rebuilds the local shop list.
    static QCoro::Task<void> create(const SessionServices& session, docdb::Map map);
    static QCoro::Task<void> create(const SessionServices& session, docdb::Map map, Utilisateur sessionUser);
    static QCoro::Task<Boutique> createDefaultForEntreprise(docdb::Database db, WriteGuardService& guard, QString email,
                                                            docdb::Map entreprise, QString nom, QString telephone);
    // Updates the shop's document with the patch (never waits for the network), follows the
    // document for the session and refreshes the public storefront copy in the background.
    QCoro::Task<void> update(const SessionServices& session, docdb::Map patch) const;
    QCoro::Task<void> remove(const SessionServices& session) const;
    // The shop's own document, secrets included; for code that needs a credential.
    static QCoro::Task<std::optional<Boutique>> loadWithSecrets(docdb::Database db, WriteGuardService& guard, QString id);

private:
    docdb::Map toMap(const BoutiqueJsonOptions& options, bool withSecrets) const;
    bool secretsLoaded_ = true;
    bool siteWebUnreadable_ = false;
    bool djomySecretSet_ = false;  // from an embedded copy, whose secret itself is absent
    bool smsTokenSet_ = false;
};
