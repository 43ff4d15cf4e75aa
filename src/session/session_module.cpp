#include "session/session_module.h"

#include "foundation/collections.h"
#include "foundation/record_fields.h"
#include "module/writer_groups.h"
#include "session/boutique_keys.h"
#include "session/boutique_public_keys.h"
#include "session/entreprise_keys.h"
#include "session/session_indexes.h"

Module sessionModule() {
    using A = UserAction;
    using S = CollectionAccess::Scope;
    namespace W = WriterGroups;
    const Writers none = Writers::noDevice();
    // A shop's own messaging and payment credentials are read by the back end alone; a till
    // still learns that its mobile-money pair, its SMS account and its WhatsApp key are configured.
    CollectionAccess shops{.path = Collections::boutiques, .scope = S::Entreprise, .field = records::entrepriseIdPath};
    shops.hiddenFields = BoutiqueKeys::secrets();
    shops.markedFields = {BoutiqueKeys::djomyClientSecret, BoutiqueKeys::token, BoutiqueKeys::whatsappApiKey};
    // The shop's public storefront copy, republished with the shop.
    Writers removesStorefront = W::editsStorefront();
    removesStorefront.actions.push_back(A::supprimerPointDeVente);
    // The invoice's signatory, footer and stamp: the shop's editors, and the real-estate managers
    // whose rent invoices print them.
    WriterGroups::Actions invoiceWriters = W::editsShop();
    invoiceWriters.push_back(A::genererDocumentsImmobiliers);
    return Module{
        .name = QStringLiteral("session"),
        .indexes = sessionIndexes(),
        .collections =
            {
                // Who may change which field of a user record: a rule of its own.
                {.access = {.path = Collections::utilisateurs, .scope = S::Entreprise, .field = records::entrepriseIdPath},
                 .ownRule = true},
                // The payslip layout is the payroll managers' choice.
                {.access = {.path = Collections::entreprises, .scope = S::EntrepriseDocument},
                 .rights = WriteRights{{A::ajouterModifierEntreprises},
                                       W::editsEntreprise(),
                                       {A::supprimerEntreprises},
                                       {FieldWriters{{EntrepriseKeys::modeleBulletin}, {A::gererBulletins}},
                                        // The enterprise's storefront settings are the storefront managers' alone.
                                        FieldWriters{{EntrepriseKeys::siteWeb}, {A::gererSiteVitrine}}}}},
                // A shop's own copies that any till keeps current: exchange rates met while
                // entering prices, the orders migration's mark; the enterprise's copy only as the
                // enterprise document holds it, save for those who edit the enterprise.
                {.access = shops,
                 .rights = WriteRights{{A::ajouterModifierPointDeVente}, W::editsShop(), {A::supprimerPointDeVente},
                                       {{{BoutiqueKeys::tauxDevises, BoutiqueKeys::commandeStatsDenormMigration,
                                          BoutiqueKeys::commandeStatsDenormMigrationAt},
                                         {}},
                                        {{BoutiqueKeys::entreprise}, W::editsEntreprise(), FieldWriters::KeptEqual::toEntreprise},
                                        {{BoutiqueKeys::titreGerant, BoutiqueKeys::nomGerant, BoutiqueKeys::piedFacture,
                                          BoutiqueKeys::signature},
                                         invoiceWriters},
                                        // The storefront settings are the storefront managers' alone; the two
                                        // flags its save writes beside them are the shop editors' too.
                                        {{BoutiqueKeys::siteWeb}, {A::gererSiteVitrine}},
                                        {{BoutiqueKeys::djomyVitrineActif, BoutiqueKeys::suivreLivraison}, W::editsStorefront()}}}},
                {.access = {.path = Collections::roles, .scope = S::Entreprise, .field = records::entrepriseIdPath},
                 .ownRule = true},
                // The counters of numbering series are each enterprise's; the former shared ones are
                // only read, to start an enterprise's counter past the numbers they gave.
                {.access = {.path = Collections::sequences, .scope = S::SignedIn, .readOnly = true}},
                // Any till takes its next number (the rule lets a counter only count up by one).
                {.access = {.path = Collections::entreprises + QStringLiteral("/*/") + Collections::compteurs,
                            .scope = S::Parent,
                            .counterField = QStringLiteral("value")},
                 .rights = WriteRights{{}, {}, none, {}}},
                {.access = {.path = Collections::boutiquesPublic,
                            .scope = S::BoutiqueDocument,
                            .publicReads = true,
                            .publishedFields = BoutiquePublicKeys::all},
                 .rights = WriteRights{W::editsStorefront(), W::editsStorefront(), removesStorefront, {}}},
                // Platform credentials and sessions.
                {.access = {.path = QStringLiteral("app_config"), .scope = S::ServerOnly}},
            },
        // The storefront's pictures (logos, heroes, banners), fetched by the outside storefront
        // through their addresses: a shop's under its id, an enterprise's under its own.
        .storage = {{.prefix = QStringLiteral("site_web/"),
                     .scope = StorageFolder::Scope::Boutique,
                     .collection = Collections::boutiques,
                     .writers = {A::gererSiteVitrine}},
                    {.prefix = QStringLiteral("site_web_entreprise/"),
                     .scope = StorageFolder::Scope::Entreprise,
                     .writers = {A::gererSiteVitrine}}},
    };
}
