#pragma once

#include "docdb/value.h"
#include "session/site_web_legal.h"
#include "session/site_web_offre_produits.h"
#include "session/site_web_sms_templates.h"
#include "session/site_web_vitrine_copy.h"
#include "session/storefront_domain_dns_record.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A shop's storefront settings, the map "site_web" of its document: read leniently (every key
// has a default), written back as the fixed set of keys of SiteWebBoutiqueKeys in their order.
// Keys the record does not know are kept by the writers, which merge over a fresh read
// (SiteWebPersist), never by the record.
class SiteWebBoutique {
public:
    bool actif = false;
    QString slug;
    std::optional<QString> titre;
    std::optional<QString> description;
    QString couleurPrincipale = QStringLiteral("#006633");
    bool afficherPrix = true;
    bool afficherNomHeader = true;
    // Carried as stored; the system never sets another channel.
    QString modeCommande = QStringLiteral("whatsapp");
    bool retraitMagasinActif = true;
    bool livraisonActif = false;
    std::optional<QString> delaiLivraisonDefaut;
    bool paiementLivraisonActif = false;
    bool commandeSansPaiementActif = true;
    bool djomyActif = false;
    bool composerCadeauActif = false;
    std::optional<QString> telephone;
    std::optional<QString> logo;
    std::optional<qint64> logoLargeur;
    std::optional<qint64> logoHauteur;
    std::optional<QString> heroImage;
    std::optional<QString> heroTitre;
    std::optional<QString> heroSousTitre;
    SiteWebVitrineCopy vitrineCopy;
    bool afficherFooter = true;
    std::optional<QString> footerTexte;
    bool footerAfficherNom = true;
    bool footerAfficherContact = true;
    std::optional<QString> mentionsLegales;
    std::optional<QString> cgv;
    std::optional<QString> politiqueConfidentialite;
    std::optional<QString> politiqueRetours;
    QString themeStyle = QStringLiteral("aurora");
    // Empty: the theme's own font.
    QString police;
    std::optional<QString> domainePersonnalise;
    std::optional<QString> domaineStatut;
    std::optional<QString> domaineVerificationToken;
    std::vector<StorefrontDomainDnsRecord> domaineDnsRecords;
    SiteWebSmsTemplates smsTemplates;
    QStringList typesOffre = OffreTypes::all();

    // With no map, the defaults, the mobile-money switch the legacy flag. Throws
    // records::RecordError when "titre", "description", "couleur_principale" or "mode_commande"
    // holds no text, or "afficher_prix" no boolean.
    static SiteWebBoutique fromJson(const std::optional<docdb::Map>& map, const std::optional<QString>& typeActivite,
                                    bool legacyDjomyVitrine);
    // Every key in its order, nulls included.
    docdb::Map toJson() const;

    // What copyWith changes: a field given and not null replaces the record's.
    struct Changes {
        std::optional<bool> actif;
        std::optional<QString> slug;
        std::optional<QString> titre;
        std::optional<QString> couleurPrincipale;
        std::optional<bool> retraitMagasinActif;
        std::optional<bool> livraisonActif;
        std::optional<bool> paiementLivraisonActif;
        std::optional<bool> commandeSansPaiementActif;
        std::optional<bool> composerCadeauActif;
        std::optional<QString> telephone;
        std::optional<QString> logo;
        std::optional<QString> themeStyle;
        std::optional<QString> domainePersonnalise;
        std::optional<QString> domaineStatut;
        std::optional<QString> domaineVerificationToken;
        std::optional<std::vector<StorefrontDomainDnsRecord>> domaineDnsRecords;
        std::optional<QStringList> typesOffre;
    };
    SiteWebBoutique copyWith(const Changes& changes) const;
    // The custom domain, its state, its token and its records cleared.
    SiteWebBoutique withoutCustomDomain() const;

    // A custom domain is set and its state is "verified" or "active".
    bool domaineActif() const;
    // The canonical custom domain while it is active, else the empty text: the only domain a
    // public address may carry.
    QString customDomainForSite() const;
    // The title trimmed, the empty text when blank.
    QString titreAffiche() const;
    // The title trimmed, else the shop's name trimmed.
    QString nomAffiche(const QString& nom) const;
    // The stored slug trimmed and lower-cased, else the slug of the title, else of the name.
    QString slugParDefaut(const QString& nom) const;
    // The default offered for orders without online payment.
    bool commandeSansPaiementParDefaut(bool paiementEnLignePret, bool suiviLivraisons) const;
    SiteWebLegal legal() const;
    bool vendProduitsPhysiques() const { return SiteWebOffreProduits::vendPhysique(typesOffre); }
    QStringList typesLivraisonAutorises() const { return SiteWebOffreProduits::allowedLivraisonTypes(typesOffre); }

    // Lower-case letters and digits in groups joined by single hyphens; may be empty.
    static QString slugify(const QString& text);
    // The one deep merge of storefront maps (SiteWebPersist::mergeMaps).
    static docdb::Map mergeJsonMaps(const docdb::Map& base, const docdb::Map& overlay);
    // The publication switch other tools may write: true, 1, or "true", "1", "oui", "yes".
    static bool parseActif(const docdb::Value& value);
    // A known theme id, trimmed and lower-cased; "aurora" for anything else.
    static QString parseThemeStyle(const docdb::Value& value);
    // A whole number clamped to 16..256; none for no number or one of 0 or less.
    static std::optional<qint64> parseLogoDimension(const docdb::Value& value);
};
