#pragma once

#include "catalogue/categorie.h"
#include "catalogue/produit.h"
#include "expenses/depense.h"
#include "expenses/type_mouvement_cash.h"
#include "session/boutique.h"
#include "session/utilisateur.h"

#include <QDateTime>

#include <utility>
#include <vector>

// What a report of the expenses screen reads of the screen when it starts: the shop (its old
// currency in archive mode), the period and filters with the lists that name them, the till's
// balance of the period and the time it is generated at.
struct DepenseReportContext {
    Boutique shop;
    std::pair<QDateTime, QDateTime> dateRange;
    DepenseFilters filters;
    std::vector<Utilisateur> utilisateurs;
    std::vector<TypeMouvementCash> types;
    std::vector<Categorie> categories;
    std::vector<Produit> produits;
    qint64 totalCaisse = 0;
    QDateTime generatedAt;
    bool archive = false;

    std::pair<QDate, QDate> days() const { return {dateRange.first.date(), dateRange.second.date()}; }
};
