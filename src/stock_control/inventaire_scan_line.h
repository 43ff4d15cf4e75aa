#pragma once

#include "catalogue/produit.h"

#include <QString>
#include <QStringList>

#include <optional>

// One line of a count being scanned, as the scan sheet hands it to the commit. A product made
// during the count is held in memory only (its id drawn in advance) until the commit writes it.
struct InventaireScanLine {
    Produit produit;
    qint64 quantite = 0;  // counted at the location; below 0 counts 0
    bool isNew = false;
    qint64 stockActuel = 0;  // as the sheet showed it; the commit reads the quantity again
    QStringList barcodesToAttach;
    // A category made during the count for this new product: its id drawn in advance and the
    // document to store. Several new lines may carry the same one.
    std::optional<QString> nouvelleCategorieId;
    std::optional<docdb::Map> nouvelleCategorieDoc;
};
