#pragma once

#include "session/boutique.h"

class MiseEnLigneProgressService;

// Where "Ma vitrine" leads a shop: the go-live wizard while it is unfinished and either stopped
// past its first step or the storefront is not published, the hub otherwise.
namespace MaVitrineEntry {
enum class Screen { wizard, hub };
Screen screenFor(const MiseEnLigneProgressService& progress, const Boutique& shop);
}  // namespace MaVitrineEntry
