#pragma once

#include "docdb/value.h"

#include <optional>

namespace records {

// An integer, or an integer text; absent for anything else (a stored 1500.0 included).
std::optional<qint64> integerForm(const docdb::Value& v);

}  // namespace records
