#pragma once

#include "docdb/value.h"
#include "session/boutique.h"
#include "shell/cash_session_seam.h"

#include <QCoro/QCoroTask>

#include <optional>

class Navigator;

// How the selling screen is opened: what it resumes and where it sits.
struct SellingEntryOptions {
    std::optional<docdb::Map> commande;
    std::optional<docdb::Map> commandeBrouillon;
    bool fromBottom = false;
    bool remboursement = false;
    bool replaceAll = false;  // replace the whole stack instead of pushing
};

// The one way to the selling screen, which makes sure a cash session is open first. The
// checkout's cash-register flow is the one the application builds; the shell only declares it.
class SellingEntry : public CashSessionSeam {
public:
    using Options = SellingEntryOptions;

    // Completes when the page it opened is closed again, or at once when no page was opened.
    virtual QCoro::Task<void> navigateToHome(Navigator& nav, Boutique shop, Options options = {}) = 0;
};

// What the application's root navigator also is: the holder of the selling entry. Every module
// frame is handed only a navigator and reaches the entry through it.
class SellingEntryHost {
public:
    virtual ~SellingEntryHost() = default;
    virtual SellingEntry* sellingEntry() const = 0;
};

// The entry of the navigator's host; none for a navigator that is no host (a test's): the
// drawer's selling entry and the selling tab then do nothing.
SellingEntry* sellingEntryOf(Navigator& nav);
