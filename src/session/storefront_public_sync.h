#pragma once

#include "docdb/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class Boutique;

// Keeps the shop's public storefront document ("boutiques_public") in step with the shop.
// The public copy is built from the shop's embedded form, so it never carries a secret.
namespace StorefrontPublicSync {

// Shop fields whose change reaches the public copy; a patch holding none is ignored.
QStringList triggerKeys();
// The fields of the embedded shop form that the public copy carries.
QStringList publicKeys();
bool touchesPublicCopy(const docdb::Map& patch);

// Re-reads the shop's document, merges the patch over it (the storefront settings key by
// key) and rewrites the public copy. Failures reach the caller, who runs it in background.
QCoro::Task<void> applyBoutiquePatch(Boutique shop, docdb::Map patch);
QCoro::Task<void> remove(QString boutiqueId);

}  // namespace StorefrontPublicSync
