#include "backend/access_rights.h"

#include "docdb/listeners.h"
#include "suppliers/bon_commande_keys.h"
#include "suppliers/fournisseur_keys.h"
#include "suppliers/fournisseur_solde.h"
#include "suppliers/livraison_fournisseur_keys.h"

#include <map>

namespace backend::access {

namespace T = FournisseurSoldeTenu;

namespace {

std::optional<FournisseurSolde> partOf(const docdb::ChangedDocument& c, const docdb::Map& doc) {
    if (c.collection == LivraisonFournisseurKeys::collection) return T::partOfLivraison(doc);
    if (c.collection == BonCommandeKeys::collection) return T::partOfBon(doc);
    return std::nullopt;
}

bool kept(const std::optional<docdb::Map>& supplier) { return supplier && T::isKept(*supplier); }

}  // namespace

// A supplier's kept balance moves by exactly what the batch's deliveries and orders change of
// their parts, as a cash session's totals move with its transactions. The one change it makes
// alone is its first count: figures and mark written together on a supplier that had no mark.
// The mark, once there, stays.
void checkSupplierBalances(const std::vector<docdb::ChangedDocument>& changes, const Reader& read) {
    std::map<QString, FournisseurSolde> explained;
    std::map<QString, const docdb::ChangedDocument*> suppliers;
    for (const auto& c : changes) {
        if (c.collection == FournisseurKeys::collection) {
            suppliers[c.path] = &c;
            continue;
        }
        const auto move = [&](const std::optional<docdb::Map>& doc, int sign) {
            if (!doc) return;
            const std::optional<FournisseurSolde> part = partOf(c, *doc);
            if (!part || part->isZero()) return;
            const QString id = T::fournisseurOf(*doc);
            if (id.isEmpty()) return;
            FournisseurSolde& e = explained[FournisseurKeys::collection + QLatin1Char('/') + id];
            if (sign > 0) e += *part;
            else e -= *part;
        };
        move(c.before, -1);
        move(c.after, 1);
    }
    for (const auto& [path, change] : suppliers) explained.try_emplace(path);

    for (const auto& [path, expected] : explained) {
        const auto it = suppliers.find(path);
        const docdb::ChangedDocument* change = it == suppliers.end() ? nullptr : it->second;
        if (change && !change->after) continue;  // a supplier deleted, with what it kept
        const std::optional<docdb::Map> before = change ? change->before : read(path);
        const std::optional<docdb::Map> after = change ? change->after : before;
        if (!after) continue;  // no supplier document: nothing is kept for it
        if (kept(before) && !kept(after)) denied(QStringLiteral("The balance kept by %1 keeps its mark").arg(path));
        const FournisseurSolde moved = T::stored(*after) - (before ? T::stored(*before) : FournisseurSolde{});
        if (moved == expected) continue;
        if (!kept(before) && kept(after) && expected.isZero()) continue;  // its first count
        denied(QStringLiteral("The balance kept by %1 moves only with the deliveries and orders written beside it").arg(path));
    }
}

}  // namespace backend::access
