/*
 * Counts the days from the real date to the shop's last day once, then adds them to each reading.
 */
#include "busy_shop_clock.h"

#include "busy_shop.h"

BusyShopClock::BusyShopClock() : days_(QDate::currentDate().daysTo(BusyShop::today())) {}

QDateTime BusyShopClock::now() const { return system_.now().addDays(days_); }

std::unique_ptr<platform::Timer> BusyShopClock::singleShot(int ms, std::function<void()> callback) {
    return system_.singleShot(ms, std::move(callback));
}
