#include "session/storefront_public_sync.h"

#include "foundation/offline_safe.h"
#include "foundation/write_guard_service.h"
#include "foundation/record_fields.h"
#include "session/boutique.h"
#include "session/site_web_boutique_keys.h"
#include "session/site_web_persist.h"

namespace K = BoutiqueKeys;
namespace PublicSiteK = SiteWebBoutiqueKeys;

QStringList StorefrontPublicSync::triggerKeys() {
    return {K::siteWeb,          K::nom,           K::telephone,       K::adresse,
            K::latitude,         K::longitude,     K::devise,          K::djomyActif,
            K::djomyVitrineActif, K::djomyCarteActif, K::djomyClientId, K::djomyClientSecret,
            K::suivreLivraison,  K::sid,           K::token,           K::senderName};
}

namespace {

docdb::Value publicTrimmedOrNull(const std::optional<QString>& t) {
    const QString s = t.value_or(QString()).trimmed();
    return s.isEmpty() ? docdb::Value() : docdb::Value(s);
}

}  // namespace

std::optional<docdb::Map> StorefrontPublicSync::publicDocument(const Boutique& shop) {
    const SiteWebBoutique& site = shop.siteWeb;
    const docdb::Map held = site.toJson();
    const QString entrepriseId = records::textForm(shop.entreprise.value(K::id)).value_or(QString());
    if (shop.id.isEmpty() || !site.actif || site.slug.isEmpty() || entrepriseId.isEmpty()) return std::nullopt;
    docdb::Map m;
    m.insert(QStringLiteral("boutique_id"), shop.id);
    m.insert(QStringLiteral("entreprise_id"), entrepriseId);
    m.insert(PublicSiteK::slug, site.slug);
    m.insert(PublicSiteK::actif, true);
    m.insert(K::nom, site.nomAffiche(shop.nom));
    const docdb::Value phone = publicTrimmedOrNull(site.telephone);
    m.insert(K::telephone, phone.isNull() ? publicTrimmedOrNull(shop.telephone) : phone);
    m.insert(K::adresse, records::nullable(shop.adresse));
    if (shop.latitude) m.insert(K::latitude, *shop.latitude);
    if (shop.longitude) m.insert(K::longitude, *shop.longitude);
    m.insert(K::devise, shop.devise);
    for (const QString& key : {PublicSiteK::titre, PublicSiteK::description, PublicSiteK::couleurPrincipale, PublicSiteK::logo, PublicSiteK::logoLargeur, PublicSiteK::logoHauteur,
                               PublicSiteK::heroImage, PublicSiteK::heroTitre, PublicSiteK::heroSousTitre, PublicSiteK::vitrineCopy})
        m.insert(key, held.value(key));
    m.insert(PublicSiteK::afficherPrix, site.afficherPrix);
    m.insert(PublicSiteK::afficherNomHeader, site.afficherNomHeader);
    m.insert(PublicSiteK::afficherFooter, site.afficherFooter);
    m.insert(PublicSiteK::footerTexte, publicTrimmedOrNull(site.footerTexte));
    m.insert(PublicSiteK::footerAfficherNom, site.footerAfficherNom);
    m.insert(PublicSiteK::footerAfficherContact, site.footerAfficherContact);
    for (const QString& key : {PublicSiteK::mentionsLegales, PublicSiteK::cgv, PublicSiteK::politiqueConfidentialite, PublicSiteK::politiqueRetours, PublicSiteK::themeStyle,
                               PublicSiteK::police})
        m.insert(key, held.value(key));
    m.insert(PublicSiteK::domainePersonnalise, held.value(PublicSiteK::domainePersonnalise));
    m.insert(PublicSiteK::domaineStatut, held.value(PublicSiteK::domaineStatut));
    const bool djomy = shop.djomyVitrineConfigured();
    m.insert(K::djomyActif, djomy);
    m.insert(K::djomyCarteActif, djomy && shop.djomyCarteActif);
    const auto filled = [](const std::optional<QString>& t) { return t && !t->trimmed().isEmpty(); };
    m.insert(QStringLiteral("sms_actif"), filled(shop.senderName) && filled(shop.sid) && shop.smsTokenSet());
    m.insert(PublicSiteK::retraitMagasinActif, site.retraitMagasinActif);
    m.insert(PublicSiteK::livraisonActif, site.livraisonActif && shop.suivreLivraison);
    m.insert(PublicSiteK::delaiLivraisonDefaut, publicTrimmedOrNull(site.delaiLivraisonDefaut));
    m.insert(PublicSiteK::paiementLivraisonActif, site.paiementLivraisonActif && shop.suivreLivraison);
    m.insert(PublicSiteK::commandeSansPaiementActif, site.commandeSansPaiementActif);
    m.insert(PublicSiteK::composerCadeauActif, site.composerCadeauActif);
    if (filled(shop.typeActivite)) m.insert(QStringLiteral("boutique_type"), shop.typeActivite->trimmed());
    m.insert(PublicSiteK::typesOffre, held.value(PublicSiteK::typesOffre));
    m.insert(QStringLiteral("updated_at"), docdb::FieldValue::serverTimestamp());
    return m;
}

bool StorefrontPublicSync::touchesPublicCopy(const docdb::Map& patch) {
    for (const QString& k : triggerKeys())
        if (patch.contains(k)) return true;
    return false;
}

QCoro::Task<void> StorefrontPublicSync::applyBoutiquePatch(docdb::Database db, WriteGuardService& guard, Boutique shop,
                                                           docdb::Map patch) {
    if (!touchesPublicCopy(patch)) co_return;
    const docdb::DocumentSnapshot snap = co_await getDocOfflineSafe(guard, Boutique::find(db, shop.id));
    docdb::Map merged = snap.exists() ? snap.data() : shop.toJson();
    for (const QString& k : triggerKeys()) {
        const docdb::Value* v = patch.find(k);
        if (!v) continue;
        if (k == K::siteWeb && v->isMap()) {
            merged.insert(K::siteWeb, SiteWebPersist::mergeMaps(merged.value(K::siteWeb).toMap(), v->toMap()));
        } else {
            merged.insert(k, *v);
        }
    }
    const Boutique current = Boutique::fromJson(shop.id, merged);
    // Settings read as defaults would unpublish a live storefront: leave the public copy as it is.
    if (current.siteWebUnreadable()) co_return;
    const QString held = records::textForm(shop.entreprise.value(K::id)).value_or(QString());
    if (held.isEmpty() || records::textForm(current.entreprise.value(K::id)).value_or(QString()) != held) co_return;
    const auto doc = db.collection(K::publicCollection).doc(shop.id);
    // Replaced whole, so that nothing an earlier copy held stays published.
    if (const std::optional<docdb::Map> publicDoc = publicDocument(current))
        guardedSet(guard, doc, *publicDoc);
    else
        guardedDelete(guard, doc);
}

QCoro::Task<void> StorefrontPublicSync::remove(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    guardedDelete(guard, db.collection(K::publicCollection).doc(boutiqueId));
    co_return;
}
