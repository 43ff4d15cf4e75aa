#include "stock/transfert_boutique.h"

#include "stock/transfert_boutique_keys.h"

namespace TransfertBoutique {

std::vector<docdb::Query> getEnAttente(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId) {
    namespace K = TransfertBoutiqueKeys;
    const auto pending = [&](const QString& side) {
        return db.collection(K::collection)
            .whereEqualTo(K::srcEntrepriseId, entrepriseId)
            .whereEqualTo(side, boutiqueId)
            .whereEqualTo(K::status, K::enAttente)
            .orderBy(K::date, true);
    };
    return {pending(K::destId), pending(K::srcId)};
}

}  // namespace TransfertBoutique
