#pragma once

#include "sale/sale_write.h"

struct AppContext;

// The sale writer over the application's database, store, clock, session and write guard,
// for the routes that save a sale (checkout, free invoice, selling).
SaleWrite saleWriteOf(const AppContext& ctx, SaleWrite::Committer commit = {});
