#pragma once

#include "orders/commande_report_results.h"
#include "session/boutique.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class BottomSheet;
class QWidget;

// One entry of the report actions sheet; the caller decides what it does and whether it closes
// the sheet.
struct CommandeReportAction {
    QString icon;
    QString label;
    std::optional<QString> subtitle;
    std::function<void()> action;
};

// The order list's report sheets: they lay out the figures they are given and compute nothing.
// Each returns its open sheet; its result() completes when it closes.
namespace CommandeReportSheets {

BottomSheet* showActions(const QList<CommandeReportAction>& actions, QWidget* context = nullptr);
// Five tabs: summary, categories, the top 10 products, customers and agents.
BottomSheet* showSalesStatistics(const Boutique& shop, const QString& periodLabel, const SalesStatisticsResult& result,
                                 QWidget* context = nullptr);
// One card per product, opened by a tap, with each sale's effect on its stock.
BottomSheet* showStockHistory(const StockHistoryResult& result, const QString& periodLabel, QWidget* context = nullptr);

}  // namespace CommandeReportSheets
