#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Entreprise;
class SiteWebEntreprise;
class WriteGuardService;
struct SessionServices;

// Keeps an enterprise's public storefront document ("entreprises_public") and its custom-domain
// mapping ("domaines_vitrine") in step with the enterprise and its settings. Its list of shops
// is a copy of their public documents taken at each sync. Each works on the database its caller
// holds.
namespace StorefrontEnterprisePublicSync {

// Publishes the enterprise (its document merged, its shops listed, its mapping rewritten) or,
// when its storefront is inactive or has no slug, removes its document and its mappings (its
// shops' own documents stay). A failed shop or mapping query reaches the caller.
QCoro::Task<void> syncEntreprise(docdb::Database db, WriteGuardService& guard, Entreprise entreprise);

// The enterprise's update, then its sync in background from the record as the update leaves it:
// what the enterprise settings save calls, so the public page follows every save.
QCoro::Task<void> updateEntreprise(const SessionServices& session, Entreprise entreprise, docdb::Map patch);
// The record re-read (the held one when that fails) with the patch laid over it, then synced.
// A patch touching neither the storefront settings nor the name, telephone or logo does nothing.
QCoro::Task<void> applyEntreprisePatch(docdb::Database db, WriteGuardService& guard, Entreprise entreprise, docdb::Map patch);

// Every mapping of the enterprise deleted, then the one of its custom domain written back
// while the site is active and the domain verified.
QCoro::Task<void> syncDomainMapping(docdb::Database db, WriteGuardService& guard, QString entrepriseId,
                                    SiteWebEntreprise site, QString slug);

// The summaries of the enterprise's published, active shops with a slug, in the order read.
QCoro::Task<docdb::Array> fetchActiveBoutiques(docdb::Database db, WriteGuardService& guard, QString entrepriseId);
// The summary of one shop's public document; nullopt without a slug.
std::optional<docdb::Map> shopSummary(const QString& documentId, const docdb::Map& publicShop);

// The public document. Pure.
docdb::Map buildDocument(const docdb::Array& boutiques, const QString& entrepriseId, const std::optional<QString>& logo,
                         const QString& nom, const std::optional<QString>& telephone, const SiteWebEntreprise& site);

QCoro::Task<void> remove(docdb::Database db, WriteGuardService& guard, QString entrepriseId);
// Every mapping of the enterprise deleted; failures swallowed.
QCoro::Task<void> removeDomainMappings(docdb::Database db, WriteGuardService& guard, QString entrepriseId);

}  // namespace StorefrontEnterprisePublicSync
