#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <QString>

#include <optional>

// What the order screen is opened with, fixed for its life: the shop, where it came from, the
// kind of documents, and the order or currency archive it is opened on.
struct CommandePageArgs {
    Boutique boutique;
    bool fromBottom = false;  // reached from the desktop bottom bar: it carries the drawer
    bool proformat = false;
    bool enCours = false;     // a restaurant's orders in progress: the dining-room grid
    std::optional<QString> commandeId;
    std::optional<QString> archiveId;
    std::optional<QString> archiveDevise;

    // The route's map (ModuleArgs' names); an empty order or archive id is left out.
    docdb::Map toMap() const;
    // None without a readable shop. Empty texts count as absent.
    static std::optional<CommandePageArgs> fromMap(const docdb::Map& map);

    bool archiveMode() const { return archiveId.has_value(); }
    // The word for the listed documents in the desktop link: "pro_formats" for pro-formas that
    // are not a restaurant's orders in progress, "orders" otherwise, translated; in archive
    // mode the currency code of the shop as the screen shows it.
    QString documentsLabel(const Boutique& shown) const;
    // The view first shown from the user's "viewTypeCommande": the orders in progress open on
    // the grid unless the user chose the table, every other list on the table unless the grid.
    bool initialTableView(const QString& viewTypeCommande) const;
};
