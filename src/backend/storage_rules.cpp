#include "backend/storage_rules.h"

#include "app_indexes/application_modules.h"
#include "backend/access_rights.h"
#include "platform/file_storage.h"

namespace backend::access {

namespace {
using Scope = StorageRule::Scope;

[[noreturn]] void notYours(const QString& path) {
    throw docdb::Error(docdb::Code::PermissionDenied, QStringLiteral("Not a file of yours: %1").arg(path));
}
}  // namespace

const std::vector<StorageRule>& storageRules() {
    static const std::vector<StorageRule> rules = [] {
        std::vector<StorageRule> out;
        for (const Module& module : applicationModules())
            out.insert(out.end(), module.storage.begin(), module.storage.end());
        return out;
    }();
    return rules;
}

const StorageRule* storageRuleOf(const QString& path) {
    const StorageRule* rule = nullptr;
    for (const auto& r : storageRules())
        if (path.startsWith(r.prefix) && (!rule || r.prefix.size() > rule->prefix.size())) rule = &r;
    return rule;
}

void checkStorage(const Caller& caller, const QString& path, const std::optional<QString>& owner, const Reader& read,
                  const Policy& policy, bool replacing) {
    if (!platform::isValidStoragePath(path))
        throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("Refused file path: %1").arg(path));
    const StorageRule* rule = storageRuleOf(path);
    if (!rule) throw docdb::Error(docdb::Code::InvalidArgument, QStringLiteral("No storage folder for %1").arg(path));
    if (replacing) {
        const Writers& w = rule->writers;
        if (!w.device || (!w.actions.empty() && !(caller.rights && caller.rights->mayAny(w.actions))))
            denied(QStringLiteral("No right to change the files of %1").arg(rule->prefix));
    }
    const QString rest = path.mid(rule->prefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QString segment = slash < 0 ? rest : rest.left(slash);
    if (rule->scope == Scope::Entreprise) {
        if (slash < 0 || segment != caller.entrepriseId) notYours(path);
        return;
    }
    if (rule->scope == Scope::Boutique) {
        // Only a shop's folder: "misc", where a device puts an expense that names no shop, is
        // no shop's and so nobody's.
        const QString shopPath = rule->collection + QLatin1Char('/') + segment;
        const auto shop = slash < 0 || segment.isEmpty() ? std::nullopt : read(shopPath);
        if (!shop) notYours(path);
        policy.checkRead(caller, shopPath, shop, read);
        if (owner && !owner->isEmpty() && *owner != caller.entrepriseId && !replacing) notYours(path);
        return;
    }
    // "<id>.jpg" names the document <id>; ids hold no dot.
    if (slash < 0 && segment.contains(QLatin1Char('.'))) segment.truncate(segment.indexOf(QLatin1Char('.')));
    if (segment.isEmpty()) notYours(path);
    const QString docPath = rule->collection + QLatin1Char('/') + segment;
    // A picture may come before its document reaches the server (a device's queued writes): it
    // stays the uploader's enterprise's, and is never shown as another's document's picture.
    if (const auto data = read(docPath)) {
        policy.checkRead(caller, docPath, data, read);
        // Objects put before owners were recorded have none: their document decides.
        if (owner && !owner->isEmpty() && *owner != caller.entrepriseId && !replacing) notYours(path);
        return;
    }
    if (owner && *owner != caller.entrepriseId) notYours(path);
}

}  // namespace backend::access
