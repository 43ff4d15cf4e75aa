#pragma once

#include "session/boutique.h"
#include "suppliers/fournisseur.h"

#include <QString>

// The direct-delivery form, opened by the supplier screens through their navigator for one shop
// and supplier. It answers the new delivery's id once it is recorded, nothing when closed
// without one. A user who may not change suppliers is not offered it: the opening answers
// nothing at once.
struct LivraisonFournisseurFormScreen {
    struct Args {
        Boutique shop;
        Fournisseur fournisseur;
    };
    using Result = QString;
    static inline const QString name = QStringLiteral("livraison_fournisseur_form");
};
