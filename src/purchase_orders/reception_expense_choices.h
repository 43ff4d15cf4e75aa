#pragma once

#include "expenses/depense_keys.h"
#include "expenses/type_mouvement_cash.h"

#include <QString>

#include <optional>
#include <vector>

// The expense panel of the receptions opened from one screen: the shop's expense types as last
// loaded, the source and the type chosen last. The screen keeps one for as long as it lives, so
// each reception starts from the previous one's choices (its switch always starts off).
struct ReceptionExpenseChoices {
    std::vector<TypeMouvementCash> types;
    QString source = DepenseKeys::Sources::banque;
    std::optional<QString> typeId;
};
