#pragma once

#include "docdb/value.h"
#include "session/boutique.h"

#include <QCoro/QCoroTask>
#include <QString>

// The shop's remote display session, which a paired display follows: made sure of before each
// state write, then given the state. Either step may fail; the feed's caller never hears of it.
class CustomerDisplaySession {
public:
    virtual ~CustomerDisplaySession() = default;
    // The session's pairing code.
    virtual QCoro::Task<QString> ensureSession(Boutique shop) = 0;
    virtual QCoro::Task<void> writeState(docdb::Map state) = 0;
};

// A feed that mirrors nothing remotely (tests of the local display, benchmarks).
class NoCustomerDisplaySession : public CustomerDisplaySession {
public:
    QCoro::Task<QString> ensureSession(Boutique) override { co_return QString(); }
    QCoro::Task<void> writeState(docdb::Map) override { co_return; }
};
