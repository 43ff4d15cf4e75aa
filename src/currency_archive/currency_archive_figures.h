#pragma once

#include "docdb/value.h"
#include "shop_admin/currency_archive_summary.h"

#include <QString>

#include <optional>
#include <vector>

// What an archive holds, as the hub's chips and the warning's cards say it: the twelve totals in
// four texts, counts as plain numbers and amounts as money of the old currency.
namespace CurrencyArchiveFigures {

enum class Area { orders, clients, expenses, caisses };

struct Figure {
    Area area;
    QString icon;      // the glyph of the area, shared by the chip, the card and the button
    QString titleKey;  // the warning card's small title
    QString text;      // translated, its parameters filled
};

// The hub's four chips, in the card's order.
std::vector<Figure> chips(const CurrencyArchiveSummary& summary, const QString& devise);
// The warning's four cards, in the sheet's order.
std::vector<Figure> warningCards(const CurrencyArchiveSummary& summary, const QString& devise);
// An amount of the old currency as the figures show it: the money text, never broken inside
// (its group spaces made non-breaking).
QString money(qint64 amount, const QString& devise);
// The glyph of an area, for the hub's buttons.
QString iconOf(Area area);

// When an archive was made, in local time as "dd/MM/yyyy HH:mm"; an em dash without a time.
QString createdAtText(const std::optional<docdb::Timestamp>& createdAt);

}  // namespace CurrencyArchiveFigures
