/*
 * Settles whether a save can reach the back end, trying first the answers that need no wait.
 */
#include "suppliers/internet_probe.h"

#include "foundation/write_guard_service.h"
#include "platform/reachability.h"

QCoro::Task<bool> BackendProbe::isInternet() {
    if (deployment_ == Deployment::embedded) co_return true;
    if (guard_.isServerAway()) co_return false;
    auto asking = network_.isInternetReachable();
    const bool reachable = co_await asking;
    // The guard is asked again because the server may have gone silent during the wait.
    co_return reachable && !guard_.isServerAway();
}
