#pragma once

#include "orders/commande.h"
#include "session/boutique.h"
#include "shell/shell_routes.h"
#include "orders/retour_defectueux.h"

// The defective-return sheet of an order's line, opened by the order screen through its
// navigator: it answers with the return it recorded, or nothing when closed.
struct RetourDefectueuxSheet {
    struct Args {
        Commande order;
        Boutique shop;
    };
    using Result = RetourDefectueux;
    static inline const QString name = ModuleRoutes::retourDefectueuxSheet;
};
