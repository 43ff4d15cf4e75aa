#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace backend {

// The hosting service that serves storefronts at custom domains, told of a new domain. None is
// configured in the embedded deployment: domains are then never "registered".
class HostingRegistrar {
public:
    virtual ~HostingRegistrar() = default;
    // Whether the hosting service now serves the domain.
    virtual QCoro::Task<bool> registerDomain(QString domain) = 0;
};

}  // namespace backend
