#pragma once

#include "docdb/database.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace backend {

// Who carries out a payout once the back end has checked and recorded it
// ("decaissements_djomy"/id, status "CREATED"), moving its status on as the money goes.
class DjomyPayoutExecutor {
public:
    virtual ~DjomyPayoutExecutor() = default;
    // Returns once the payout is taken in hand; the request is answered after it.
    virtual QCoro::Task<void> submit(docdb::Database db, QString payoutId, docdb::Map payout) = 0;
};

// The embedded deployment's: no provider operation to send money is known to this system, so
// the payout stays "CREATED" for an operator to carry out and mark.
class OperatorPayoutExecutor : public DjomyPayoutExecutor {
public:
    QCoro::Task<void> submit(docdb::Database db, QString payoutId, docdb::Map payout) override;
};

}  // namespace backend
