#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace backend {

// The web server that serves the outside storefront, told of the custom domains it is to serve
// and of those dropped. A deployment that configures none has no registrar: its domains are
// then answered "hébergement non configuré".
class HostingRegistrar {
public:
    virtual ~HostingRegistrar() = default;
    // Whether the web server now serves the domain (already serving it counts).
    virtual QCoro::Task<bool> registerDomain(QString domain) = 0;
    // Whether the web server no longer serves the domain (never serving it counts).
    virtual QCoro::Task<bool> unregisterDomain(QString domain) = 0;
};

}  // namespace backend
