/*
 * Derives one fixed mark id from a kind and a document id, so that a second attempt to apply the
 * same stock meets the first one's mark, and tells that collision apart from other failures.
 */
#include "stock/stock_application.h"

#include "docdb/types.h"
#include "errors/error.h"
#include "ledger/stock_application_keys.h"

namespace StockApplication {

QString markId(const QString& kind, const QString& documentId) { return kind + QLatin1Char('_') + documentId; }

docdb::DocumentReference ref(const docdb::Database& db, const QString& kind, const QString& documentId) {
    return db.collection(StockApplicationKeys::collection).doc(markId(kind, documentId));
}

void queueMark(LedgerBatch& ledger, const docdb::Database& db, const QString& kind, const QString& documentId,
               const QString& documentPath, const QString& boutiqueId) {
    namespace K = StockApplicationKeys;
    ledger.create(ref(db, kind, documentId), docdb::Map{{K::document, documentPath},
                                                        {K::boutiqueId, boutiqueId},
                                                        {K::appliedAt, docdb::FieldValue::serverTimestamp()}});
}

bool isAlreadyApplied(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined behaviour, so no error has to be answered first.
    if (!error) return false;
    try {
        // The pointer's content can only be examined by rethrowing it; whatever is not a
        // dorvik::Error ends here and counts as not applied.
        std::rethrow_exception(error);
    } catch (const dorvik::Error& e) {
        return e.code() == QLatin1String(dorvik::Code::AlreadyExists);
    } catch (...) {
    }
    return false;
}

}  // namespace StockApplication
