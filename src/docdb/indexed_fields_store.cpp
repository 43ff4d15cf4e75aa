// Declared single-field indexes: which fields of a collection get rows in field_index and
// element_index, kept in the file so that a changed declaration rebuilds its rows only once.
#include "docdb/document_store.h"

#include "docdb/doc_path.h"
#include "docdb/types.h"
#include "docdb/value_codec.h"

namespace docdb::store {

namespace {

// A stored declaration is split on this again when read back, which is why declareIndexedFields
// refuses a path that contains it.
const QLatin1Char kSeparator('\n');

// The text form in which declarations are both compared and written. Both sides of a comparison
// pass through IndexedFields first, so they are put together the same way.
QString stored(const IndexedFields& f) {
    QStringList paths;
    for (const auto& [p, segments] : f.split) paths << p;
    return paths.join(kSeparator);
}

}  // namespace

// Compares the declaration with the one in memory, then with the one on file, and rebuilds rows
// just when the file differs. The rows and the record of the declaration change in one
// transaction, so the file cannot name fields whose rows are absent. indexedFields_ is updated
// last, after anything that can throw in the database.
void DocumentStore::declareIndexedFields(const QString& collectionId, const QStringList& fieldPaths) {
    if (collectionId.isEmpty() || collectionId.contains(QLatin1Char('/')))
        throw Error(Code::InvalidArgument, QStringLiteral("Indexed fields are declared for one collection id"));
    if (fieldPaths.isEmpty())
        throw Error(Code::InvalidArgument, QStringLiteral("A declaration of indexed fields needs a field"));
    // The paths are all checked before anything is changed, so one bad path refuses the whole
    // declaration.
    for (const auto& p : fieldPaths)
        if (QStringList segments; p == kDocumentIdField || p.contains(kSeparator) || !paths::parseField(p, &segments))
            throw Error(Code::InvalidArgument, QStringLiteral("'%1' is not a field path to index").arg(p));
    auto declared = std::make_shared<const IndexedFields>(fieldPaths);
    const QString def = stored(*declared);
    if (auto it = indexedFields_.constFind(collectionId); it != indexedFields_.constEnd() && stored(**it) == def)
        return;

    large_.clear();  // the rows counted are rebuilt or dropped
    std::optional<IndexedFields> before;
    {
        auto s = prepare(QStringLiteral("SELECT fields FROM indexed_fields WHERE grp=?1"));
        s.bind(1, collectionId);
        if (s.step()) before.emplace(s.text(0).split(kSeparator));
    }
    // When the file already holds this declaration its rows stand as they are, and just the memory
    // below has to learn of it.
    if (!before || stored(*before) != def) {
        beginDeclaration();
        try {
            reindexGroup(collectionId, before ? &*before : nullptr, declared.get());
            prepare(QStringLiteral("INSERT INTO indexed_fields(grp, fields) VALUES(?1, ?2)"
                                   " ON CONFLICT(grp) DO UPDATE SET fields=excluded.fields"))
                .bind(1, collectionId)
                .bind(2, def)
                .run();
            commitDeclaration();
        } catch (...) {
            rollbackDeclaration();
            throw;
        }
    }
    indexedFields_.insert(collectionId, std::move(declared));
    plannerCache_.reset();
}

// Inside declareTogether the first declaration that has something to write opens the shared
// transaction, and a batch that finds everything unchanged opens none. The flag is set after
// begin() so that a begin() that throws is not followed by a rollback.
void DocumentStore::beginDeclaration() {
    if (!declaringTogether_) return begin();
    if (declarationsBegun_) return;
    begin();
    declarationsBegun_ = true;
}

// In a batch the commit is left to declareTogether, once the callback has returned.
void DocumentStore::commitDeclaration() {
    if (!declaringTogether_) commit();
}

// In a batch the error rethrown by the caller has to reach declareTogether, which undoes the
// declarations made before it as well.
void DocumentStore::rollbackDeclaration() {
    if (!declaringTogether_) rollback();
}

// Runs several declarations as one transaction: either they all take effect or none does. A nested
// call joins the batch already open. The fields and the number of composites are noted first,
// because a rollback restores the file but not these members.
void DocumentStore::declareTogether(const std::function<void()>& declarations) {
    if (declaringTogether_) return declarations();
    const auto fieldsBefore = indexedFields_;
    const size_t compositesBefore = composites_.size();
    declaringTogether_ = true;
    declarationsBegun_ = false;
    try {
        declarations();
        // Cleared before the commit, while declarationsBegun_ stays set: if commit() throws, the
        // handler below still knows that there is a transaction to roll back.
        declaringTogether_ = false;
        if (declarationsBegun_) commit();
    } catch (...) {
        const bool begun = declarationsBegun_;
        declaringTogether_ = declarationsBegun_ = false;
        if (begun) rollback();
        // What the rolled-back transaction declared is not on file: forget it here too.
        indexedFields_ = fieldsBefore;
        // Cutting back to the old count relies on a batch only appending to composites_. The two
        // caches after it are emptied because they may reflect what was just removed.
        composites_.resize(compositesBefore);
        compositesOf_.clear();
        plannerCache_.reset();
        throw;
    }
    declarationsBegun_ = false;
}

// nullptr stands for a group without a declaration, whose fields are all indexed. The pointer
// belongs to indexedFields_ and must not be kept past a change of that declaration.
const IndexedFields* DocumentStore::declaredFieldsOfGroup(const QString& collectionId) const {
    auto it = indexedFields_.constFind(collectionId);
    return it == indexedFields_.constEnd() ? nullptr : it->get();
}

// With nothing declared this returns before groupOf, which may have to query the database.
const IndexedFields* DocumentStore::declaredFields(qint64 coll) {
    if (indexedFields_.isEmpty() || coll < 0) return nullptr;
    return declaredFieldsOfGroup(groupOf(coll));
}

// A group that was found is cached; a missing one is not, so a collection whose row is added later
// is still found.
QString DocumentStore::groupOf(qint64 coll) {
    auto it = groups_.constFind(coll);
    if (it != groups_.constEnd()) return *it;
    auto s = prepare(QStringLiteral("SELECT grp FROM collections WHERE key=?1"));
    s.bind(1, coll);
    const QString group = s.step() ? s.text(0) : QString();
    if (!group.isEmpty()) groups_.insert(coll, group);
    return group;
}

// Moves the rows of every collection of the group from one declaration to another (nullptr:
// every field). Fields both declare keep their rows as they stand.
void DocumentStore::reindexGroup(const QString& collectionId, const IndexedFields* before, const IndexedFields* after) {
    // For a change from a, b to b, c, dropped is a and added is c: the rows of b are not touched.
    QStringList dropped;
    QStringList added;
    if (before && after) {
        for (const auto& p : before->paths)
            if (!after->has(p)) dropped << p;
        for (const auto& p : after->paths)
            if (!before->has(p)) added << p;
    }
    for (const auto& c : collectionsInGroup(collectionId)) {
        if (!before && after) {
            // Every field had rows: keep the declared ones. Fields are visited by seeking in the
            // primary key, not by reading every row.
            for (const char* table : {"field_index", "element_index"}) {
                QString field;
                for (;;) {
                    // Asks for the next field name above the last one found, so a thousand rows
                    // under one field cost a single step.
                    auto next = prepare(QStringLiteral("SELECT field FROM %1 WHERE coll=?1 AND field>?2"
                                                       " ORDER BY field LIMIT 1")
                                            .arg(QLatin1String(table)));
                    next.bind(1, c.key).bind(2, field);
                    if (!next.step()) break;
                    field = next.text(0);
                    // The same field can have rows in both tables, hence the test for a name
                    // already listed.
                    if (!after->has(field) && !dropped.contains(field)) dropped << field;
                }
            }
        }
        // The documents are indexed afresh below for every field, so the rows of the old
        // declaration must go first or they would be inserted a second time.
        if (!after) {
            prepare(QStringLiteral("DELETE FROM field_index WHERE coll=?1")).bind(1, c.key).run();
            prepare(QStringLiteral("DELETE FROM element_index WHERE coll=?1")).bind(1, c.key).run();
        }
        for (const auto& f : std::as_const(dropped)) {
            prepare(QStringLiteral("DELETE FROM field_index WHERE coll=?1 AND field=?2")).bind(1, c.key).bind(2, f).run();
            prepare(QStringLiteral("DELETE FROM element_index WHERE coll=?1 AND field=?2")).bind(1, c.key).bind(2, f).run();
        }
        // Here the list came from this collection's own rows, and the next collection is searched
        // anew. Between two declarations the list holds for the whole group and is kept.
        if (!before && after) dropped.clear();
        // A declaration that just removes fields, such as a, b to a, is finished without reading a
        // document.
        if (after && added.isEmpty()) continue;
        // Holds the added fields alone, so that kept ones do not get their rows twice. A null fill
        // makes indexOf take every field.
        const IndexedFields fresh(added);
        const IndexedFields* fill = after ? &fresh : nullptr;
        auto docs = prepare(QStringLiteral("SELECT name, data FROM docs WHERE coll=?1"));
        docs.bind(1, c.key);
        while (docs.step()) {
            const QString name = docs.text(0);
            const std::optional<Map> data = decodeStored(c.path + QLatin1Char('/') + name, docs.blob(1));
            if (!data) continue;  // damaged: it has no rows to give
            const DocumentIndex idx = indexOf(*data, fill);
            insertRows(QStringLiteral("INSERT INTO field_index(coll, name, field, key) VALUES"), c.key, name,
                       idx.scalars);
            insertRows(QStringLiteral("INSERT INTO element_index(coll, name, field, key) VALUES"), c.key,
                       name, idx.elements);
        }
    }
}

// Groups declared in the file but not by this process get every field indexed again, since
// this process's writes index every field there.
void DocumentStore::restoreUndeclaredFields() {
    // Read in full before the loop, which deletes from the same table.
    std::vector<std::pair<QString, QString>> rows;
    {
        auto s = prepare(QStringLiteral("SELECT grp, fields FROM indexed_fields"));
        while (s.step()) rows.emplace_back(s.text(0), s.text(1));
    }
    for (const auto& [group, fields] : rows) {
        // Has to run after this process has made its declarations: a group not declared by then is
        // taken as abandoned and indexed in full.
        if (indexedFields_.contains(group)) continue;
        const IndexedFields before(fields.split(kSeparator));
        reindexGroup(group, &before, nullptr);
        prepare(QStringLiteral("DELETE FROM indexed_fields WHERE grp=?1")).bind(1, group).run();
    }
}

}  // namespace docdb::store
