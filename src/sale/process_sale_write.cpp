/*
 * Assembles a SaleWrite from process-wide services and the caller's committer, with one session
 * source created on first use and shared afterwards.
 */
#include "sale/process_sale_write.h"

#include "clock/clock.h"
#include "foundation/write_guard_service.h"
#include "platform/key_value_store.h"
#include "session/session_user_source.h"

SaleWrite processSaleWrite(SaleWrite::Committer commit) {
    static const LocalSessionUserSource session;
    return SaleWrite(docdb::Database::instance(), platform::KeyValueStore::instance(), platform::clock(), session,
                     WriteGuardService::I(), std::move(commit));
}
