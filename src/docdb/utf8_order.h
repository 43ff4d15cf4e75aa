#pragma once

#include <QString>

namespace docdb {

// Strings in the order of their UTF-8 bytes (code point order), as the database sorts them,
// without converting them.
int compareUtf8(const QString& a, const QString& b);

}  // namespace docdb
