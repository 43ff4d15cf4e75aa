#pragma once

#include <QCoro/QCoroTask>

namespace platform {
class Reachability;
}
class WriteGuardService;

// The question the purchasing forms ask before they save: can the deployment's back end be
// reached now? A test answers it itself.
class InternetProbe {
public:
    virtual ~InternetProbe() = default;
    virtual QCoro::Task<bool> isInternet() = 0;
};

// The deployment's own answer. The embedded store's back end runs in this process: always there.
// A till of the shared server reaches it while the device's network is up (the probe the
// connectivity indicator follows) and the server's client has not found it silent (the breaker
// the write guard is told of). An outside service is asked through the back end, which says
// whether it is configured: nothing here depends on a setting a fresh install leaves empty.
class BackendProbe : public InternetProbe {
public:
    enum class Deployment { embedded, sharedServer };
    // network and guard outlive this.
    BackendProbe(Deployment deployment, platform::Reachability& network, const WriteGuardService& guard)
        : deployment_(deployment), network_(network), guard_(guard) {}
    QCoro::Task<bool> isInternet() override;

private:
    Deployment deployment_;
    platform::Reachability& network_;
    const WriteGuardService& guard_;
};
