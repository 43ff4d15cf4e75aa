/*
 * Prepares text for searching: a list of terms to store, and typed input folded to be compared
 * with them.
 */
#include "restaurant/floor_search.h"

#include "foundation/search_terms.h"

namespace FloorSearch {

docdb::Array terms(const QString& text) {
    docdb::Array out;
    for (const QString& t : SearchTerms::setSearchParam(text)) out.push_back(docdb::Value(t));
    return out;
}

QString folded(const QString& typed) { return SearchTerms::replaceAccentedCharacters(typed).toLower(); }

}  // namespace FloorSearch
