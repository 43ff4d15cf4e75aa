#include "session/boutique_signataire.h"

#include "session/boutique_keys.h"

namespace BoutiqueSignataire {

QString titreImprime(const Boutique& shop, const QString& blankOr) {
    const QString t = shop.titreGerant.trimmed();
    if (t.isEmpty()) return blankOr;
    // The stored default keeps its unaccented form for the records that hold it; paper reads French.
    return t == BoutiqueDefaults::titreGerant ? QStringLiteral("Le Gérant") : t;
}

}  // namespace BoutiqueSignataire
