#pragma once

#include "docdb/database.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QDate>

// The profile's "print_report": the A4 sales report of the working shop over one day, through
// the print and share path.
namespace ProfilDayReport {

// The first and last day the date picker offers: a year either side of today.
QDate firstDay(QDate today);
QDate lastDay(QDate today);
// Reads the shop's orders of the day and prints their report; its failure reaches the caller.
QCoro::Task<void> print(docdb::Database db, Boutique shop, QDate day);

}  // namespace ProfilDayReport
