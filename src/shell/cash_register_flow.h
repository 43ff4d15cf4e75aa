#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>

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

using Implementation = std::function<QCoro::Task<void>(Navigator&, Boutique, Options)>;

// Completes when the page it opened is closed again, or at once when no page was opened.
QCoro::Task<void> navigateToHome(Navigator& nav, const Boutique& shop, const Options& options = {});
// An empty implementation restores the default.
void setImplementation(Implementation impl);

}  // namespace CashRegisterFlow
