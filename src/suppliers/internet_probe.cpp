#include "suppliers/internet_probe.h"

#include "foundation/device_helpers.h"

QCoro::Task<bool> HttpInternetProbe::isInternet() {
    auto probing = ::isInternet(http_, settings_);
    const bool reachable = co_await probing;
    co_return reachable;
}
