#pragma once

#include "catalogue/produit.h"
#include "session/boutique.h"
#include "stock/emplacement_stock.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

// What the typed count's quantity sheet hands to the save: the shop, the counted place, the
// note, the products in the order chosen and every count field's text by its key.
struct InventaireFormSubmission {
    Boutique shop;
    EmplacementStock emplacement;
    std::optional<QString> note;
    std::vector<Produit> produits;
    QHash<QString, QString> champs;
};
