/*
 * Holds the single installed mobile-money service; current() is null until install() runs, and a
 * later install() replaces the earlier service.
 */
#include "checkout/mobile_money_payments.h"

namespace MobileMoneyService {
namespace {
std::shared_ptr<MobileMoneyPayments>& slot() {
    static std::shared_ptr<MobileMoneyPayments> s;
    return s;
}
}  // namespace

std::shared_ptr<MobileMoneyPayments> current() { return slot(); }
void install(std::shared_ptr<MobileMoneyPayments> service) { slot() = std::move(service); }
}  // namespace MobileMoneyService
