#pragma once

#include "docdb/types.h"

#include <optional>
#include <vector>

// In-memory evaluation of a query over documents: the reference meaning of every query form.
// The engine pushes what it can into SQLite and runs the rest through here; live listeners use
// it to decide which documents a change touches.
namespace docdb::eval {

// Throws Error("invalid-argument") for a query the database refuses (for example more than
// 100 filters, more than 30 elements in "in" or in the product of its lists of values, a cursor
// with more values than order fields, "not-in" combined with "!="), before any SQL is built. Inequalities on several fields, and an order not led by the inequality field, are
// valid but need a composite index (the planner decides).
void validate(const QuerySpec& query);

// The query with the filters that cannot change its result dropped: repeated ones, the looser
// of two bounds on one side of a field, and (without cursors, whose values follow the implied
// order) a range an equality on its field satisfies. nullopt when no document can match (two
// equalities on one field, an equality outside a range, bounds that cross or have no order).
// Its result is the query's; it may need another plan (inequalities dropped).
std::optional<QuerySpec> simplified(const QuerySpec& query);

// Whether the document at documentPath belongs to the query's collection (or collection group).
bool inCollection(const QuerySpec& query, const QString& documentPath);

// One filter against one document (id is the document's last path segment).
bool matchesFilter(const Filter& filter, const QString& documentPath, const Map& data);

// One filter on a field (not the id) against the value a document holds there.
bool matchesValue(const Filter& filter, const Value& value);

// All filters, plus the rule that a document lacking an ordered field is left out.
bool matches(const QuerySpec& query, const QString& documentPath, const Map& data);
// The same on a snapshot, reading only the fields the query names.
bool matches(const QuerySpec& query, const DocumentSnapshot& doc);

// The fields of the query's inequality filters, by name.
QStringList inequalityFields(const QuerySpec& query);

// The order the results come in: explicit order-by fields, then the inequality fields not
// already ordered (by name), then the document id (in the direction of the last explicit order).
std::vector<OrderBy> effectiveOrder(const QuerySpec& query);

// Negative, zero or positive as a sorts before, with or after b under that order.
int compareDocuments(const std::vector<OrderBy>& order, const DocumentSnapshot& a, const DocumentSnapshot& b);

// Whether a document lies within the query's start and end cursors.
bool withinCursors(const QuerySpec& query, const std::vector<OrderBy>& order, const DocumentSnapshot& doc);

// Filters, sorts, applies cursors and the limit (or limit-to-last, which still returns the
// documents in query order) to candidate documents, which may hold non-matching ones.
std::vector<DocumentSnapshot> run(const QuerySpec& query, std::vector<DocumentSnapshot> candidates);

// What run() does once its tests are passed: documents already known to match and to lie
// within the cursors are put in the query's order (left as they are when they already come in
// it) and cut to the limit.
std::vector<DocumentSnapshot> orderAndLimit(const QuerySpec& query, std::vector<DocumentSnapshot> tested);

}  // namespace docdb::eval
