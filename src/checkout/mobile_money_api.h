#pragma once

#include "checkout/mobile_money_payments.h"
#include "mobile_money/djomy_payment_response.h"
#include "platform/http_client.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class DjomyWaitState;

// The back end's mobile-money endpoints, with the caller's id token: the till names the shop,
// the back end holds the credentials and the provider's address.
class MobileMoneyApi {
public:
    using TokenSource = std::function<QCoro::Task<QString>()>;
    // token: the signed-in user's id token for each request.
    MobileMoneyApi(platform::HttpClient& http, TokenSource token);

    // A refusal of the back end (not configured, a bad number) comes back as a failed reply
    // whose error is the back end's code; no reply at all throws.
    QCoro::Task<MobileMoneyPayments::CreateAnswer> create(MobileMoneyPayments::CreateRequest request);
    // The provider's answer; none when it gave no status. Throws for no usable reply.
    QCoro::Task<std::optional<DjomyPaymentResponse>> status(QString boutiqueId, QString reference);

private:
    platform::HttpClient* http_;
    TokenSource token_;
};

// What the sheets do on screen; the checkout's view kit implements it.
class MobileMoneySheets {
public:
    virtual ~MobileMoneySheets() = default;
    virtual QCoro::Task<std::optional<QString>> askPayerNumber(qint64 amount, QString devise,
                                                               MobileMoneyPayments::Method method) = 0;
    // Shows the wait until it ends; a sheet closed any other way answers cancelled.
    virtual QCoro::Task<DjomyWaitResult> showWait(qint64 amount, QString devise, MobileMoneyPayments::Method method,
                                                  QString phone, std::shared_ptr<DjomyWaitState> wait) = 0;
};

// The checkout's mobile-money service over the back end and the sheets.
class BackendMobileMoney : public MobileMoneyPayments {
public:
    // clock: the one the wait for a payment's status runs on.
    BackendMobileMoney(std::shared_ptr<MobileMoneyApi> api, std::shared_ptr<MobileMoneySheets> sheets, platform::Clock& clock);

    QCoro::Task<std::optional<QString>> askPayerNumber(qint64 amount, QString devise, Method method) override;
    QCoro::Task<CreateAnswer> create(CreateRequest request) override;
    QCoro::Task<WaitResult> waitForOutcome(CreateRequest request, Method method, QString reference) override;
    QCoro::Task<Status> status(QString boutiqueId, QString reference) override;
    // The back end writes the ledger as it learns each status: a till's word would be forgeable.
    void record(LedgerEntry) override {}

    static MobileMoneyCreateReply replyOf(const DjomyPaymentResponse& r);

private:
    std::shared_ptr<MobileMoneyApi> api_;
    std::shared_ptr<MobileMoneySheets> sheets_;
    platform::Clock& clock_;
};
