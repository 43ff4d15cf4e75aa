/*
 * Asks each area for its module on the first call and returns that same list from then on. Its
 * order is the order in which the index tables and the write rights are gathered. It matters for a
 * duplicate: were two modules to give rights for the same collection path, the look-up by path
 * would keep the later one.
 */
#include "app_indexes/application_modules.h"

#include "cash/cash_module.h"
#include "catalogue/catalogue_module.h"
#include "customer_display/customer_display_module.h"
#include "currency_archive/currency_archive_module.h"
#include "customers/customers_module.h"
#include "expenses/expenses_module.h"
#include "hr/hr_module.h"
#include "meta/meta_module.h"
#include "mobile_money/mobile_money_module.h"
#include "notifications/notifications_module.h"
#include "orders/orders_module.h"
#include "printing/tickets/tickets_module.h"
#include "real_estate/real_estate_module.h"
#include "restaurant/restaurant_module.h"
#include "sale/sale_module.h"
#include "selling/selling_module.h"
#include "session/session_module.h"
#include "social/social_module.h"
#include "stock/stock_module.h"
#include "stock_control/stock_control_module.h"
#include "storefront/storefront_module.h"
#include "suppliers/suppliers_module.h"
#include "trucks/trucks_module.h"

const std::vector<Module>& applicationModules() {
    // Initialised once, even when several threads make the first call, and never changed
    // afterwards, so readers may keep references into it.
    static const std::vector<Module> modules = {
        sessionModule(),   mobileMoneyModule(), catalogueModule(),       ordersModule(),  stockModule(),
        cashModule(),      expensesModule(),    saleModule(),            customersModule(), notificationsModule(),
        ticketsModule(),   restaurantModule(),  customerDisplayModule(), sellingModule(),   suppliersModule(),
        stockControlModule(), currencyArchiveModule(), trucksModule(), hrModule(),
        realEstateModule(), storefrontModule(), socialModule(), metaModule(),
    };
    return modules;
}
