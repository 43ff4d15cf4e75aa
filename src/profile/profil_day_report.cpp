/*
 * Reads one day's orders of a shop and hands their data, with the day as dd/MM/yyyy, to the PDF
 * report generator.
 */
#include "profile/profil_day_report.h"

#include "orders/commande.h"
#include "orders/order_filters.h"
#include "reports/daily_report_pdf.h"

namespace ProfilDayReport {

QDate firstDay(QDate today) { return today.addDays(-365); }
QDate lastDay(QDate today) { return today.addDays(365); }

QCoro::Task<void> print(docdb::Database db, Boutique shop, QDate day) {
    // The range takes the day at both ends, so it covers that one day.
    const docdb::QuerySnapshot snap = co_await Commande::get(db, shop, std::make_pair(day, day), false, OrderFilters{}).get();
    SalesStatisticsService::Snapshot orders;
    orders.reserve(snap.docs().size());
    for (const docdb::DocumentSnapshot& d : snap.docs()) orders.push_back(d.data());
    co_await DailyReportPdf::generate(day.toString(QStringLiteral("dd/MM/yyyy")), false, false, std::move(shop), std::move(orders));
}

}  // namespace ProfilDayReport
