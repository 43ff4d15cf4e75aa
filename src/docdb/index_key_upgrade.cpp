// Stores written before index keys were bounded hold a long value's whole sort key in its
// rows, where queries now look for its first codec::kIndexKeyBytes bytes.
#include "docdb/document_store.h"

#include "docdb/value_codec.h"

namespace docdb::store {

namespace {

const QString kKeyBytes = QStringLiteral("index_key_bytes");

}  // namespace

// A bounded key is the first bytes of the whole one, so single-field rows are cut in place.
// A composite key holds several escaped values and cannot be cut: an index with a row that
// long is emptied and forgotten, and its next declaration builds it again from the documents.
void DocumentStore::upgradeIndexKeys() {
    {
        auto s = prepare(QStringLiteral("SELECT value FROM store_format WHERE name=?1"));
        s.bind(1, kKeyBytes);
        if (s.step() && s.integer(0) == codec::kIndexKeyBytes) return;
    }
    const QString n = QString::number(codec::kIndexKeyBytes);
    beginDeclaration();
    try {
        for (const char* table : {"field_index", "element_index"}) {
            // Two long array elements of one document may share a prefix: one row is kept.
            prepare(QStringLiteral("INSERT INTO %1(coll, field, key, name) SELECT coll, field, substr(key, 1, %2), name"
                                   " FROM %1 WHERE length(key) > %2 ON CONFLICT DO NOTHING")
                        .arg(QLatin1String(table), n))
                .run();
            prepare(QStringLiteral("DELETE FROM %1 WHERE length(key) > %2").arg(QLatin1String(table), n)).run();
        }
        std::vector<qint64> stale;
        {
            auto s = prepare(QStringLiteral("SELECT DISTINCT idx FROM composite_index WHERE length(key) > %1").arg(n));
            while (s.step()) stale.push_back(s.integer(0));
        }
        for (const qint64 idx : stale) {
            prepare(QStringLiteral("DELETE FROM composite_index WHERE idx=?1")).bind(1, idx).run();
            prepare(QStringLiteral("DELETE FROM composite_indexes WHERE id=?1")).bind(1, idx).run();
        }
        prepare(QStringLiteral("INSERT INTO store_format(name, value) VALUES(?1, ?2)"
                               " ON CONFLICT(name) DO UPDATE SET value=excluded.value"))
            .bind(1, kKeyBytes)
            .bind(2, codec::kIndexKeyBytes)
            .run();
        commitDeclaration();
    } catch (...) {
        rollbackDeclaration();
        throw;
    }
}

}  // namespace docdb::store
