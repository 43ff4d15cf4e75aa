/*
 * Writes a shop's sections and keeps their search terms and tables in step with them. create() and
 * update() rebuild the terms from the name before they write, and remove() deletes the section's
 * tables along with it. paginate() folds the searched text with the FloorSearch helpers that also
 * make the stored terms.
 */
#include "session/section.h"

#include "foundation/offline_safe.h"
#include "foundation/record_fields.h"
#include "restaurant/floor_search.h"
#include "restaurant/table_section_keys.h"
#include "session/boutique.h"
#include "session/section_keys.h"

#include <vector>

namespace K = SectionKeys;

namespace {

docdb::CollectionReference sections(const docdb::Database& db) { return db.collection(K::collection); }

// The fields with the search terms of their "nom", which must be a text: nothing is written
// without them.
docdb::Map withSearchTerms(docdb::Map fields) {
    // This holds for updates too: the caller must pass the name even when only another field
    // changes.
    const QString nom = records::requiredText(fields, K::nom);
    fields.insert(K::searchTerme, FloorSearch::terms(nom));
    return fields;
}

QCoro::Task<void> commit(WriteGuardService& guard, docdb::WriteBatch batch) {
    // Rethrowing stops remove() at the refused batch; batches committed before it stay deleted.
    if (const BatchRefusal refused = co_await commitBatchOfflineSafeRefusal(guard, std::move(batch), QStringLiteral("section.delete")))
        std::rethrow_exception(refused.error);
}

}  // namespace

docdb::DocumentReference Section::create(docdb::Database db, WriteGuardService& guard, const Boutique& shop, docdb::Map fields) {
    fields.insert(K::boutique, shop.toJson());
    return guardedAdd(guard, sections(db), withSearchTerms(std::move(fields)));
}

void Section::update(docdb::Database db, WriteGuardService& guard, const Section& area, docdb::Map fields) {
    guardedUpdate(guard, sections(db).doc(area.id), withSearchTerms(std::move(fields)));
}

QCoro::Task<void> Section::remove(docdb::Database db, WriteGuardService& guard, Section area) {
    auto read = getQueryOfflineSafe(guard, db.collection(TableSectionKeys::collection).whereEqualTo(TableSectionKeys::sectionId, area.id));
    const docdb::QuerySnapshot tables = co_await read;
    std::vector<docdb::DocumentReference> refs;
    for (const docdb::DocumentSnapshot& d : tables.docs()) refs.push_back(db.collection(TableSectionKeys::collection).doc(d.id()));
    // One batch, so that no table is left pointing to a deleted area; a large area's tables go
    // first, in full batches, and the area with the last of them.
    constexpr size_t max = docdb::WriteBatch::kMaxWrites;
    size_t next = 0;
    // The 1 is the section's own delete. If max were 500, 499 tables and the section would fit in
    // one batch, while 500 tables would fill a batch and leave the section alone in the last one.
    // The loop runs only with at least max tables left, so end stays within refs.
    while (refs.size() - next + 1 > max) {
        docdb::WriteBatch batch = db.batch();
        for (size_t end = next + max; next < end; ++next) batch.remove(refs[next]);
        co_await commit(guard, std::move(batch));
    }
    docdb::WriteBatch batch = db.batch();
    for (; next < refs.size(); ++next) batch.remove(refs[next]);
    batch.remove(sections(db).doc(area.id));
    co_await commit(guard, std::move(batch));
}

docdb::Query Section::paginate(docdb::Database db, const Boutique& shop, const std::optional<QString>& search) {
    docdb::Query q = sections(db);
    // An empty search filters nothing. Otherwise the whole folded text must equal one of the
    // stored terms, as the array test compares complete elements.
    if (search && !search->isEmpty()) q = q.whereArrayContains(K::searchTerme, FloorSearch::folded(*search));
    return q.whereEqualTo(K::boutiqueId, shop.id);
}
