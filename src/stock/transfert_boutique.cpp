#include "stock/transfert_boutique.h"

#include "stock/transfert_boutique_keys.h"

namespace TransfertBoutique {

std::vector<docdb::Query> getEnAttente(const docdb::Database& db, const QString& boutiqueId, const QString& entrepriseId) {
    namespace TBK = TransfertBoutiqueKeys;
    const auto pending = [&](const QString& side) {
        return db.collection(TBK::collection)
            .whereEqualTo(TBK::srcEntrepriseId, entrepriseId)
            .whereEqualTo(side, boutiqueId)
            .whereEqualTo(TBK::status, TBK::enAttente)
            .orderBy(TBK::date, true);
    };
    return {pending(TBK::destId), pending(TBK::srcId)};
}

}  // namespace TransfertBoutique
