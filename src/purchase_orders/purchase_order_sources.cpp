/*
 * Repacks the shared sources for supplier services, without files or images.
 */
#include "purchase_orders/purchase_order_sources.h"

SupplierSources PurchaseOrderSources::suppliers() const { return SupplierSources{db, store, clock, session, guard}; }
