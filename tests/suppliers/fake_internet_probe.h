#pragma once

#include "foundation/write_guard_service.h"
#include "platform/reachability.h"
#include "suppliers/internet_probe.h"

#include <QCoro/QCoroSignal>
#include <QObject>

#include <memory>

// Answers what it is told; held, a probe waits until release(), so a second tap can land while
// the first save is still asking.
class FakeInternetProbe : public InternetProbe {
public:
    bool reachable = true;
    bool hold = false;
    int asked = 0;

    // When set, the answer is this probe's instead of reachable.
    InternetProbe* answeredBy = nullptr;

    QCoro::Task<bool> isInternet() override {
        ++asked;
        if (hold) co_await qCoro(&gate_, &QObject::objectNameChanged);
        if (answeredBy) {
            auto asking = answeredBy->isInternet();
            co_return co_await asking;
        }
        co_return reachable;
    }
    void release() {
        hold = false;
        gate_.setObjectName(QString::number(++releases_));
    }

private:
    QObject gate_;
    int releases_ = 0;
};

// The deployments a form that asks before it saves meets, the device's network and the shared
// server's breaker as each case sets them; saves tells whether the form may write.
struct DeploymentCase {
    const char* what;
    BackendProbe::Deployment deployment;
    bool networkUp;
    bool serverAway;
    bool saves;
};
inline const DeploymentCase kDeploymentCases[] = {
    {"embedded store, no network at all", BackendProbe::Deployment::embedded, false, false, true},
    {"shared server reachable", BackendProbe::Deployment::sharedServer, true, false, true},
    {"shared server away, the network up", BackendProbe::Deployment::sharedServer, true, true, false},
    {"shared server, no network", BackendProbe::Deployment::sharedServer, false, false, false},
};

// The deployment's own back-end probe over a network and a write guard of its own.
class DeploymentBackend {
public:
    explicit DeploymentBackend(platform::Clock& clock) : guard_(clock) {}
    BackendProbe& of(const DeploymentCase& c) {
        network_.setReachable(c.networkUp);
        if (c.serverAway) guard_.reportServerAway();
        else guard_.reportServerAnswered();
        probe_ = std::make_unique<BackendProbe>(c.deployment, network_, guard_);
        return *probe_;
    }

private:
    platform::FakeReachability network_;
    WriteGuardService guard_;
    std::unique_ptr<BackendProbe> probe_;
};
