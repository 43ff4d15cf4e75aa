// A sale saved beside the ledger: the order written and committed on its own. The writers check
// must name it.
#include "foundation/collections.h"

QCoro::Task<void> saveBeside(docdb::Database db, docdb::Map order) {
    docdb::WriteBatch batch = db.batch();
    batch.set(db.collection(Collections::commandes).doc(), order);
    co_await batch.commit();
}
