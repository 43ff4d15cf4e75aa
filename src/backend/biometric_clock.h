#pragma once

#include "backend/backend_handlers.h"
#include "backend/http_listener.h"

#include <memory>

// The biometric terminals' pushes (the ADMS protocol), beside "/api/" on the back end's own
// listener: "/biometricClock/<secret>/iclock/cdata?SN=..." (GET: the handshake, POST with
// table=ATTLOG: the punches, one line each) and ".../iclock/getrequest?SN=..." (no command).
// A push is taken only when the secret is that of an active terminal with that serial number
// (compared in constant time); anything else is 401 and writes nothing. Each punch is filed in
// its employee's entry of its local day from that terminal, once however often it is sent.
namespace backend {

void registerBiometricClock(HttpListener& http, std::shared_ptr<BackendContext> ctx);

// "biometricDeviceAddress" {"deviceId"}: the terminal's server address {"url"}, the public base
// + "/biometricClock/" + its secret, made on the first ask; "url" is empty when the deployment
// names no public base. For a caller of the terminal's enterprise who manages time entries.
QCoro::Task<ApiAnswer> biometricDeviceAddress(std::shared_ptr<BackendContext> ctx, Caller caller, docdb::Map request);

}  // namespace backend
