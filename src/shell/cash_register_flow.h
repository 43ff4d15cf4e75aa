#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <functional>
#include <optional>

class Navigator;

// The one way to the selling screen. The checkout area installs the flow that makes sure a
// cash session is open first; until then the selling screen's route opens directly.
namespace CashRegisterFlow {

struct Options {
    std::optional<docdb::Map> commande;
    std::optional<docdb::Map> commandeBrouillon;
    bool fromBottom = false;
    bool remboursement = false;
    bool replaceAll = false;  // replace the whole stack instead of pushing
};

using Implementation = std::function<void(Navigator&, const Boutique&, const Options&)>;

void navigateToHome(Navigator& nav, const Boutique& shop, const Options& options = {});
// An empty implementation restores the default.
void setImplementation(Implementation impl);

}  // namespace CashRegisterFlow
