/*
 * Awaits the device helpers' probe; the leading :: bypasses this class's isInternet.
 */
#include "purchase_orders/internet_check.h"

#include "foundation/device_helpers.h"

QCoro::Task<bool> DeviceInternetCheck::isInternet() {
    auto probing = ::isInternet(http_, settings_);
    co_return co_await probing;
}
