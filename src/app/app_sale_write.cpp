/*
 * Builds a separate writer per call, moving the committer into its constructor.
 */
#include "app/app_sale_write.h"

#include "app/app_context.h"

SaleWrite saleWriteOf(const AppContext& ctx, SaleWrite::Committer commit) {
    return SaleWrite(ctx.db, ctx.store, ctx.clock, ctx.session, ctx.guard, std::move(commit));
}
