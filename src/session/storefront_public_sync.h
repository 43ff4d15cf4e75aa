#pragma once

#include "docdb/database.h"
#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class Boutique;
class WriteGuardService;

// Keeps the shop's public storefront document ("boutiques_public") in step with the shop.
// The outside storefront reads it: it holds what that storefront shows and nothing else of
// the shop or its settings (no credential, verification token, DNS record nor SMS template).
namespace StorefrontPublicSync {

// Shop fields whose change reaches the public copy; a patch holding none is ignored.
QStringList triggerKeys();
bool touchesPublicCopy(const docdb::Map& patch);

// The public document of a shop whose storefront is active with a slug and that names its
// enterprise; nullopt otherwise (the shop is not published).
std::optional<docdb::Map> publicDocument(const Boutique& shop);

// Re-reads the shop's document, merges the patch over it (the storefront settings key by
// key) and publishes the shop, or unpublishes it when its storefront is not active. Only a
// shop of the caller's enterprise (the one the held record names) is published. Failures
// reach the caller, who runs it in background.
QCoro::Task<void> applyBoutiquePatch(docdb::Database db, WriteGuardService& guard, Boutique shop, docdb::Map patch);
QCoro::Task<void> remove(docdb::Database db, WriteGuardService& guard, QString boutiqueId);

}  // namespace StorefrontPublicSync
