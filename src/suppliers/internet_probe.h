#pragma once

#include <QCoro/QCoroTask>

namespace platform {
class DeploymentSettings;
class HttpClient;
}  // namespace platform

// The question the purchasing forms ask before they save: can the internet be reached now?
// A test answers it itself.
class InternetProbe {
public:
    virtual ~InternetProbe() = default;
    virtual QCoro::Task<bool> isInternet() = 0;
};

// The device's answer: the installation's probe page fetched (isInternet of the device helpers).
class HttpInternetProbe : public InternetProbe {
public:
    HttpInternetProbe(platform::HttpClient& http, const platform::DeploymentSettings& settings) : http_(http), settings_(settings) {}
    QCoro::Task<bool> isInternet() override;

private:
    platform::HttpClient& http_;
    const platform::DeploymentSettings& settings_;
};
