/*
 * Writes tables through the guarded helpers, first adding to the fields what is derived from
 * others: the area's embedded form and the search terms.
 */
#include "restaurant/table_section.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "restaurant/floor_search.h"
#include "restaurant/table_section_keys.h"

namespace TSK = TableSectionKeys;

namespace {

docdb::CollectionReference tables(const docdb::Database& db) { return db.collection(TSK::collection); }

}  // namespace

docdb::DocumentReference TableSection::create(docdb::Database db, WriteGuardService& guard, docdb::Map fields, const Section& area) {
    // Read before anything else, so a bad name throws while nothing has been written.
    const QString nom = records::requiredText(fields, TSK::nom);
    fields.insert(TSK::section, area.toJson());
    fields.insert(TSK::searchTerme, FloorSearch::terms(nom));
    return guardedAdd(guard, tables(db), fields);
}

void TableSection::update(docdb::Database db, WriteGuardService& guard, const TableSection& table, docdb::Map fields) {
    // Keeps the search terms in step with a new name. A move carries no "nom", so it sends no
    // terms.
    if (fields.contains(TSK::nom)) fields.insert(TSK::searchTerme, FloorSearch::terms(records::requiredText(fields, TSK::nom)));
    guardedUpdate(guard, tables(db).doc(table.id), fields);
}

void TableSection::remove(docdb::Database db, WriteGuardService& guard, const TableSection& table) {
    guardedDelete(guard, tables(db).doc(table.id));
}
