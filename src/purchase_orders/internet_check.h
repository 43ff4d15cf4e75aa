#pragma once

#include <QCoro/QCoroTask>

namespace platform {
class DeploymentSettings;
class HttpClient;
}  // namespace platform

// Whether the internet answers before a purchasing form writes: those forms refuse to save
// offline. Tests answer it themselves, and can hold the answer back.
class InternetCheck {
public:
    virtual ~InternetCheck() = default;
    virtual QCoro::Task<bool> isInternet() = 0;
};

// The device's answer: the installation's probe page (isInternet of the device helpers).
class DeviceInternetCheck : public InternetCheck {
public:
    // Both outlive the check.
    DeviceInternetCheck(platform::HttpClient& http, const platform::DeploymentSettings& settings) : http_(http), settings_(settings) {}
    QCoro::Task<bool> isInternet() override;

private:
    platform::HttpClient& http_;
    const platform::DeploymentSettings& settings_;
};
