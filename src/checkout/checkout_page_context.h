#pragma once

#include "cash/cash_device.h"
#include "checkout/mobile_money_payments.h"
#include "sale/sale_write.h"

class CountryDetector;
class SessionUserSource;
namespace platform {
class Clock;
class KeyValueStore;
}

// What the checkout page is handed by its route: the till its sheets act on, the writer that
// saves the sale, who is signed in, the clock that dates the sale, the local store the cart lives
// in and the mobile-money payments (none on a device without them).
struct CheckoutPageContext {
    CashDevice cash;
    SaleWrite writer;
    const SessionUserSource& session;
    platform::Clock& clock;
    platform::KeyValueStore& store;
    CountryDetector& country;  // the customer registration's phone field
    std::shared_ptr<MobileMoneyPayments> mobileMoney = nullptr;
};
