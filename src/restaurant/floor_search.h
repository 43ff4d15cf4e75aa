#pragma once

#include "docdb/value.h"

#include <QString>

// The stored "search_terme" of areas, tables and bookings, and the folding of what is typed
// to look for them.
namespace FloorSearch {

// SearchTerms::setSearchParam of the text, as a stored list.
docdb::Array terms(const QString& text);
// A typed search as the stored prefixes are folded: accents removed, lower case, not trimmed.
QString folded(const QString& typed);

}  // namespace FloorSearch
