#pragma once

#include "session/boutique.h"
#include "suppliers/fournisseur.h"

#include <QString>

// The screen of one supplier of one shop, opened with Navigator::pushPage; it answers nothing.
struct FournisseurDetailArgs {
    static inline const QString route = QStringLiteral("fournisseur_detail");
    Boutique boutique;
    Fournisseur fournisseur;
};
