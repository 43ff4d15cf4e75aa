#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>

// The reads of the slug checks: the server and the cache, then the cache alone when that
// fails; a failure of the cache read reaches the caller.
QCoro::Task<docdb::QuerySnapshot> getStorefrontQueryOfflineSafe(docdb::Query query);
