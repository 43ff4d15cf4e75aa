#pragma once

#include "checkout/mobile_money_payments.h"

#include <deque>
#include <vector>

// The mobile-money service as a script: each answer is set by the test beforehand, and every
// call is noted. Answers are copied into a local before co_return: g++ 12 moves a member
// named in co_return out of the object.
struct ScriptedMobileMoney : MobileMoneyPayments {
    std::optional<QString> payer = QStringLiteral("620000001");
    CreateAnswer createAnswer{{true, {}, {}, QStringLiteral("TX-1"), {}, QStringLiteral("PENDING")},
                              QStringLiteral("global")};
    WaitResult waitResult{Outcome::validated, {}};
    std::deque<Status> statuses;  // answered in turn; pending once they run out

    std::vector<CreateRequest> created;
    std::vector<QString> waitedOn;
    std::vector<QString> asked;
    std::vector<LedgerEntry> ledger;
    int numberSheets = 0;

    QCoro::Task<std::optional<QString>> askPayerNumber(qint64, QString, Method) override {
        ++numberSheets;
        std::optional<QString> answer = payer;
        co_return answer;
    }
    QCoro::Task<CreateAnswer> create(CreateRequest request) override {
        created.push_back(request);
        CreateAnswer answer = createAnswer;
        co_return answer;
    }
    QCoro::Task<WaitResult> waitForOutcome(CreateRequest, Method, QString reference) override {
        waitedOn.push_back(reference);
        WaitResult answer = waitResult;
        co_return answer;
    }
    QCoro::Task<Status> status(QString, QString reference) override {
        asked.push_back(reference);
        if (statuses.empty()) co_return Status::pending;
        const Status s = statuses.front();
        statuses.pop_front();
        co_return s;
    }
    void record(LedgerEntry entry) override { ledger.push_back(std::move(entry)); }
};
