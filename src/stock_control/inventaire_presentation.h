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
}  // namespace InventairePresentation
