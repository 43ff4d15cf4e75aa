#pragma once

#include "session/boutique.h"

#include <QCoro/QCoroTask>

// The cash-session checkpoint a sale passes before it is written, as the screens that sell ask
// it; the checkout's cash-register flow answers it.
class CashGuard {
public:
    virtual ~CashGuard() = default;
    // True when the sale may go on: a pro-forma, or a shop without cash management, passes; a
    // shop without an open session is asked to open one.
    virtual QCoro::Task<bool> guardSale(Boutique shop, bool proformat = false) = 0;
};
