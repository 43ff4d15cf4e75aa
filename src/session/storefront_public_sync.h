#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class Boutique;
class SiteWebBoutique;
class WriteGuardService;

// Keeps the shop's public storefront document ("boutiques_public") and its custom-domain
// mapping ("domaines_vitrine") in step with the shop. The outside storefront reads them: they
// hold what that storefront shows and nothing else of the shop or its settings (no credential,
// verification token, DNS record nor SMS template). Each works on the database its caller holds.
namespace StorefrontPublicSync {

// Shop fields whose change reaches the public copy; a patch holding none is ignored.
QStringList triggerKeys();
bool touchesPublicCopy(const docdb::Map& patch);

// All three texts filled: the shop's own SMS account is usable.
bool boutiqueSmsActif(const std::optional<QString>& senderName, const std::optional<QString>& sid,
                      const std::optional<QString>& token);

// The public document of a shop whose storefront is active with a slug and that names its
// enterprise; nullopt otherwise (the shop is not published).
std::optional<docdb::Map> publicDocument(const Boutique& shop);

// Re-reads the shop's document (the held record when that read fails), lays the patch over it
// (the storefront settings key by key) and syncs the result. Only a shop of the caller's
// enterprise (the one the held record names) is synced. Failures reach the caller, who runs
// it in background.
QCoro::Task<void> applyBoutiquePatch(docdb::Database db, WriteGuardService& guard, Boutique shop, docdb::Map patch);

// Publishes the shop (its document merged, its mapping rewritten) or, when its storefront is
// inactive or has no slug, removes its document, its mappings and its public products. A shop
// naming no enterprise, or whose stored settings could not be read, is left as published.
QCoro::Task<void> syncBoutique(docdb::Database db, WriteGuardService& guard, Boutique shop);

// Deletes every mapping of the shop, then writes back the one of its custom domain while the
// site is active and the domain verified. A failed query of the mappings reaches the caller.
QCoro::Task<void> syncDomainMapping(docdb::Database db, WriteGuardService& guard, QString boutiqueId,
                                    SiteWebBoutique site, QString slug);

QCoro::Task<void> remove(docdb::Database db, WriteGuardService& guard, QString boutiqueId);
// Every mapping of the shop deleted; failures swallowed.
QCoro::Task<void> removeDomainMappings(docdb::Database db, WriteGuardService& guard, QString boutiqueId);
// Every public product of the shop ("produits_vitrine" on "boutique_id") deleted; failures swallowed.
QCoro::Task<void> removeAllForBoutique(docdb::Database db, WriteGuardService& guard, QString boutiqueId);

}  // namespace StorefrontPublicSync
