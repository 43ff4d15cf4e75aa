#pragma once

#include "session/boutique.h"

#include <QString>

// The day's cash session as the shell needs it: the shop choice opens a session silently for a
// shop that does not manage its cash.
class CashSessionSeam {
public:
    virtual ~CashSessionSeam() = default;
    // Whether this device holds today's open session of the session user for the shop.
    virtual bool haveOpenCashRegister(const QString& shopId) = 0;
    // Opens today's session with this opening amount (in the shop's stored unit); returns at
    // once, the opening runs on its own.
    virtual void openDailyCashRegister(const Boutique& shop, qint64 openingAmount) = 0;
};
