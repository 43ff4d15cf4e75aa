#pragma once

#include "orders/commande_report_results.h"

#include <QString>

// The texts the report sheets show for the figures they are given.
namespace CommandeReportFigures {

inline constexpr int topProducts = 10;
inline constexpr int mostSoldInSummary = 5;

// The share of all line amounts, one decimal and "%": "100.0%"; "0.0%" when the total is not above 0.
QString percentText(qint64 amount, qint64 total);
// Amount ÷ quantity in the stored unit, rounded half away from zero; 0 below a quantity of 1.
qint64 averageUnitPrice(qint64 amount, double quantity);
// A quantity as a plain number: "12", "1.5".
QString quantityText(double quantity);
// "prior_order_payment_line" with its number, then " · " and the order's day when known.
QString priorPaymentLabel(const PriorDayPaymentStat& p);
// "31/01/2024 15:45" in local time, or "-".
QString stockDateText(const std::optional<QDateTime>& date);

}  // namespace CommandeReportFigures
