#pragma once

#include "backend/access_rules.h"
#include "module/module.h"

#include <QString>

#include <optional>
#include <vector>

// Who may put, read the description of and remove which objects of the server's file storage:
// one rule per folder, as its area's module declares it beside its collections. A download
// needs no id token: its address carries the object's own token instead.
namespace backend::access {

using StorageRule = StorageFolder;

// Every module's storage folders, in their order.
const std::vector<StorageRule>& storageRules();
// The folder the path lies in (the longest prefix); none outside every folder.
const StorageRule* storageRuleOf(const QString& path);

// Throws Error("invalid-argument") for a path the storage refuses or of no known folder, and
// Error("permission-denied") when the object is not the caller's: its document (when stored)
// must be readable by the caller, and the enterprise recorded with the object when it was put
// (owner, when there is one) must be the caller's. The owner of the stored document may still
// replace or remove (replacing) an object another enterprise put under its name. A put or a
// remove (replacing) in a folder that names writers needs one of their rights too, read in
// caller.rights (none: refused).
void checkStorage(const Caller& caller, const QString& path, const std::optional<QString>& owner, const Reader& read,
                  const Policy& policy, bool replacing = false);

}  // namespace backend::access
