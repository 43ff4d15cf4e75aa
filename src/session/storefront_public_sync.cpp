/*
 * Publishes a shop's storefront as a separate public document plus a domain mapping, or takes both
 * down along with its public products. A patch enters at applyBoutiquePatch, which rebuilds the
 * shop with the change applied and hands it to syncBoutique. That either writes the map built by
 * publicDocument and then the mapping, or runs the three removals. Nothing is remembered between
 * calls: database, guard and shop come in as arguments. Queries are awaited, while writes and
 * deletes are handed to the write guard without a co_await, so the order in which they are issued
 * matters.
 */
#include "session/storefront_public_sync.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/storefront_host.h"
#include "foundation/write_guard_service.h"
#include "session/boutique.h"
#include "session/boutique_public_keys.h"
#include "session/domaine_vitrine_keys.h"
#include "session/site_web_persist.h"

namespace K = BoutiqueKeys;
namespace PublicK = BoutiquePublicKeys;
namespace MappingK = DomaineVitrineKeys;

// The list serves twice: touchesPublicCopy tests a patch against it, and applyBoutiquePatch copies
// these keys alone from the patch. A key left out neither starts a sync nor reaches the merged
// shop.
QStringList StorefrontPublicSync::triggerKeys() {
    return {K::siteWeb,          K::nom,           K::telephone,       K::adresse,
            K::latitude,         K::longitude,     K::devise,          K::djomyActif,
            K::djomyVitrineActif, K::djomyCarteActif, K::djomyClientId, K::djomyClientSecret,
            K::suivreLivraison,  K::sid,           K::token,           K::senderName};
}

namespace {

// Blank text becomes null: "  " gives null and " 620 " gives "620".
docdb::Value publicTrimmedOrNull(const std::optional<QString>& t) {
    const QString s = t.value_or(QString()).trimmed();
    return s.isEmpty() ? docdb::Value() : docdb::Value(s);
}

bool publicFilled(const std::optional<QString>& t) { return t && !t->trimmed().isEmpty(); }

// Empty when the shop's enterprise map holds no id; publicDocument and applyBoutiquePatch both
// stop on that.
QString publicEntrepriseId(const Boutique& shop) {
    return records::textForm(shop.entreprise.value(K::id)).value_or(QString());
}

// Deletes, one after the other, every document the query finds; a failed query is raised.
QCoro::Task<void> publicDeleteAll(docdb::Database db, WriteGuardService& guard, docdb::Query query) {
    auto reading = getQueryOfflineSafe(guard, std::move(query));
    const docdb::QuerySnapshot snap = co_await reading;
    // The query's result is complete before the first delete is issued, so deleting does not
    // disturb the loop.
    for (const docdb::DocumentSnapshot& doc : snap.docs()) guardedDelete(guard, db.doc(doc.path()));
}

}  // namespace

bool StorefrontPublicSync::boutiqueSmsActif(const std::optional<QString>& senderName, const std::optional<QString>& sid,
                                            const std::optional<QString>& token) {
    return publicFilled(senderName) && publicFilled(sid) && publicFilled(token);
}

// Draws on two sources: typed fields where a value is trimmed, combined or given a fallback, and
// the settings' own toJson() where it is copied as it stands.
std::optional<docdb::Map> StorefrontPublicSync::publicDocument(const Boutique& shop) {
    const SiteWebBoutique& site = shop.siteWeb;
    const docdb::Map held = site.toJson();
    const QString entrepriseId = publicEntrepriseId(shop);
    if (shop.id.isEmpty() || !site.actif || site.slug.trimmed().isEmpty() || entrepriseId.isEmpty()) return std::nullopt;
    docdb::Map m;
    m.insert(PublicK::boutiqueId, shop.id);
    m.insert(PublicK::entrepriseId, entrepriseId);
    m.insert(PublicK::slug, site.slug.trimmed().toLower());
    m.insert(PublicK::actif, true);
    m.insert(PublicK::nom, site.nomAffiche(shop.nom));
    // The storefront's own phone wins; a blank one counts as absent, so "  " there with "620" on
    // the shop publishes "620".
    const docdb::Value phone = publicTrimmedOrNull(site.telephone);
    m.insert(PublicK::telephone, phone.isNull() ? publicTrimmedOrNull(shop.telephone) : phone);
    m.insert(PublicK::adresse, records::nullable(shop.adresse));
    // Left out when absent, not set to null: in the merged write a missing key keeps the published
    // value, whereas a null, as for the phone above, replaces it.
    if (shop.latitude) m.insert(PublicK::latitude, *shop.latitude);
    if (shop.longitude) m.insert(PublicK::longitude, *shop.longitude);
    m.insert(PublicK::devise, shop.devise);
    // The public names are used as settings keys here and in the two loops below, so the copy
    // holds only while both sides spell them alike.
    for (const QString& key : {PublicK::titre, PublicK::description, PublicK::couleurPrincipale})
        m.insert(key, held.value(key));
    m.insert(PublicK::afficherPrix, site.afficherPrix);
    m.insert(PublicK::afficherNomHeader, site.afficherNomHeader);
    for (const QString& key : {PublicK::logo, PublicK::logoLargeur, PublicK::logoHauteur, PublicK::heroImage, PublicK::heroTitre,
                               PublicK::heroSousTitre, PublicK::vitrineCopy})
        m.insert(key, held.value(key));
    m.insert(PublicK::afficherFooter, site.afficherFooter);
    m.insert(PublicK::footerTexte, publicTrimmedOrNull(site.footerTexte));
    m.insert(PublicK::footerAfficherNom, site.footerAfficherNom);
    m.insert(PublicK::footerAfficherContact, site.footerAfficherContact);
    for (const QString& key : {PublicK::mentionsLegales, PublicK::cgv, PublicK::politiqueConfidentialite, PublicK::politiqueRetours,
                               PublicK::themeStyle, PublicK::police})
        m.insert(key, held.value(key));
    // The domain is published whatever its status, with the status beside it; the mapping in
    // syncDomainMapping waits for domaineActif().
    const QString domain = site.domainePersonnalise.value_or(QString()).trimmed().toLower();
    m.insert(PublicK::domainePersonnalise, domain.isEmpty() ? docdb::Value() : docdb::Value(domain));
    m.insert(PublicK::domaineStatut, records::nullable(site.domaineStatut));
    const bool djomy = shop.djomyVitrineConfigured();
    m.insert(PublicK::djomyActif, djomy);
    // Card payment is tied to the configured account: a shop with the card flag on but no
    // configured account publishes false for both.
    m.insert(PublicK::djomyCarteActif, djomy && shop.djomyCarteActif);
    // The token itself is held back from devices of the shared server: its marker tells.
    m.insert(PublicK::smsActif, publicFilled(shop.senderName) && publicFilled(shop.sid) && shop.smsTokenSet());
    m.insert(PublicK::retraitMagasinActif, site.retraitMagasinActif);
    // Delivery needs the site's switch and the shop's delivery tracking together, as does payment
    // on delivery below; with tracking off both are published as false.
    m.insert(PublicK::livraisonActif, site.livraisonActif && shop.suivreLivraison);
    m.insert(PublicK::delaiLivraisonDefaut, publicTrimmedOrNull(site.delaiLivraisonDefaut));
    m.insert(PublicK::paiementLivraisonActif, site.paiementLivraisonActif && shop.suivreLivraison);
    m.insert(PublicK::commandeSansPaiementActif, site.commandeSansPaiementActif);
    m.insert(PublicK::composerCadeauActif, site.composerCadeauActif);
    if (publicFilled(shop.typeActivite)) m.insert(PublicK::boutiqueType, shop.typeActivite->trimmed());
    m.insert(PublicK::typesOffre, held.value(PublicK::typesOffre));
    // A sentinel the server replaces with its own time on writing, so this map is meant to be
    // written and not read as plain data.
    m.insert(PublicK::updatedAt, docdb::FieldValue::serverTimestamp());
    return m;
}

bool StorefrontPublicSync::touchesPublicCopy(const docdb::Map& patch) {
    for (const QString& k : triggerKeys())
        if (patch.contains(k)) return true;
    return false;
}

QCoro::Task<void> StorefrontPublicSync::applyBoutiquePatch(docdb::Database db, WriteGuardService& guard, Boutique shop,
                                                           docdb::Map patch) {
    if (shop.id.isEmpty() || !touchesPublicCopy(patch)) co_return;
    // Stays unset in three cases: the read threw, the document does not exist, or it is empty. The
    // merge then starts from the held shop.
    std::optional<docdb::Map> stored;
    try {
        auto reading = getDocOfflineSafe(guard, Boutique::find(db, shop.id));
        const docdb::DocumentSnapshot snap = co_await reading;
        if (snap.exists() && !snap.data().isEmpty()) stored = snap.data();
    } catch (const std::exception&) {
        // The held record stands in for a document that cannot be read now.
    }
    docdb::Map merged = stored ? *stored : shop.toJson();
    for (const QString& k : triggerKeys()) {
        // Looking for the key itself tells a missing one from one set to null: the missing one
        // leaves the merged value alone, the null is copied over it.
        const docdb::Value* v = patch.find(k);
        if (!v) continue;
        if (k == K::siteWeb && v->isMap()) {
            // Merged into the existing settings, because a patch carrying just a new slug would
            // otherwise wipe the colours, texts and domain beside it.
            merged.insert(K::siteWeb, SiteWebPersist::mergeMaps(merged.value(K::siteWeb).toMap(), v->toMap()));
        } else if (k == K::siteWeb) {
            continue;  // no settings map: the shop's own stand
        } else if (v->type() == docdb::Value::Type::Transform) {
            merged.remove(k);  // a field deleted (no other sentinel reaches these fields)
        } else {
            merged.insert(k, *v);
        }
    }
    const Boutique current = Boutique::fromJson(shop.id, merged);
    // The enterprise is no trigger key, so the patch cannot change it; a mismatch means the
    // document read from the database names another enterprise than the held shop.
    const QString held = publicEntrepriseId(shop);
    if (held.isEmpty() || publicEntrepriseId(current) != held) co_return;
    auto syncing = syncBoutique(db, guard, current);
    co_await syncing;
}

QCoro::Task<void> StorefrontPublicSync::syncBoutique(docdb::Database db, WriteGuardService& guard, Boutique shop) {
    if (shop.id.isEmpty()) co_return;
    // Settings read as defaults would unpublish a live storefront: leave the public copy as it is.
    if (shop.siteWebUnreadable()) co_return;
    const SiteWebBoutique& site = shop.siteWeb;
    // These are publicDocument's own conditions except the enterprise, and the id was checked
    // above, so a nullopt inside this branch can only mean a missing enterprise.
    if (site.actif && !site.slug.trimmed().isEmpty()) {
        const std::optional<docdb::Map> doc = publicDocument(shop);
        if (!doc) co_return;  // no enterprise: nothing published, nothing removed
        // Merged: coordinates and a business type published earlier stay when the shop drops them;
        // whatever private an earlier copy held goes.
        docdb::Map write = *doc;
        // With a merged write, leaving a key out would keep its old value, so each private key is
        // deleted explicitly.
        for (const QString& key : PublicK::neverPublished) write.insert(key, docdb::FieldValue::deleteField());
        // Issued before the mapping is touched: the mapping's query can throw, and by then the
        // public document has already been handed to the guard.
        guardedSet(guard, db.collection(PublicK::collection).doc(shop.id), write, docdb::SetOptions{.merge = true});
        auto mapping = syncDomainMapping(db, guard, shop.id, site, site.slug);
        co_await mapping;
        co_return;
    }
    // The document goes first since it needs no query. The two steps after it swallow their own
    // failures, so a failed mapping query does not keep the products from being removed.
    auto removing = remove(db, guard, shop.id);
    co_await removing;
    auto mappings = removeDomainMappings(db, guard, shop.id);
    co_await mappings;
    auto products = removeAllForBoutique(db, guard, shop.id);
    co_await products;
}

QCoro::Task<void> StorefrontPublicSync::syncDomainMapping(docdb::Database db, WriteGuardService& guard, QString boutiqueId,
                                                          SiteWebBoutique site, QString slug) {
    // Runs before the checks below, so a domain that was changed, dropped or lost its verification
    // leaves no mapping behind. If this query throws, no new mapping is written either.
    auto deleting = publicDeleteAll(db, guard, db.collection(MappingK::collection).whereEqualTo(MappingK::boutiqueId, boutiqueId));
    co_await deleting;
    if (!site.actif || !site.domaineActif()) co_return;
    const QString domain = StorefrontHost::normalizeDomain(site.domainePersonnalise.value_or(QString()).trimmed().toLower());
    // The domain becomes the document's id, which cannot be empty.
    if (domain.isEmpty()) co_return;
    // Replaced whole: a shop's mapping names no type, the domain set-up adds its own keys.
    const docdb::Map mapping{{MappingK::boutiqueId, boutiqueId},
                             {MappingK::slug, slug.trimmed().toLower()},
                             {MappingK::actif, true},
                             {MappingK::updatedAt, docdb::FieldValue::serverTimestamp()}};
    // Must follow the deletion above: with an unchanged domain both act on the same document, and
    // the reverse order would end with no mapping.
    guardedSet(guard, db.collection(MappingK::collection).doc(domain), mapping);
}

QCoro::Task<void> StorefrontPublicSync::remove(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    if (boutiqueId.isEmpty()) co_return;
    guardedDelete(guard, db.collection(PublicK::collection).doc(boutiqueId));
}

QCoro::Task<void> StorefrontPublicSync::removeDomainMappings(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    if (boutiqueId.isEmpty()) co_return;
    try {
        auto deleting = publicDeleteAll(db, guard, db.collection(MappingK::collection).whereEqualTo(MappingK::boutiqueId, boutiqueId));
        co_await deleting;
    } catch (const std::exception&) {
        // Left for the next sync that unpublishes the shop.
    }
}

QCoro::Task<void> StorefrontPublicSync::removeAllForBoutique(docdb::Database db, WriteGuardService& guard, QString boutiqueId) {
    if (boutiqueId.isEmpty()) co_return;
    try {
        auto deleting = publicDeleteAll(
            db, guard, db.collection(PublicK::produitsCollection).whereEqualTo(PublicK::produitsBoutiqueId, boutiqueId));
        co_await deleting;
    } catch (const std::exception&) {
        // Left for the next sync that unpublishes the shop.
    }
}
