#include "app/app_sale_write.h"

#include "app/app_context.h"
#include "foundation/write_guard_service.h"

SaleWrite saleWriteOf(const AppContext& ctx, SaleWrite::Committer commit) {
    return SaleWrite(ctx.db, ctx.store, ctx.clock, ctx.session, WriteGuardService::I(), std::move(commit));
}
