#pragma once

#include "docdb/value.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The HR lists' short date: day/month/year with two-digit day and month ("09/01/2025"), "—"
// for anything that is not a date.
QString fmtDateShort(const docdb::Value& value);
QString fmtDateShort(const std::optional<QDateTime>& value);
QString fmtDateShort(const std::optional<QDate>& value);
