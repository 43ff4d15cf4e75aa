#pragma once

#include "docdb/value.h"
#include "session/site_web_legal.h"
#include "session/storefront_domain_dns_record.h"

#include <QString>

#include <optional>
#include <vector>

// An enterprise's storefront settings, the map "site_web" of its document: the shop's settings
// without ordering, payment, theme, banners, SMS or kinds of offer. Every text key takes the
// text form of any value, so reading never fails.
class SiteWebEntreprise {
public:
    bool actif = false;
    QString slug;
    std::optional<QString> titre;
    std::optional<QString> description;
    QString couleurPrincipale = QStringLiteral("#006633");
    std::optional<QString> telephone;
    std::optional<QString> logo;
    std::optional<QString> heroImage;
    std::optional<QString> heroTitre;
    std::optional<QString> heroSousTitre;
    bool afficherFooter = true;
    std::optional<QString> footerTexte;
    bool footerAfficherNom = true;
    bool footerAfficherContact = true;
    std::optional<QString> mentionsLegales;
    std::optional<QString> cgv;
    std::optional<QString> politiqueConfidentialite;
    std::optional<QString> politiqueRetours;
    std::optional<QString> domainePersonnalise;
    std::optional<QString> domaineStatut;
    std::optional<QString> domaineVerificationToken;
    std::vector<StorefrontDomainDnsRecord> domaineDnsRecords;

    // With no map, the defaults.
    static SiteWebEntreprise fromJson(const std::optional<docdb::Map>& map);
    // Every key in its order; a legal text without visible text is written null, so that a save
    // that emptied it clears the stored one.
    docdb::Map toJson() const;

    // What copyWith changes: a domain field given and not null replaces the record's.
    struct Changes {
        std::optional<QString> domainePersonnalise;
        std::optional<QString> domaineStatut;
        std::optional<QString> domaineVerificationToken;
        std::optional<std::vector<StorefrontDomainDnsRecord>> domaineDnsRecords;
    };
    SiteWebEntreprise copyWith(const Changes& changes) const;
    // The custom domain, its state, its token and its records cleared.
    SiteWebEntreprise withoutCustomDomain() const;

    bool domaineActif() const;
    SiteWebLegal legal() const;
    // The stored slug trimmed and lower-cased, else the slug of the title, else of the name.
    QString slugParDefaut(const QString& nom) const;
    // The title trimmed, else the enterprise's name trimmed.
    QString nomAffiche(const QString& nom) const;
};
