#pragma once

#include "foundation/write_guard_service.h"
#include "sale/sale_write.h"
#include "session/session_user_source.h"
#include "support/test_world.h"

// The sale writer over a test world's database, local store and fake clock, for whoever is
// signed in on it, committing through the process's write guard.
inline SaleWrite worldSaleWrite(TestWorld& world, SaleWrite::Committer commit = {}) {
    static const LocalSessionUserSource signedIn;
    return SaleWrite(world.db(), TestWorld::kv(), world.clock, signedIn, WriteGuardService::I(), std::move(commit));
}
