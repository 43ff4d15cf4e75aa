#pragma once

#include "session/boutique.h"

#include <QString>

namespace BoutiqueSignataire {

// The signatory's title as documents print it: the stored one trimmed, the stored default written
// with its accent ("Le Gérant"), and blankOr when none is stored.
QString titreImprime(const Boutique& shop, const QString& blankOr);

}  // namespace BoutiqueSignataire
