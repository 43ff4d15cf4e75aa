#include "app_indexes/application_indexes.h"

#include "cash/cash_indexes.h"
#include "catalogue/catalogue_indexes.h"
#include "customers/customers_indexes.h"
#include "docdb/local_client.h"
#include "expenses/expenses_indexes.h"
#include "mobile_money/mobile_money_indexes.h"
#include "sale/social_promotion_indexes.h"
#include "notifications/notifications_indexes.h"
#include "orders/orders_indexes.h"
#include "printing/tickets/tickets_indexes.h"
#include "restaurant/restaurant_indexes.h"
#include "selling/selling_indexes.h"
#include "session/session_indexes.h"
#include "stock/stock_indexes.h"

const std::vector<docdb::IndexTable>& applicationIndexTables() {
    static const std::vector<docdb::IndexTable> tables = {
        socialPromotionIndexes(), sessionIndexes(), catalogueIndexes(), ordersIndexes(), stockIndexes(),
        cashIndexes(), notificationsIndexes(), ticketsIndexes(), sellingIndexes(), restaurantIndexes(), expensesIndexes(),
        customersIndexes(), mobileMoneyIndexes(),
    };
    return tables;
}

void declareApplicationIndexes(docdb::LocalClient& client) {
    docdb::declareIndexes(client, applicationIndexTables());
}

std::shared_ptr<docdb::LocalClient> openApplicationDatabase(const QString& file) {
    auto client = docdb::LocalClient::open(file);
    declareApplicationIndexes(*client);
    return client;
}
