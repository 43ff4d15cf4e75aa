#pragma once

#include "stock_control/inventaire.h"

#include <QString>
#include <QStringList>

// What the inventories page shows of a count, in the current language: its date, shop, user,
// note and the number of its lines.
namespace InventairePresentation {
QString date(const Inventaire& inventaire);
QString boutique(const Inventaire& inventaire);
QString utilisateur(const Inventaire& inventaire);
// The note, or none for a note that is missing or blank.
QString note(const Inventaire& inventaire);
// "3 Articles": the badge of the table.
QString articles(const Inventaire& inventaire);
// The card's three lines: "Date: ", "Boutique: ", "Utilisateur: " and their values.
QStringList cardLines(const Inventaire& inventaire);
// The table's cells in column order (an empty one "—", no note the text of "no_note").
QStringList tableCells(const Inventaire& inventaire);
// The detail's header: "Note: " and the note, or "Aucune note".
QString detailNote(const Inventaire& inventaire);

// What a count found against what the place held: the units, and their value at the product's
// purchase price (a product without one counts no value).
struct Ecart {
    qint64 quantite = 0;
    qint64 valeur = 0;
};
Ecart ecart(const docdb::Map& ligne);
Ecart ecartTotal(const Inventaire& inventaire);
// The currency of the count's shop copy, else the default.
QString devise(const Inventaire& inventaire);
// "−2", "+3", "0"; and its value "−130 000 GNF".
QString ecartQuantite(const Ecart& ecart);
QString ecartValeur(const Ecart& ecart, const QString& devise);
// "Écart: −2 (−130 000 GNF)", the value left out while it is 0.
QString ecartLine(const QString& label, const Ecart& ecart, const QString& devise);
}  // namespace InventairePresentation
