/*
 * Publishes an enterprise's storefront document, with a summary of each active shop, and maps its
 * custom domain to it. A settings save enters through updateEntreprise, which stores the patch and
 * then starts applyEntreprisePatch in background; that rebuilds the record and hands it to
 * syncEntreprise, which either writes document and mapping or deletes them. The document is keyed
 * by the enterprise's id and a mapping by its domain, so mappings are found again by a query on
 * their enterprise field. The write guard travels by reference and must outlive the tasks started
 * here.
 */
#include "storefront/storefront_enterprise_public_sync.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "foundation/storefront_host.h"
#include "foundation/write_guard_service.h"
#include "session/domaine_vitrine_keys.h"
#include "session/entreprise.h"
#include "session/session_services.h"
#include "session/site_web_persist.h"
#include "storefront/entreprise_public_keys.h"

namespace StorefrontEnterprisePublicSync {

namespace {
namespace EPK = EntreprisePublicKeys;
namespace EPShopK = EntreprisePublicKeys::Shop;
namespace EPMapK = DomaineVitrineKeys;

// Gives a null value for a missing or blank text, so that buildDocument can test it for a fallback
// or write it over an older text.
docdb::Value enterpriseTrimmedOrNull(const std::optional<QString>& t) {
    const QString s = t.value_or(QString()).trimmed();
    return s.isEmpty() ? docdb::Value() : docdb::Value(s);
}

QString enterpriseTextAt(const docdb::Map& m, const QString& key) {
    const docdb::Value* v = m.find(key);
    return v ? records::textForm(*v).value_or(QString()) : QString();
}

// A mapping's document id is its domain, which the record may no longer hold, so the search goes
// by enterprise id. A failed query throws before the first deletion.
QCoro::Task<void> enterpriseDeleteAll(docdb::Database db, WriteGuardService& guard, QString entrepriseId) {
    auto reading = getQueryOfflineSafe(guard, db.collection(EPMapK::collection).whereEqualTo(EPMapK::entrepriseId, entrepriseId));
    const docdb::QuerySnapshot snap = co_await reading;
    for (const docdb::DocumentSnapshot& doc : snap.docs()) guardedDelete(guard, db.doc(doc.path()));
}

// The enterprise fields whose change reaches its public page.
bool enterpriseTouchesPublicPage(const docdb::Map& patch) {
    // Presence in the patch decides, not the value: a name set to the same text or to a deletion
    // still counts.
    for (const QString& k : {EntrepriseKeys::siteWeb, EntrepriseKeys::nom, EntrepriseKeys::telephone, EntrepriseKeys::logo})
        if (patch.contains(k)) return true;
    return false;
}
}  // namespace

std::optional<docdb::Map> shopSummary(const QString& documentId, const docdb::Map& publicShop) {
    const QString slug = enterpriseTextAt(publicShop, EPShopK::slug).trimmed().toLower();
    if (slug.isEmpty()) return std::nullopt;
    docdb::Map m;
    const QString id = enterpriseTextAt(publicShop, EPShopK::boutiqueId);
    m.insert(EPShopK::boutiqueId, publicShop.has(EPShopK::boutiqueId) ? id : documentId);
    m.insert(EPShopK::slug, slug);
    m.insert(EPShopK::nom, enterpriseTextAt(publicShop, EPShopK::nom));
    for (const QString& key : {EPShopK::telephone, EPShopK::adresse, EPShopK::logo}) m.insert(key, publicShop.value(key));
    const docdb::Value* devise = publicShop.find(EPShopK::devise);
    m.insert(EPShopK::devise, devise && !devise->isNull() ? *devise : docdb::Value(EPShopK::deviseParDefaut));
    const docdb::Value* prix = publicShop.find(EPShopK::afficherPrix);
    // A stored false is kept: only a missing or null setting turns into true.
    m.insert(EPShopK::afficherPrix, prix && !prix->isNull() ? *prix : docdb::Value(true));
    // Unlike the telephone, address and logo, a missing coordinate leaves no key at all.
    for (const QString& key : {EPShopK::latitude, EPShopK::longitude}) {
        const docdb::Value* v = publicShop.find(key);
        if (v && !v->isNull()) m.insert(key, *v);
    }
    return m;
}

docdb::Map buildDocument(const docdb::Array& boutiques, const QString& entrepriseId, const std::optional<QString>& logo,
                         const QString& nom, const std::optional<QString>& telephone, const SiteWebEntreprise& site) {
    docdb::Map m;
    m.insert(EPK::entrepriseId, entrepriseId);
    m.insert(EPK::slug, site.slug.trimmed().toLower());
    m.insert(EPK::actif, site.actif);
    m.insert(EPK::nom, site.nomAffiche(nom));
    const docdb::Value phone = enterpriseTrimmedOrNull(site.telephone);
    // The storefront's own telephone wins; a blank one falls back to the enterprise's, and two
    // blanks give null.
    m.insert(EPK::telephone, phone.isNull() ? enterpriseTrimmedOrNull(telephone) : phone);
    // Here only an absent storefront logo falls back: one that is set but empty is kept as it is.
    m.insert(EPK::logo, site.logo ? docdb::Value(*site.logo) : records::nullable(logo));
    m.insert(EPK::titre, records::nullable(site.titre));
    m.insert(EPK::description, records::nullable(site.description));
    m.insert(EPK::couleurPrincipale, site.couleurPrincipale);
    m.insert(EPK::heroImage, records::nullable(site.heroImage));
    m.insert(EPK::heroTitre, records::nullable(site.heroTitre));
    m.insert(EPK::heroSousTitre, records::nullable(site.heroSousTitre));
    m.insert(EPK::afficherFooter, site.afficherFooter);
    // The merge keeps what a write leaves out: a cleared text is written null, never left out.
    m.insert(EPK::footerTexte, enterpriseTrimmedOrNull(site.footerTexte));
    m.insert(EPK::footerAfficherNom, site.footerAfficherNom);
    m.insert(EPK::footerAfficherContact, site.footerAfficherContact);
    const docdb::Map legal = site.legal().toJson();
    for (const QString& key : {EPK::mentionsLegales, EPK::cgv, EPK::politiqueConfidentialite, EPK::politiqueRetours})
        m.insert(key, legal.value(key));
    m.insert(EPK::boutiques, boutiques);
    const QString domain = site.domainePersonnalise.value_or(QString()).trimmed().toLower();
    // Written whatever the domain's status, which follows in its own field; only syncDomainMapping
    // asks whether the domain is active.
    m.insert(EPK::domainePersonnalise, domain.isEmpty() ? docdb::Value() : docdb::Value(domain));
    m.insert(EPK::domaineStatut, records::nullable(site.domaineStatut));
    m.insert(EPK::updatedAt, docdb::FieldValue::serverTimestamp());
    return m;
}

QCoro::Task<docdb::Array> fetchActiveBoutiques(docdb::Database db, WriteGuardService& guard, QString entrepriseId) {
    namespace BPK = BoutiquePublicKeys;
    auto reading = getQueryOfflineSafe(
        guard, db.collection(BPK::collection).whereEqualTo(BPK::entrepriseId, entrepriseId).whereEqualTo(BPK::actif, true));
    const docdb::QuerySnapshot snap = co_await reading;
    docdb::Array out;
    for (const docdb::DocumentSnapshot& d : snap.docs())
        if (std::optional<docdb::Map> summary = shopSummary(d.id(), d.data())) out.push_back(docdb::Value(std::move(*summary)));
    co_return out;
}

QCoro::Task<void> syncEntreprise(docdb::Database db, WriteGuardService& guard, Entreprise entreprise) {
    if (entreprise.id.isEmpty()) co_return;
    // Refers into the coroutine's own copy of the enterprise, so it stays valid across the waits
    // below.
    const SiteWebEntreprise& site = entreprise.siteWeb;
    if (site.actif && !site.slug.trimmed().isEmpty()) {
        // Read before the first write: a query that throws leaves the published document and the
        // mappings as they were.
        auto fetching = fetchActiveBoutiques(db, guard, entreprise.id);
        const docdb::Array shops = co_await fetching;
        guardedSet(guard, db.collection(EPK::collection).doc(entreprise.id),
                   buildDocument(shops, entreprise.id, entreprise.logo, entreprise.nom, entreprise.telephone, site),
                   docdb::SetOptions{.merge = true});
        auto mapping = syncDomainMapping(db, guard, entreprise.id, site, site.slug);
        co_await mapping;
        co_return;
    }
    // The document goes first, and removeDomainMappings swallows its errors, so a failed mapping
    // query does not hold back this deletion.
    auto removing = remove(db, guard, entreprise.id);
    co_await removing;
    auto mappings = removeDomainMappings(db, guard, entreprise.id);
    co_await mappings;
}

QCoro::Task<void> updateEntreprise(const SessionServices& session, Entreprise entreprise, docdb::Map patch) {
    // Awaited before the sync starts: an update that throws leaves the public page untouched.
    auto updating = entreprise.update(session, patch);
    co_await updating;
    // The task takes over the record and the patch, as this coroutine may end first; the guard
    // stays the session's own.
    runInBackground(applyEntreprisePatch(session.db, session.guard, std::move(entreprise), std::move(patch)),
                    logBackgroundFailure(QStringLiteral("enterprise storefront sync")));
}

QCoro::Task<void> applyEntreprisePatch(docdb::Database db, WriteGuardService& guard, Entreprise entreprise, docdb::Map patch) {
    if (entreprise.id.isEmpty() || !enterpriseTouchesPublicPage(patch)) co_return;
    std::optional<docdb::Map> stored;
    try {
        auto reading = getDocOfflineSafe(guard, Entreprise::find(db, entreprise.id));
        const docdb::DocumentSnapshot snap = co_await reading;
        // An empty document counts as unreadable, since rebuilding from it would leave only the
        // fields of the patch.
        if (snap.exists() && !snap.data().isEmpty()) stored = snap.data();
    } catch (const std::exception&) {
        // The held record stands in for a document that cannot be read now.
    }
    docdb::Map merged = stored ? *stored : entreprise.toJson();
    // A plain value is laid over the stored record even if the read already holds it, with the
    // same result. A settings map goes through mergeMaps, since a plain insert would drop the
    // settings the patch leaves out.
    for (const auto& [key, value] : patch) {
        // A database sentinel (a deletion, a server time) is no value of the record.
        if (value.type() == docdb::Value::Type::Transform)
            merged.remove(key);
        else if (key == EntrepriseKeys::siteWeb && value.isMap())
            merged.insert(key, SiteWebPersist::mergeMaps(merged.value(key).toMap(), value.toMap()));
        else
            merged.insert(key, value);
    }
    auto syncing = syncEntreprise(db, guard, Entreprise::fromJson(entreprise.id, merged));
    co_await syncing;
}

QCoro::Task<void> syncDomainMapping(docdb::Database db, WriteGuardService& guard, QString entrepriseId, SiteWebEntreprise site,
                                    QString slug) {
    // Deleting comes before the write: afterwards the same query would match the new mapping too.
    // It also runs for an inactive site, so an earlier domain stops pointing here.
    auto deleting = enterpriseDeleteAll(db, guard, entrepriseId);
    co_await deleting;
    if (!site.actif || !site.domaineActif()) co_return;
    const QString domain = StorefrontHost::normalizeDomain(site.domainePersonnalise.value_or(QString()).trimmed().toLower());
    // The normalized domain becomes the document id below, so one that normalizes to nothing gets
    // no mapping.
    if (domain.isEmpty()) co_return;
    const docdb::Map mapping{{EPMapK::type, EPMapK::typeEntreprise},
                             {EPMapK::entrepriseId, entrepriseId},
                             {EPMapK::slug, slug.trimmed().toLower()},
                             {EPMapK::actif, true},
                             {EPMapK::updatedAt, docdb::FieldValue::serverTimestamp()}};
    guardedSet(guard, db.collection(EPMapK::collection).doc(domain), mapping);
}

QCoro::Task<void> remove(docdb::Database db, WriteGuardService& guard, QString entrepriseId) {
    if (entrepriseId.isEmpty()) co_return;
    guardedDelete(guard, db.collection(EPK::collection).doc(entrepriseId));
}

QCoro::Task<void> removeDomainMappings(docdb::Database db, WriteGuardService& guard, QString entrepriseId) {
    if (entrepriseId.isEmpty()) co_return;
    // Covers the query as well as the deletions it leads to, so syncEntreprise ends normally when
    // the mappings cannot be read.
    try {
        auto deleting = enterpriseDeleteAll(db, guard, entrepriseId);
        co_await deleting;
    } catch (const std::exception&) {
        // Left for the next sync that unpublishes the enterprise.
    }
}

}  // namespace StorefrontEnterprisePublicSync
